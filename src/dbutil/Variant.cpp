/*
 * Each factory pairs a kind tag with a QVariant payload and does no checking or conversion beyond
 * widening small integers. Several kinds share a payload type: smallInt, integer and shortInt all
 * hold an int, while byte, word and longWord hold an unsigned int. Readers must therefore test
 * kind() before interpreting payload().
 */
#include "dbutil/Variant.h"

namespace finctb::dbutil {

// The payload stays an invalid QVariant, just as for Empty and Object, so only the kind separates
// the three.
Variant Variant::null()
{
    return {VariantKind::Null, {}};
}
Variant Variant::smallInt(qint16 v)
{
    return {VariantKind::SmallInt, QVariant::fromValue<int>(v)};
}
Variant Variant::integer(qint32 v)
{
    return {VariantKind::Integer, QVariant::fromValue<int>(v)};
}
Variant Variant::single(float v)
{
    return {VariantKind::Single, QVariant::fromValue(v)};
}
Variant Variant::real(double v)
{
    return {VariantKind::Double, QVariant::fromValue(v)};
}
// The argument is already scaled: 12.50 is passed as 125000. The payload type equals that of
// int64, so ignoring the kind would read the amount 10,000 times too large.
Variant Variant::currency(qint64 v)
{
    return {VariantKind::Currency, QVariant::fromValue(v)};
}
Variant Variant::byte(quint8 v)
{
    return {VariantKind::Byte, QVariant::fromValue<uint>(v)};
}
Variant Variant::dateTime(const QDateTime& v)
{
    return {VariantKind::DateTime, v};
}
Variant Variant::string(const QString& v)
{
    return {VariantKind::String, v};
}
Variant Variant::ustring(const QString& v)
{
    return {VariantKind::UString, v};
}
Variant Variant::boolean(bool v)
{
    return {VariantKind::Boolean, v};
}
Variant Variant::shortInt(qint8 v)
{
    return {VariantKind::ShortInt, QVariant::fromValue<int>(v)};
}
Variant Variant::word(quint16 v)
{
    return {VariantKind::Word, QVariant::fromValue<uint>(v)};
}
Variant Variant::longWord(quint32 v)
{
    return {VariantKind::LongWord, QVariant::fromValue(v)};
}
Variant Variant::int64(qint64 v)
{
    return {VariantKind::Int64, QVariant::fromValue(v)};
}
Variant Variant::uint64(quint64 v)
{
    return {VariantKind::UInt64, QVariant::fromValue(v)};
}
Variant Variant::oleStr(const QString& v)
{
    return {VariantKind::OleStr, v};
}
Variant Variant::array(const QVariantList& v)
{
    return {VariantKind::Array, v};
}
Variant Variant::object()
{
    return {VariantKind::Object, {}};
}

} // namespace finctb::dbutil
