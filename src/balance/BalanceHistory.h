#pragma once

#include "balance/OpenQuery.h"
#include "platform/core/Decimal.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

namespace finctb::db {
class Connection;
}

namespace finctb::balance {

struct BalanceParameters;

// One counterpart's financial and ledger closing balances at the end of a month, as a search
// of that month would show them.
struct MonthBalance
{
    QDate date; // the month's last day, or the search's end date in its own month
    core::Decimal financial;
    core::Decimal ledger;
};

// The balance history statement: the search's parameters and key sets, plus :MES_INICIAL.
// Composed once from sql/history/statement.sql.
const QStringList& balanceHistoryStatement();

// The month ends from the month of `firstMonth` to the search's end date, for the counterpart
// in parameters.codigoFavorecido; the search's key sets must be written on `connection`.
QList<MonthBalance> readBalanceHistory(db::Connection& connection,
                                       const BalanceParameters& parameters, const QDate& firstMonth,
                                       const OpenQuery& open = openNow);

// The month the balances parted: the first of the months they differ at the end of, up to
// the last one; nullopt when they agree at the last month's end.
std::optional<qsizetype> partingMonth(const QList<MonthBalance>& history);

// The month the causes name: that of the opening difference's start when it is dated
// (`divergingSince`; the first month when it began before the history), else the parting
// month. Counted in days, a run of differing days can begin after a month end on which the
// balances differed in an earlier run; the chart marks the run the causes date.
std::optional<qsizetype> markedMonth(const QList<MonthBalance>& history,
                                     const QDate& divergingSince);

} // namespace finctb::balance
