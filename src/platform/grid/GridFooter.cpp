/*
 * Paints the summary line of a grid, with any subtotal lines above it, under the columns of a
 * table view. The setters only store what to show and request an update; column positions and
 * widths are read afresh from the view's horizontal header at each paint. paintEvent stacks the
 * lines from top to bottom and leaves the cells of each to paintLine.
 */
#include "platform/grid/GridFooter.h"

#include "platform/grid/BandedHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace finctb::grid {

GridFooter::GridFooter(QTableView* view, QWidget* parent) : QWidget(parent), view_(view)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridFooter::setTexts(const QStringList& texts)
{
    texts_ = texts;
    update();
}

void GridFooter::setFrozenColumns(int count)
{
    frozen_ = count;
    update();
}

void GridFooter::setSubtotals(const QList<QStringList>& lines, int captionColumn)
{
    subtotals_ = lines;
    captionColumn_ = captionColumn;
    // The number of lines sets the height, so the layout has to ask sizeHint again; a repaint
    // alone would keep the old height.
    updateGeometry();
    update();
}

QSize GridFooter::sizeHint() const
{
    // One line more than the subtotals, for the totals: a font height of 15 and two subtotals give
    // 3 * 25 = 75. The padding of 10 must match lineHeight in paintEvent and paintLine.
    return {100, int(subtotals_.size() + 1) * (fontMetrics().height() + 10)};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BandedHeader::defaultColor());
    painter.setPen(BandedHeader::lineColor());
    painter.drawLine(rect().topLeft(), rect().topRight());

    // Cells sit under the view's columns: x of the viewport in footer coordinates.
    const QWidget* viewport = view_->viewport();
    const int origin =
        viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    const int lineHeight = fontMetrics().height() + 10;
    int top = 0;
    for (const QStringList& line : std::as_const(subtotals_)) {
        paintLine(painter, line, top, origin);
        top += lineHeight;
    }
    paintLine(painter, texts_, top, origin);
}

void GridFooter::paintLine(QPainter& painter, const QStringList& texts, int top, int origin)
{
    const QWidget* viewport = view_->viewport();
    const int lineHeight = fontMetrics().height() + 10;
    const QHeaderView* header = view_->horizontalHeader();
    // The frozen columns stay at the left; the others scroll beside them.
    int frozenWidth = 0;
    for (int column = 0; column < frozen_ && column < header->count(); ++column)
        frozenWidth += header->sectionSize(column);
    for (int column = 0; column < texts.size() && column < header->count(); ++column) {
        if (texts[column].isEmpty() || header->isSectionHidden(column))
            continue;
        const bool frozen = column < frozen_;
        // sectionViewportPosition takes off the horizontal scroll and sectionPosition does not:
        // scrolled by 120, a column at 300 is drawn at 180, while a frozen one stays put.
        const int x =
            frozen ? header->sectionPosition(column) : header->sectionViewportPosition(column);
        // Each cell replaces the clip of the one before; without it a column scrolled to the left
        // would paint over the frozen cells.
        painter.setClipRect(
            frozen ? QRect(origin, 0, frozenWidth, height())
                   : QRect(origin + frozenWidth, 0, viewport->width() - frozenWidth, height()));
        const QRect cell(origin + x + 1, top + 3, header->sectionSize(column) - 3, lineHeight - 6);
        if (cell.right() < origin || cell.left() > origin + viewport->width())
            continue;
        // A flat sunken box, as the footer cells of the grid suite look.
        painter.fillRect(cell, Qt::white);
        painter.setPen(BandedHeader::lineColor());
        painter.drawLine(cell.topLeft(), cell.topRight());
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(Qt::black);
        const QRect textRect = cell.adjusted(2, 0, -2, 0);
        // Holds for the totals line as well as the subtotals; -1 matches no column.
        const bool caption = column == captionColumn_;
        painter.drawText(
            textRect, int((caption ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter),
            fontMetrics().elidedText(texts[column], caption ? Qt::ElideRight : Qt::ElideLeft,
                                     textRect.width()));
    }
}

} // namespace finctb::grid
