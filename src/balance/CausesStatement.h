#pragma once

#include "balance/DifferenceCauses.h"
#include "balance/OpenQuery.h"

#include <QStringList>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::balance {

struct BalanceParameters;

// The causes statement: for every counterpart of a search (or the one in
// :CODIGO_FAVORECIDO), the financial movements and ledger items that make its figures
// differ, one row each with its cause and its parts of the differences. The same parameters
// and key sets as the comparison. Composed once from sql/causes/statement.sql.
const QStringList& causesStatement();

// Runs the causes statement for the search; its key sets must be written on `connection`.
QList<CauseDocument> readCauseDocuments(db::Connection& connection,
                                        const BalanceParameters& parameters,
                                        const OpenQuery& open = openNow);
// The documents of an open causes statement.
QList<CauseDocument> causeDocumentsOf(db::Query& query);

// The continuity statement: where the opening balances of the codes in CODIGOS do not
// follow from each side's close on the eve of the period. Composed once from
// sql/continuity/statement.sql.
const QStringList& continuityStatement();

// The codes as the numeric array literal :CODIGOS takes ("{1,2}").
QString codesLiteral(const QList<qint64>& codes);

// The continuity statement for the codes, set up and bound on `query`, ready to open.
void setContinuityStatement(db::Query& query, const BalanceParameters& parameters,
                            const QList<qint64>& codes);

// The breaks of continuity of the codes, as documents of Cause::OpenAmountBreak (a title)
// and Cause::LedgerBalanceBreak (a balance row), their parts in the opening difference.
QList<CauseDocument> readContinuityBreaks(db::Connection& connection,
                                          const BalanceParameters& parameters,
                                          const QList<qint64>& codes,
                                          const OpenQuery& open = openNow);
// The breaks of an open continuity statement; with `side` ("C", "F"), that side's alone.
QList<CauseDocument> continuityBreaksOf(db::Query& query, const QString& side = {});

// The codes of the divergent rows: those whose opening difference the documents may leave
// unexplained, whatever the documents are.
QList<qint64> codesOfDivergentRows(const QList<ComparedRow>& rows);

// The rows explained and the documents behind them.
struct Explanation
{
    QList<RowCauses> rows;
    QList<CauseDocument> documents;
};

// The causes of the divergent rows of a comparison result, read on `connection` with the
// search that produced it (its key sets written there): the documents, and, for the rows
// whose opening difference they leave unexplained, the breaks of continuity.
Explanation explainRows(db::Connection& connection, const BalanceParameters& parameters,
                        const QList<ComparedRow>& rows, const OpenQuery& open = openNow);
// The same with the documents already read (the causes statement run elsewhere).
Explanation explainRows(db::Connection& connection, const BalanceParameters& parameters,
                        const QList<ComparedRow>& rows, QList<CauseDocument> documents,
                        const OpenQuery& open = openNow);

// The same with the documents and the breaks of continuity already read, the breaks of at
// least every code whose opening difference the documents leave unexplained (those of
// codesOfDivergentRows): only those codes' breaks are taken.
Explanation explainRows(const QList<ComparedRow>& rows, QList<CauseDocument> documents,
                        const QList<CauseDocument>& breaks);

// explainRows' rows.
QList<RowCauses> explainDifferences(db::Connection& connection, const BalanceParameters& parameters,
                                    const QList<ComparedRow>& rows,
                                    const OpenQuery& open = openNow);

} // namespace finctb::balance
