/*
 * Reads one counterpart's month-end financial and ledger balances and picks the month to mark
 * among them. The query takes the registered statement, gets its parameters, is handed to the
 * caller's `open` and is then walked row by row into a list. The two functions that pick a month
 * work on that list alone, return an index into it and count on ascending dates.
 */
#include "balance/BalanceHistory.h"

#include "balance/BalanceParameters.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

namespace finctb::balance {

const QStringList& balanceHistoryStatement()
{
    return registeredStatement(QStringLiteral("history"));
}

QList<MonthBalance> readBalanceHistory(db::Connection& connection,
                                       const BalanceParameters& parameters, const QDate& firstMonth,
                                       const OpenQuery& open)
{
    db::Query query(connection);
    query.setName(QStringLiteral("Q_SaldosMensais"));
    query.setSql(balanceHistoryStatement());
    bindBalanceParameters(query, parameters);
    query.bindDate(QStringLiteral("MES_INICIAL"), firstMonth);
    open(query);
    QList<MonthBalance> history;
    for (; !query.eof(); query.next())
        history << MonthBalance{query.field(QStringLiteral("DATA")).asDate(),
                                query.field(QStringLiteral("VALOR_ATUAL_FINANCEIRO")).asDecimal(),
                                query.field(QStringLiteral("VALOR_ATUAL_CONTABIL")).asDecimal()};
    return history;
}

std::optional<qsizetype> partingMonth(const QList<MonthBalance>& history)
{
    std::optional<qsizetype> parted;
    // Walks back from the last month to the nearest equal pair: differences of 0, 5, 0, 3, 4 give
    // index 3, and the earlier 5 is ignored.
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].financial == history[i].ledger)
            break;
        parted = i;
    }
    return parted;
}

std::optional<qsizetype> markedMonth(const QList<MonthBalance>& history,
                                     const QDate& divergingSince)
{
    if (!divergingSince.isValid() || history.isEmpty())
        return partingMonth(history);
    // A start of 10 March picks the 31 March row; one before the history picks index 0.
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history[i].date >= divergingSince)
            return i;
    return partingMonth(history);
}

} // namespace finctb::balance
