#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace finctb::dbutil {

// The kinds of value a caller may hand to the key-set routines, told apart the way the
// host platform's variants are: some numeric kinds are accepted, others refused.
enum class VariantKind
{
    Empty,
    Null,
    SmallInt, // 16-bit signed
    Integer,  // 32-bit signed
    Single,   // 32-bit float
    Double,   // 64-bit float
    Currency, // 64-bit fixed point, four decimals
    Byte,     // 8-bit unsigned
    DateTime,
    String,  // 8-bit character string
    UString, // 16-bit character string
    Boolean,
    ShortInt, // 8-bit signed
    Word,     // 16-bit unsigned
    LongWord, // 32-bit unsigned
    Int64,
    UInt64,
    OleStr, // OLE wide string
    Array,
    Object,
};

class Variant
{
public:
    Variant() = default; // Empty

    static Variant null();
    static Variant smallInt(qint16 v);
    static Variant integer(qint32 v);
    static Variant single(float v);
    static Variant real(double v);
    static Variant currency(qint64 tenThousandths); // the value times 10,000
    static Variant byte(quint8 v);
    static Variant dateTime(const QDateTime& v);
    static Variant string(const QString& v);
    static Variant ustring(const QString& v);
    static Variant boolean(bool v);
    static Variant shortInt(qint8 v);
    static Variant word(quint16 v);
    static Variant longWord(quint32 v);
    static Variant int64(qint64 v);
    static Variant uint64(quint64 v);
    static Variant oleStr(const QString& v);
    static Variant array(const QVariantList& v);
    static Variant object();

    VariantKind kind() const { return kind_; }
    const QVariant& payload() const { return payload_; }

private:
    Variant(VariantKind kind, QVariant payload) : kind_(kind), payload_(std::move(payload)) {}
    VariantKind kind_ = VariantKind::Empty;
    QVariant payload_;
};

} // namespace finctb::dbutil
