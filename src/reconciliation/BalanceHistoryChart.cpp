/*
 * Draws two lines of month-end balances and tells the exact amounts of the point under the
 * pointer. showHistory does the whole build: it clears the chart, keeps a copy of the history,
 * plots both sides, rounds the balance range through tickStep and adds the optional mark. A
 * point's x value is its index in history_, which is how hover and pointText get from a place on
 * the plot back to a month. fitMonthLabels runs after a build and after each resize, as both
 * change the room per label.
 */
#include "reconciliation/BalanceHistoryChart.h"

#include "platform/report/DisplayFormat.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace finctb::reconciliation {

namespace {

const QColor kFinanceiro(0, 140, 60);
const QColor kContabil(30, 100, 200);
const QColor kParting(200, 30, 30);

// The double only places points on the plot; the tooltip's amounts are formatted from the Decimal
// itself, so rounding here does not reach them.
double valueOf(const core::Decimal& d)
{
    return d.toString().toDouble();
}

// The series comes back without a parent: addSeries hands it to the chart, whose removeAllSeries
// deletes it at the next showHistory.
QLineSeries* line(const QString& name, const QColor& colour, qreal width,
                  Qt::PenStyle style = Qt::SolidLine)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(style);
    series->setPen(pen);
    return series;
}

QString money(const core::Decimal& value)
{
    return report::formatNumber(QStringLiteral("#,0.00"), value,
                                report::FormatSettings::brazilian());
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

double BalanceHistoryChart::tickStep(double& low, double& high)
{
    // Four to six ticks over the range.
    const double span = std::max(high - low, 1.0);
    // A span of at least 1 keeps raw at 0.2 or more, so the logarithm is defined. For 0 to 1230,
    // raw is 246 and power 100; of 100, 200 and 500 the first not below raw is 500, and high moves
    // out to 1500.
    const double raw = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 5;
    for (double factor : {1.0, 2.0, 5.0})
        if (power * factor >= raw) {
            step = power * factor;
            break;
        }
    // The axis labels carry no decimals, so a finer step would print the same number twice.
    step = std::max(step, 1.0);
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    if (high - low < step) // a flat line: one step either side
        high = low + step;
    return step;
}

// An index outside the history gives an empty text, which hover takes as nothing to show.
QString BalanceHistoryChart::pointText(qsizetype month) const
{
    if (month < 0 || month >= history_.size())
        return {};
    const balance::MonthBalance& m = history_[month];
    return QString::fromUtf8("%1\nFinanceiro %2\nContábil %3\nDiferença %4")
        .arg(monthLabel(m.date), money(m.financial), money(m.ledger),
             money(m.financial - m.ledger));
}

void BalanceHistoryChart::hover(const QPointF& point, bool state)
{
    const QString text = state ? pointText(qRound(point.x())) : QString();
    setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, this);
}

QString BalanceHistoryChart::monthLabel(const QDate& date)
{
    QString month = QLocale(QLocale::Portuguese, QLocale::Brazil)
                        .standaloneMonthName(date.month(), QLocale::ShortFormat)
                        .toLower();
    // Locale data may abbreviate with a full stop; left in, the label would read "mar./25".
    if (month.endsWith(u'.'))
        month.chop(1);
    return month + u'/' + date.toString(QStringLiteral("yy"));
}

void BalanceHistoryChart::showHistory(const QList<balance::MonthBalance>& history,
                                      std::optional<qsizetype> marked)
{
    QChart* c = chart();
    c->removeAllSeries();
    // A removed axis is the caller's again: a history shown anew must free the old ones.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->setTitle(QStringLiteral("Saldos no fim de cada mês"));
    // Copied before the return below, so an empty history also drops the old months and pointText
    // has none to read.
    history_ = history;
    setToolTip(QString());
    if (history.isEmpty())
        return;

    // Both sides as the comparison signs them: credit balances positive. Where they agree
    // the ledger's dashed line and its points lie on the wider financial one, both seen.
    auto* financeiro = line(QStringLiteral("Financeiro"), kFinanceiro, 5);
    auto* contabil = line(QStringLiteral("Contábil"), kContabil, 2, Qt::DashLine);
    financeiro->setPointsVisible(true);
    financeiro->setMarkerSize(9);
    contabil->setPointsVisible(true);
    contabil->setMarkerSize(5);
    for (QLineSeries* series : {financeiro, contabil})
        connect(series, &QLineSeries::hovered, this,
                [this](const QPointF& point, bool state) { hover(point, state); });
    QStringList months;
    // Starting both at 0 keeps zero on the axis even when all balances lie on one side of it.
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
    const double room = (high - low) * 0.08;
    low -= room;
    high += room;
    // tickStep changes low and high as well, so the axis range must be set after this call.
    // Balances from 0 to 1000 go in as -80 to 1080 and come out as -500 to 1500 with a step of
    // 500.
    const double step = tickStep(low, high);
    c->addSeries(financeiro);
    c->addSeries(contabil);

    auto* x = new QBarCategoryAxis;
    x->setCategories(months);
    x->setTitleText(QStringLiteral("Mês"));
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    x->setLabelsFont(small);

    auto* y = new QValueAxis;
    y->setTitleText(QString::fromUtf8("Crédito positivo (R$)"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setRange(low, high);
    // Ticks at whole steps from zero: never two that read the same.
    y->setTickType(QValueAxis::TicksDynamic);
    // low and high are multiples of step, so ticks counted from 0 land on both ends of the axis.
    y->setTickAnchor(0);
    y->setTickInterval(step);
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
        // y already has its final range here, so the line runs the full height of the plot.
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
        // Legend markers exist only once the series is in the chart, hence after addSeries. The
        // rings need no entry: the line's own names the month.
        for (QLegendMarker* m : c->legend()->markers(points))
            m->setVisible(false);
        all << marker << points;
    }
    // attachAxis works only on a series already in the chart. Sharing both axes keeps the mark on
    // the scale of the balances.
    for (QAbstractSeries* s : all) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    fitMonthLabels();
}

void BalanceHistoryChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitMonthLabels();
}

void BalanceHistoryChart::fitMonthLabels()
{
    // A resize can come before the first history or after an empty one, when there is no month
    // axis.
    auto* x = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    if (!x || x->count() == 0)
        return;
    const QFontMetrics metrics(x->labelsFont());
    int widest = 0;
    for (const QString& month : x->categories())
        widest = std::max(widest, metrics.horizontalAdvance(month));
    // The plot takes most of the chart's width; each month has its share of it.
    const double share = chart()->plotArea().width() > 0 ? chart()->plotArea().width() / x->count()
                                                         : width() * 0.8 / x->count();
    // Six pixels keep neighbours apart. On a 600 pixel plot 12 months get 50 each, so a 40 pixel
    // label lies flat; 24 months get 25 and it is turned upright.
    x->setLabelsAngle(widest + 6 > share ? -90 : 0);
}

} // namespace finctb::reconciliation
