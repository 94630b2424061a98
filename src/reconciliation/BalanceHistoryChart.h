#pragma once

#include "balance/BalanceHistory.h"

#include <QChartView>

namespace finctb::reconciliation {

// The financial and the ledger closing balance at each month's end, one line each, the
// month they parted marked with a vertical line named after it.
class BalanceHistoryChart : public QChartView
{
    Q_OBJECT

public:
    explicit BalanceHistoryChart(QWidget* parent = nullptr);

    // `marked`: the month the causes name (balance::markedMonth), none: no mark.
    void showHistory(const QList<balance::MonthBalance>& history, std::optional<qsizetype> marked);

    // The month label of a date, e.g. "mar/25".
    static QString monthLabel(const QDate& date);
};

} // namespace finctb::reconciliation
