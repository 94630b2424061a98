/*
 * Small database helpers shared by the windows: company name and logo, current company, server
 * time, and the value lists kept in TALOR.CLAUSULA_IN. A list is identified by its key, one row
 * per value, with the value stored in the number, date or text column that suits its type.
 * InsereClausulaIn only adds rows, so a caller starting a new list under a used key calls
 * LimpaClausulaIn first. Each helper runs its own query on the connection it is given.
 */
#include "dbutil/Routines.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace finctb::dbutil {

// Only a to z change; accented letters stay as they are, so "São" becomes "SãO".
QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QString NomeEmpresa(double Codigo, db::Connection& database)
{
    // Zero and negative codes stand for all companies and are answered without a query.
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(database);
    q.setSql({QStringLiteral(
        "select RAZAO_SOCIAL NOME from TALOR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.bindFloat(QStringLiteral("empresa"), Codigo);
    q.open();
    const QString name = q.field(QStringLiteral("NOME")).asString();
    q.close();
    return upperAscii(name);
}

QImage LogotipoEmpresa(db::Connection& database)
{
    // Everything is inside the try, so a database error as well as a missing or unreadable picture
    // ends in a null image rather than an exception.
    try {
        db::Query q(database);
        q.setSql({QStringLiteral("SELECT LOGOTIPO FROM TALOR_FIS.EMPRESA"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = PKG_TALOR.GET_EMPRESA()")});
        q.open();
        if (q.isEmpty() || q.field(QStringLiteral("LOGOTIPO")).isNull())
            return {};
        QByteArray bytes = q.field(QStringLiteral("LOGOTIPO")).asBytes();
        // The buffer reads straight from bytes, which must therefore outlive the reader.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "bmp");
        reader.setAutoDetectImageFormat(false); // the column holds Windows bitmaps only
        return reader.read();
    } catch (...) {
        return {}; // a report simply prints without a logo
    }
}

// Asks the database for its current company on each call and returns it as a 32-bit integer;
// nothing is cached here.
QVariant EmpresaAtual(db::Connection& database)
{
    db::Query q(database);
    q.setSql({QStringLiteral("select PKG_TALOR.GET_EMPRESA() EMPRESA")});
    q.open();
    return QVariant::fromValue<qint32>(
        static_cast<qint32>(q.field(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime DataHoraServidor(db::Connection& database)
{
    db::Query q(database);
    // Precision 0 gives whole seconds, and the quoted alias keeps its mixed case for the field
    // lookup below.
    q.setSql({QStringLiteral("SELECT LOCALTIMESTAMP(0) \"Data\"")});
    q.open();
    const QDateTime now = q.field(QStringLiteral("Data")).asDateTime();
    q.close();
    return now;
}

// Removes every row of this key; rows under other keys stay.
void LimpaClausulaIn(int Chave, db::Connection& database)
{
    db::Query q(database);
    q.setSql({QStringLiteral("DELETE FROM TALOR.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.bindInteger(QStringLiteral("Chave"), Chave);
    q.exec();
}

namespace {

enum class Column
{
    Numero,
    Data,
    Caracter,
    Refused
};

// Chooses the column by the variant's kind, not by its content: the text "123" goes to CARACTER,
// the integer 123 to NUMERO. Kinds not listed are refused.
Column columnFor(VariantKind kind)
{
    switch (kind) {
    case VariantKind::SmallInt:
    case VariantKind::Integer:
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
    case VariantKind::Byte:
        return Column::Numero;
    case VariantKind::DateTime:
        return Column::Data;
    case VariantKind::String:
    case VariantKind::UString:
        return Column::Caracter;
    default:
        return Column::Refused;
    }
}

// A number as the database reads it in any session: general format, 15 significant digits,
// a point for the decimals.
QString numberText(double value)
{
    // NaN and the infinities are stopped here with the offending value in the message, before a
    // statement is built.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Valor numérico inválido para a lista: %1.")
                        .arg(formatFloatGeneral(value)));
    return formatFloatGeneral(value, 15, u'.');
}

// The value as text the database converts to the column's type whatever the session's
// date style or decimal settings: numbers as above, date-times in ISO form.
QString textOf(const Variant& value)
{
    const QVariant& p = value.payload();
    switch (value.kind()) {
    case VariantKind::SmallInt:
    case VariantKind::Integer:
    case VariantKind::Byte:
        return QString::number(p.toLongLong());
    case VariantKind::Single:
        return numberText(static_cast<double>(p.toFloat()));
    case VariantKind::Double:
        return numberText(p.toDouble());
    case VariantKind::Currency:
        // The currency payload is an integer count of ten-thousandths: 12345 becomes 1.2345.
        return numberText(static_cast<double>(p.toLongLong()) / 10000.0);
    case VariantKind::DateTime:
        // Fractions of a second are dropped.
        return p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return p.toString();
    }
}

} // namespace

void InsereClausulaIn(int Chave, const Variant& Valor, db::Connection& database)
{
    const Variant value = Valor;
    QStringList sql{QStringLiteral("INSERT INTO TALOR.CLAUSULA_IN ( CHAVE , ")};
    // A column name cannot be a bound parameter, so it is picked from fixed texts. A refused kind
    // raises before the query object exists, leaving the table untouched.
    switch (columnFor(value.kind())) {
    case Column::Numero:
        sql << QStringLiteral("NUMERO ) ");
        break;
    case Column::Data:
        sql << QStringLiteral("DATA )");
        break;
    case Column::Caracter:
        sql << QStringLiteral("CARACTER ) ");
        break;
    case Column::Refused:
        throw Error(QStringLiteral("Tipo de dado inválido!"));
    }
    sql << QStringLiteral("VALUES ( :CHAVE , :DADOS )");
    db::Query q(database);
    q.setSql(sql);
    q.bindInteger(QStringLiteral("CHAVE"), Chave);
    // Numbers and dates are bound as text too, leaving the conversion to the database; this is why
    // textOf must not depend on regional settings.
    q.bindText(QStringLiteral("DADOS"), textOf(value));
    q.exec();
}

} // namespace finctb::dbutil
