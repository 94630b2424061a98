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

    // What the pointer over a month's point reads: the month and both balances.
    QString pointText(qsizetype month) const;
    // The balance axis's step: a 1, 2 or 5 times a power of ten, at least 1, so that no two
    // ticks read the same whole amount; `low` and `high` are moved out to steps of it.
    static double tickStep(double& low, double& high);

    // The month label of a date, e.g. "mar/25".
    static QString monthLabel(const QDate& date);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void hover(const QPointF& point, bool state);
    // Month labels stand upright when they would not fit side by side.
    void fitMonthLabels();
    QList<balance::MonthBalance> history_;
};

} // namespace finctb::reconciliation
