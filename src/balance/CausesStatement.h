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

// The causes of the divergent rows of a comparison result, read on `connection` with the
// search that produced it (its key sets written there).
QList<RowCauses> explainDifferences(db::Connection& connection, const BalanceParameters& parameters,
                                    const QList<ComparedRow>& rows,
                                    const OpenQuery& open = openNow);

} // namespace finctb::balance
