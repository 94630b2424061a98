#include "platform/db/ClientEncoding.h"

#include "platform/db/DbError.h"

#include <QHash>
#include <libpq-fe.h>

namespace finctb::db {

namespace {

// The character-set name (as ICU knows it) of each of the server's client encodings that is
// not UTF-8.
const char* charsetOf(const QString& serverName)
{
    static const QHash<QString, const char*> names{
        {QStringLiteral("LATIN1"), "ISO-8859-1"},
        {QStringLiteral("LATIN2"), "ISO-8859-2"},
        {QStringLiteral("LATIN3"), "ISO-8859-3"},
        {QStringLiteral("LATIN4"), "ISO-8859-4"},
        {QStringLiteral("LATIN5"), "ISO-8859-9"},
        {QStringLiteral("LATIN6"), "ISO-8859-10"},
        {QStringLiteral("LATIN7"), "ISO-8859-13"},
        {QStringLiteral("LATIN8"), "ISO-8859-14"},
        {QStringLiteral("LATIN9"), "ISO-8859-15"},
        {QStringLiteral("LATIN10"), "ISO-8859-16"},
        {QStringLiteral("ISO_8859_5"), "ISO-8859-5"},
        {QStringLiteral("ISO_8859_6"), "ISO-8859-6"},
        {QStringLiteral("ISO_8859_7"), "ISO-8859-7"},
        {QStringLiteral("ISO_8859_8"), "ISO-8859-8"},
        {QStringLiteral("WIN1250"), "windows-1250"},
        {QStringLiteral("WIN1251"), "windows-1251"},
        {QStringLiteral("WIN1252"), "windows-1252"},
        {QStringLiteral("WIN1253"), "windows-1253"},
        {QStringLiteral("WIN1254"), "windows-1254"},
        {QStringLiteral("WIN1255"), "windows-1255"},
        {QStringLiteral("WIN1256"), "windows-1256"},
        {QStringLiteral("WIN1257"), "windows-1257"},
        {QStringLiteral("WIN1258"), "windows-1258"},
        {QStringLiteral("WIN866"), "IBM866"},
        {QStringLiteral("WIN874"), "windows-874"},
        {QStringLiteral("KOI8R"), "KOI8-R"},
        {QStringLiteral("KOI8U"), "KOI8-U"},
        {QStringLiteral("EUC_JP"), "EUC-JP"},
        {QStringLiteral("EUC_CN"), "GB2312"},
        {QStringLiteral("EUC_KR"), "EUC-KR"},
        {QStringLiteral("EUC_TW"), "EUC-TW"},
        {QStringLiteral("SJIS"), "Shift_JIS"},
        {QStringLiteral("BIG5"), "Big5"},
        {QStringLiteral("GBK"), "GBK"},
        {QStringLiteral("UHC"), "windows-949"},
        {QStringLiteral("GB18030"), "GB18030"},
        {QStringLiteral("JOHAB"), "JOHAB"},
    };
    // A name outside the table gives nullptr; the constructor then leaves its converters invalid
    // and throws.
    return names.value(serverName, nullptr);
}

bool isUtf8(const QString& serverName)
{
    // SQL_ASCII converts nothing: the bytes are taken as UTF-8, as everything else is ours.
    return serverName == QLatin1String("UTF8") || serverName == QLatin1String("SQL_ASCII");
}

// What the converters are built for: none needed for UTF-8, an unknown name (an invalid
// converter) for an encoding without one.
const char* converterCharset(const QString& serverName)
{
    if (isUtf8(serverName))
        return "UTF-8";
    const char* charset = charsetOf(serverName);
    return charset ? charset : "";
}

} // namespace

// The converters are built in place, never moved: a moved converter of ICU's reports its
// errors to the object it was moved from, and a character the encoding cannot hold would
// then pass as a stand-in. Not Stateless either: Qt's own Latin-1 encoder reports nothing
// then.
ClientEncoding::ClientEncoding(int encoding)
    : id_(encoding), name_(QString::fromLatin1(pg_encoding_to_char(encoding))),
      utf8_(isUtf8(name_)), encoder_(converterCharset(name_)),
      decoder_(converterCharset(name_), QStringConverter::Flag::Stateless)
{
    if (!utf8_ && (!encoder_.isValid() || !decoder_.isValid()))
        throw DbError(QStringLiteral("A codificação de caracteres da conexão (%1) não é suportada.")
                          .arg(name_));
}

QByteArray ClientEncoding::encode(const QString& text) const
{
    if (utf8_)
        return text.toUtf8();
    encoder_.resetState();
    QByteArray bytes = encoder_.encode(text);
    if (encoder_.hasError()) {
        throw DbError(QStringLiteral("O texto \"%1\" tem caracteres que a codificação da "
                                     "conexão (%2) não representa.")
                          .arg(text.left(60), name_));
    }
    return bytes;
}

QString ClientEncoding::decode(const char* bytes) const
{
    if (utf8_)
        return QString::fromUtf8(bytes);
    // The view ends at the first NUL, so bytes must be a terminated string.
    return decoder_.decode(QByteArrayView(bytes));
}

} // namespace finctb::db
