#include "reconciliation/BalanceHistoryChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

namespace finctb::reconciliation {

namespace {

const QColor kFinanceiro(0, 140, 60);
const QColor kContabil(30, 100, 200);
const QColor kParting(200, 30, 30);

double valueOf(const core::Decimal& d)
{
    return d.toString().toDouble();
}

QLineSeries* line(const QString& name, const QColor& colour, qreal width)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    series->setPen(pen);
    return series;
}

} // namespace

BalanceHistoryChart::BalanceHistoryChart(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    chart()->setLocalizeNumbers(true);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
}

QString BalanceHistoryChart::monthLabel(const QDate& date)
{
    QString month = QLocale(QLocale::Portuguese, QLocale::Brazil)
                        .standaloneMonthName(date.month(), QLocale::ShortFormat)
                        .toLower();
    if (month.endsWith(u'.'))
        month.chop(1);
    return month + u'/' + date.toString(QStringLiteral("yy"));
}

void BalanceHistoryChart::showHistory(const QList<balance::MonthBalance>& history,
                                      std::optional<qsizetype> marked)
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    c->setTitle(QStringLiteral("Saldos no fim de cada mês"));
    if (history.isEmpty())
        return;

    // Both sides as the comparison signs them: credit balances positive.
    // The financial line wider, so that it shows round the ledger's where they agree.
    auto* financeiro = line(QStringLiteral("Financeiro"), kFinanceiro, 5);
    auto* contabil = line(QStringLiteral("Contábil"), kContabil, 2);
    QStringList months;
    double low = 0, high = 0;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const double f = valueOf(history[i].financial), l = valueOf(history[i].ledger);
        financeiro->append(static_cast<qreal>(i), f);
        contabil->append(static_cast<qreal>(i), l);
        low = std::min({low, f, l});
        high = std::max({high, f, l});
        // A year of labels fits only short: the year on the first month and on January.
        const bool year = history.size() > 12 || i == 0 || history[i].date.month() == 1;
        months << (year ? monthLabel(history[i].date)
                        : monthLabel(history[i].date).section(u'/', 0, 0));
    }
    // Room above and below, so that the marks on the extreme points stay whole.
    const double room = std::max(1.0, (high - low) * 0.08);
    low -= room;
    high += room;
    c->addSeries(financeiro);
    c->addSeries(contabil);

    auto* x = new QBarCategoryAxis;
    x->setCategories(months);
    x->setTitleText(QStringLiteral("Mês"));
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    x->setLabelsFont(small);
    // More than a year of month labels fit only upright.
    if (history.size() > 12)
        x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Saldo (R$)"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(low, high);
    y->applyNiceNumbers();
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);

    QList<QAbstractSeries*> all{financeiro, contabil};
    if (const std::optional<qsizetype> parted = marked; parted && *parted < history.size()) {
        // The month they parted: a vertical line across the plot and both points ringed.
        const qreal at = static_cast<qreal>(*parted);
        auto* marker =
            line(QStringLiteral("Divergem desde %1").arg(monthLabel(history[*parted].date)),
                 kParting, 1.5);
        QPen pen = marker->pen();
        pen.setStyle(Qt::DashLine);
        marker->setPen(pen);
        marker->append(at, y->min());
        marker->append(at, y->max());
        auto* points = new QScatterSeries;
        points->setColor(Qt::transparent);
        points->setBorderColor(kParting);
        points->setMarkerSize(13);
        points->append(at, valueOf(history[*parted].financial));
        points->append(at, valueOf(history[*parted].ledger));
        c->addSeries(marker);
        c->addSeries(points);
        for (QLegendMarker* m : c->legend()->markers(points))
            m->setVisible(false);
        all << marker << points;
    }
    for (QAbstractSeries* s : all) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

} // namespace finctb::reconciliation
