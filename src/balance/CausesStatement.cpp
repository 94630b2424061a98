#include "balance/CausesStatement.h"

#include "balance/BalanceParameters.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <QHash>

namespace finctb::balance {

namespace {

core::Decimal decimalOf(const db::Field& field)
{
    if (field.isNull())
        return {};
    return core::Decimal::parse(field.asString()).value_or(core::Decimal());
}

std::optional<core::Decimal> optionalDecimal(const db::Field& field)
{
    if (field.isNull())
        return std::nullopt;
    return decimalOf(field);
}

std::optional<qint64> optionalInteger(const db::Field& field)
{
    if (field.isNull())
        return std::nullopt;
    return field.asInteger();
}

} // namespace

const QStringList& causesStatement()
{
    return registeredStatement(QStringLiteral("causes"));
}

QList<CauseDocument> readCauseDocuments(db::Connection& connection,
                                        const BalanceParameters& parameters)
{
    db::Query query(connection);
    query.setName(QStringLiteral("Q_Causas"));
    query.setSql(causesStatement());
    bindBalanceParameters(query, parameters);
    query.open();
    QList<CauseDocument> documents;
    documents.reserve(query.recordCount());
    for (; !query.eof(); query.next()) {
        CauseDocument d;
        const std::optional<Cause> cause =
            causeFromNumber(static_cast<int>(query.field(QStringLiteral("CAUSA")).asInteger()));
        d.cause = cause.value_or(Cause::Unexplained);
        d.movement = query.field(QStringLiteral("ELEMENTO")).asString() == QLatin1String("M");
        d.side = query.field(QStringLiteral("LADO")).asString();
        d.code = query.field(QStringLiteral("CODIGO")).asInteger();
        d.document = query.field(QStringLiteral("DOCUMENTO")).asString();
        d.date = query.field(QStringLiteral("DATA")).asDate();
        d.figure = query.field(QStringLiteral("TIPO")).asString();
        d.financialAmount = optionalDecimal(query.field(QStringLiteral("VALOR_FINANCEIRO")));
        d.ledgerAmount = optionalDecimal(query.field(QStringLiteral("VALOR_CONTABIL")));
        d.otherDate = query.field(QStringLiteral("DATA_OUTRA")).asDate();
        d.otherCode = optionalInteger(query.field(QStringLiteral("CODIGO_OUTRO")));
        d.account = optionalInteger(query.field(QStringLiteral("CONTA_CONTABIL")));
        d.parts.opening = decimalOf(query.field(QStringLiteral("DIF_ANTERIOR")));
        d.parts.debits = decimalOf(query.field(QStringLiteral("DIF_DEBITO")));
        d.parts.credits = decimalOf(query.field(QStringLiteral("DIF_CREDITO")));
        d.parts.closing = d.parts.opening + d.parts.credits + -d.parts.debits;
        documents << d;
    }
    return documents;
}

namespace {

template <class FieldOf> ComparedRow readComparedRow(const FieldOf& fieldOf)
{
    ComparedRow row;
    row.code = fieldOf(QStringLiteral("CODIGO")).asInteger();
    row.tipo = fieldOf(QStringLiteral("TIPO")).asString();
    row.divergent = fieldOf(QStringLiteral("STATUS")).asString() == QLatin1String("DIF");
    row.difference.opening = decimalOf(fieldOf(QStringLiteral("DIFF_VALOR_INICIO")));
    row.difference.debits = decimalOf(fieldOf(QStringLiteral("DIFF_DEBITO")));
    row.difference.credits = decimalOf(fieldOf(QStringLiteral("DIFF_CREDITO")));
    row.difference.closing = decimalOf(fieldOf(QStringLiteral("DIFF_VALOR_FINAL")));
    return row;
}

} // namespace

ComparedRow comparedRow(const db::Query& comparison)
{
    return readComparedRow([&](const QString& name) { return comparison.field(name); });
}

QList<ComparedRow> comparedRows(const db::Query& comparison)
{
    QHash<QString, int> columns;
    for (int c = 0; c < comparison.fieldCount(); ++c)
        columns.insert(comparison.fieldAt(c).name().toUpper(), c);
    QList<ComparedRow> rows;
    rows.reserve(comparison.recordCount());
    for (int r = 0; r < comparison.recordCount(); ++r)
        rows << readComparedRow(
            [&](const QString& name) { return comparison.cell(r, columns.value(name, -1)); });
    return rows;
}

QList<RowCauses> explainDifferences(db::Connection& connection, const BalanceParameters& parameters,
                                    const QList<ComparedRow>& rows)
{
    return assignCauses(rows, readCauseDocuments(connection, parameters));
}

} // namespace finctb::balance
