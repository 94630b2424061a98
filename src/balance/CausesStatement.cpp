/*
 * Reads why the financial and ledger figures differ and attaches the reasons to the comparison's
 * rows. The causes statement gives the documents, assignCauses spreads them over the rows, and the
 * codes still left with an opening difference are looked up in the continuity statement. Any
 * breaks found join the documents and the assignment runs again. The caller must have written the
 * search's key sets on the connection first. Reading and explaining are separate functions, so
 * queries run elsewhere can feed the same logic.
 */
#include "balance/CausesStatement.h"

#include "balance/BalanceParameters.h"
#include "balance/BalanceSearch.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <QSet>

namespace finctb::balance {

namespace {

// Keeps a null apart from a zero: an amount that is absent on one side is not an amount of 0.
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

// The default way to open a query. A caller that passes another function must likewise leave the
// query open when it returns, because the rows are read right after.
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
    // Binding follows setSql, since the parameters belong to the statement just set.
    bindBalanceParameters(query, parameters);
    open(query);
    return causeDocumentsOf(query);
}

// Reads from the query's current row to its end, so the query must be open and not yet advanced;
// afterwards it is used up.
QList<CauseDocument> causeDocumentsOf(db::Query& query)
{
    QList<CauseDocument> documents;
    documents.reserve(query.recordCount());
    for (; !query.eof(); query.next()) {
        CauseDocument d;
        const std::optional<Cause> cause =
            causeFromNumber(static_cast<int>(query.field(QStringLiteral("CAUSA")).asInteger()));
        // A number that matches no known cause is kept as Unexplained, so the document and its
        // amounts are not lost.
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
        d.otherFigure = query.field(QStringLiteral("TIPO_OUTRO")).asString();
        d.otherCode = optionalInteger(query.field(QStringLiteral("CODIGO_OUTRO")));
        d.otherName = query.field(QStringLiteral("NOME_OUTRO")).asString();
        d.account = optionalInteger(query.field(QStringLiteral("CONTA_CONTABIL")));
        d.parts.opening = query.field(QStringLiteral("DIF_ANTERIOR")).asDecimal();
        d.parts.debits = query.field(QStringLiteral("DIF_DEBITO")).asDecimal();
        d.parts.credits = query.field(QStringLiteral("DIF_CREDITO")).asDecimal();
        // The closing part is derived, not read: credits raise the balance and debits lower it.
        // With an opening part of 100, credits of 30 and debits of 50, it is 100 + 30 - 50 = 80.
        d.parts.closing = d.parts.opening + d.parts.credits + -d.parts.debits;
        documents << d;
    }
    return documents;
}

const QStringList& continuityStatement()
{
    return registeredStatement(QStringLiteral("continuity"));
}

// Only digits, signs and commas can appear between the braces, so nothing needs quoting. An empty
// list gives "{}".
QString codesLiteral(const QList<qint64>& codes)
{
    QStringList members;
    members.reserve(codes.size());
    for (const qint64 code : codes)
        members << QString::number(code);
    return u'{' + members.join(u',') + u'}';
}

void setContinuityStatement(db::Query& query, const BalanceParameters& parameters,
                            const QList<qint64>& codes)
{
    query.setName(QStringLiteral("Q_Continuidade"));
    query.setSql(continuityStatement());
    bindBalanceParameters(query, parameters);
    // The whole list travels as one text parameter, so the statement's text is the same for one
    // code or a thousand.
    query.bindText(QStringLiteral("CODIGOS"), codesLiteral(codes));
}

QList<CauseDocument> readContinuityBreaks(db::Connection& connection,
                                          const BalanceParameters& parameters,
                                          const QList<qint64>& codes, const OpenQuery& open)
{
    // With no codes there is nothing to ask, so the statement is not run and `open` is not called.
    if (codes.isEmpty())
        return {};
    db::Query query(connection);
    setContinuityStatement(query, parameters, codes);
    open(query);
    return continuityBreaksOf(query);
}

QList<CauseDocument> continuityBreaksOf(db::Query& query, const QString& side)
{
    QList<CauseDocument> breaks;
    for (; !query.eof(); query.next()) {
        CauseDocument d;
        d.side = query.field(QStringLiteral("LADO")).asString();
        // The loop header still advances the query on this continue, so skipped rows cannot stall
        // it. An empty `side` lets both sides through.
        if (!side.isEmpty() && d.side != side)
            continue;
        const bool title = query.field(QStringLiteral("ELEMENTO")).asString() == QLatin1String("T");
        // ELEMENTO alone decides the cause: "T" is a title's open amount, and any other value is
        // treated as a ledger balance row.
        d.cause = title ? Cause::OpenAmountBreak : Cause::LedgerBalanceBreak;
        d.movement = title;
        d.code = query.field(QStringLiteral("CODIGO")).asInteger();
        d.document = query.field(QStringLiteral("DOCUMENTO")).asString();
        d.date = query.field(QStringLiteral("DATA")).asDate();
        d.account = optionalInteger(query.field(QStringLiteral("CONTA")));
        d.title = query.field(QStringLiteral("NUMERO_TITULO")).asString();
        d.parts.opening = query.field(QStringLiteral("QUEBRA")).asDecimal();
        // A break lies in the opening balance and adds no debits or credits, so it carries
        // unchanged to the close: a break of 25 gives 25 in both parts.
        d.parts.closing = d.parts.opening;
        breaks << d;
    }
    return breaks;
}

// Each code comes once, in order of first appearance. Rows of different kinds may share a code, so
// codes 5, 8, 5, all divergent, give 5, 8.
QList<qint64> codesOfDivergentRows(const QList<ComparedRow>& rows)
{
    QList<qint64> codes;
    QSet<qint64> seen;
    for (const ComparedRow& row : rows)
        if (row.divergent && !seen.contains(row.code)) {
            seen.insert(row.code);
            codes << row.code;
        }
    return codes;
}

Explanation explainRows(db::Connection& connection, const BalanceParameters& parameters,
                        const QList<ComparedRow>& rows, const OpenQuery& open)
{
    return explainRows(connection, parameters, rows,
                       readCauseDocuments(connection, parameters, open), open);
}

Explanation explainRows(db::Connection& connection, const BalanceParameters& parameters,
                        const QList<ComparedRow>& rows, QList<CauseDocument> documents,
                        const OpenQuery& open)
{
    Explanation e;
    e.documents = std::move(documents);
    // The first pass uses the documents alone; its result decides which codes the continuity
    // statement is asked about.
    e.rows = assignCauses(rows, e.documents);
    // Only what the documents leave of an opening difference can be a break of continuity.
    const QList<CauseDocument> breaks =
        readContinuityBreaks(connection, parameters, codesWithOpeningDifference(e.rows), open);
    if (!breaks.isEmpty()) {
        e.documents << breaks;
        // The second pass starts again from the compared rows with the enlarged list, replacing
        // the first result rather than adding to it, so no document is counted twice.
        e.rows = assignCauses(rows, e.documents);
    }
    return e;
}

// Works without a connection. It gives the same two passes as the overload that queries, provided
// `breaks` covers the codes that one would have asked for.
Explanation explainRows(const QList<ComparedRow>& rows, QList<CauseDocument> documents,
                        const QList<CauseDocument>& breaks)
{
    Explanation e;
    e.documents = std::move(documents);
    e.rows = assignCauses(rows, e.documents);
    const QList<qint64> open = codesWithOpeningDifference(e.rows);
    const QSet<qint64> asked(open.begin(), open.end());
    bool any = false;
    // The breaks may have been read for more codes than needed. Those of a code whose opening
    // difference is already explained are dropped, as the querying overload would never have
    // fetched them.
    for (const CauseDocument& d : breaks)
        if (asked.contains(d.code)) {
            e.documents << d;
            any = true;
        }
    // When no break was taken, the first assignment already stands and is not repeated.
    if (any)
        e.rows = assignCauses(rows, e.documents);
    return e;
}

QList<RowCauses> explainDifferences(db::Connection& connection, const BalanceParameters& parameters,
                                    const QList<ComparedRow>& rows, const OpenQuery& open)
{
    return explainRows(connection, parameters, rows, open).rows;
}

} // namespace finctb::balance
