/*
 * Lists how much each cause contributes to a row's four differences, with the differences
 * themselves as the closing line. showCauses empties the table and fills it again on each call,
 * then fixes the widget's height to the lines it ended up with, so the table can be reused for one
 * row after another.
 */
#include "reconciliation/CauseSummaryTable.h"

#include "platform/report/DisplayFormat.h"

#include <QHeaderView>

namespace finctb::reconciliation {

namespace {

QString amountText(const core::Decimal& value)
{
    return report::formatNumber(QStringLiteral("#,0.00"), value,
                                report::FormatSettings::brazilian());
}

} // namespace

CauseSummaryTable::CauseSummaryTable(QWidget* parent) : QTableWidget(0, 5, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Causa"), QStringLiteral("Inicio"),
                               QStringLiteral("Débito"), QStringLiteral("Crédito"),
                               QStringLiteral("Final")});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    // The caption takes whatever width the four fixed amount columns leave.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        setColumnWidth(c, 88);
}

void CauseSummaryTable::showCauses(const balance::RowCauses& causes)
{
    setRowCount(0);
    // The order of texts must follow the header labels set in the constructor. setItem gives each
    // item to the table, which deletes it when the rows are cleared.
    const auto addLine = [this](const QString& caption, const balance::Differences& d, bool bold) {
        const int r = rowCount();
        insertRow(r);
        const QStringList texts{caption, amountText(d.opening), amountText(d.debits),
                                amountText(d.credits), amountText(d.closing)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 0)
                item->setToolTip(texts[c]); // whole, should the column be too narrow
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            QFont f = item->font();
            f.setBold(bold);
            item->setFont(f);
            setItem(r, c, item);
        }
    };
    for (const balance::CausePart& part : causes.parts) {
        // A date changed inside the period moves no figure: its documents say so, a line of
        // zeros here would only be noise.
        if (part.amounts.isZero())
            continue;
        const QString note = balance::causePartNote(part);
        addLine(note.isEmpty()
                    ? balance::causeText(part.cause)
                    : QStringLiteral("%1 (%2)").arg(balance::causeText(part.cause), note),
                part.amounts, false);
    }
    // Added even when no part was listed, so the table has at least this line.
    addLine(QStringLiteral("Diferença"), causes.row.difference, true);
    // The header's size hint serves because its real height may not be settled before the first
    // layout. A header of 25, a frame of 1 and four rows of 30 give 25 + 2 + 120 = 147.
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r)
        height += rowHeight(r);
    setFixedHeight(height);
}

} // namespace finctb::reconciliation
