#pragma once

#include "balance/DifferenceCauses.h"
#include "balance/OpenQuery.h"

#include <QStringList>

namespace finctb::db {
class Connection;
}

// Where an opening difference comes from: since when the running difference was not zero,
// and what made it in those earlier days.
namespace finctb::balance {

struct BalanceParameters;

// The divergence statement: the search's parameters and key sets, the codes in key set 5.
// Composed once from sql/divergence/statement.sql.
const QStringList& divergenceStatement();

// The same dating for every code of key set 5 at once (:CODIGO_FAVORECIDO 0), the days'
// balances read as joins on the code. Composed from sql/divergence/whole_search.sql.
const QStringList& wholeSearchDivergenceStatement();

// Dates the opening part (Cause::OpeningDiffers) of each row, looking at most 36 months
// back: the search's key sets must be written on `connection`; writes key set 5.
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
