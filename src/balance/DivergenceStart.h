#pragma once

#include "balance/DifferenceCauses.h"
#include "balance/OpenQuery.h"

#include <QStringList>

#include <memory>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

// Where an opening difference comes from: since when the running difference was not zero,
// and what made it in those earlier days.
namespace finctb::balance {

struct BalanceParameters;

// The divergence statement: the search's parameters and key sets, the rows to date bound
// as arrays (bindDatedRows). Composed once from sql/divergence/statement.sql.
const QStringList& divergenceStatement();

// Binds the rows of `rows` that have an opening difference to the divergence statement.
void bindDatedRows(db::Query& query, const QList<RowCauses>& rows);

// The divergence statement on `connection` for the rows of `rows` with an opening
// difference whose codes fall in `group` of `groups` (the codes dealt out in turn, a code's
// rows together), to run side by side with the other groups'; nullptr when it has none.
std::unique_ptr<db::Query> datingQuery(db::Connection& connection,
                                       const BalanceParameters& parameters,
                                       const QList<RowCauses>& rows, int group = 0, int groups = 1);
// The same for the divergent rows of a comparison whose opening balances differ, before
// their causes are known: the dating can then run beside the causes, and its answers be
// given to the rows the causes leave an opening difference to.
std::unique_ptr<db::Query> datingQuery(db::Connection& connection,
                                       const BalanceParameters& parameters,
                                       const QList<ComparedRow>& rows, int group, int groups);
// Gives the opening parts of `rows` the dates the open `query` answered for them.
void applyDating(db::Query& query, QList<RowCauses>& rows);
// The rows of each code that has a row with an opening part still undated.
QList<RowCauses> rowsOfUndatedCodes(const QList<RowCauses>& rows);
// Gives the opening parts of `into` the dates of the same rows (code and kind) of `from`.
void takeDates(const QList<RowCauses>& from, QList<RowCauses>& into);

// Dates the opening part (Cause::OpeningDiffers) of each row, looking at most 36 months
// back: the search's key sets must be written on `connection`. `rows` holds every row of
// each of their codes in the search: a code's only row is dated on both sides together.
void dateOpeningDifferences(db::Connection& connection, const BalanceParameters& parameters,
                            QList<RowCauses>& rows, const OpenQuery& open = openNow);

// The search of the days from `since` to the day before the period of `parameters`, with
// the same counterpart, sides and filters, every counterpart kept.
BalanceParameters earlierPeriod(const BalanceParameters& parameters, const QDate& since);

// The causes of the comparison row of kind `tipo` ("Cliente", "Fornecedor", "Ambos") of the
// counterpart in parameters.codigoFavorecido; nullopt when the search has no such row. The
// search's key sets must be written on `connection`.
std::optional<RowCauses> explainCounterpart(db::Connection& connection,
                                            const BalanceParameters& parameters,
                                            const QString& tipo, const OpenQuery& open = openNow);

} // namespace finctb::balance
