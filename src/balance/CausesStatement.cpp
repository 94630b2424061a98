#include "balance/CausesStatement.h"

#include "balance/BalanceParameters.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

namespace finctb::balance {

namespace {

std::optional<core::Decimal> optionalDecimal(const db::Field& field)
{
    if (field.isNull())
        return std::nullopt;
    return field.asDecimal();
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

void openNow(db::Query& query)
{
    query.open();
}

QList<CauseDocument> readCauseDocuments(db::Connection& connection,
                                        const BalanceParameters& parameters, const OpenQuery& open)
{
    db::Query query(connection);
    query.setName(QStringLiteral("Q_Causas"));
    query.setSql(causesStatement());
    bindBalanceParameters(query, parameters);
    open(query);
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
        d.parts.opening = query.field(QStringLiteral("DIF_ANTERIOR")).asDecimal();
        d.parts.debits = query.field(QStringLiteral("DIF_DEBITO")).asDecimal();
        d.parts.credits = query.field(QStringLiteral("DIF_CREDITO")).asDecimal();
        d.parts.closing = d.parts.opening + d.parts.credits + -d.parts.debits;
        documents << d;
    }
    return documents;
}

QList<RowCauses> explainDifferences(db::Connection& connection, const BalanceParameters& parameters,
                                    const QList<ComparedRow>& rows, const OpenQuery& open)
{
    return assignCauses(rows, readCauseDocuments(connection, parameters, open));
}

} // namespace finctb::balance
