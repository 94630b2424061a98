/*
 * Draws a header whose height splits into a band row and a caption row, both as tall as rowHeight.
 * paintSection fills the lower part of each section with the model's caption and the sort arrow;
 * paintEvent then covers the upper part with the band cells, placed by bandSpan. The mouse
 * handlers swallow what happens in the upper part, so the sorting and resizing of QHeaderView
 * react to the lower one. Painting, size and hit test all take the split from bandRowHeight, so
 * they have to change together.
 */
#include "platform/grid/BandedHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace finctb::grid {

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(false);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(12);
}

QColor BandedHeader::defaultColor()
{
    return QColor(236, 233, 216);
}

QColor BandedHeader::lineColor()
{
    return QColor(160, 160, 160);
}

// The entries of sections are matched to the header's logical sections by index, and each names
// its band by index into bands. Caption texts are not passed here: paintSection asks the model for
// them.
void BandedHeader::setBands(const QVector<Band>& bands, const QVector<Section>& sections)
{
    bands_ = bands;
    sections_ = sections;
    updateGeometry();
    emit geometriesChanged(); // the view makes room for the band row
    viewport()->update();
}

int BandedHeader::rowHeight() const
{
    return fontMetrics().height() + 8;
}

// Zero without bands, which folds the header into one row. With a font 16 pixels high a row takes
// 24, so sizeHint asks for 48 with bands and 24 without.
int BandedHeader::bandRowHeight() const
{
    return bands_.isEmpty() ? 0 : rowHeight();
}

QSize BandedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(bandRowHeight() + rowHeight());
    return size;
}

// Spans from the leftmost to the rightmost visible section of the band, in viewport coordinates,
// so x turns negative once the band is partly scrolled out. Sections at -30 (80 wide) and 50 (60
// wide) give x -30 and width 140.
QPair<int, int> BandedHeader::bandSpan(int band) const
{
    int left = 0;
    int right = 0;
    bool found = false;
    // Both limits count: the section list and the model's columns are set separately and may
    // differ in length.
    for (int section = 0; section < sections_.size() && section < count(); ++section) {
        if (sections_[section].band != band || isSectionHidden(section))
            continue;
        const int x = sectionViewportPosition(section);
        const int end = x + sectionSize(section);
        left = found ? std::min(left, x) : x;
        right = found ? std::max(right, end) : end;
        found = true;
    }
    return {left, found ? right - left : 0};
}

void BandedHeader::paintCell(QPainter& painter, const QRect& rect, const QColor& color,
                             const QString& text, Qt::Alignment alignment, int rightMargin) const
{
    painter.fillRect(rect, color.isValid() ? color : defaultColor());
    painter.setPen(lineColor());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    const QRect textRect = rect.adjusted(4, 0, -4 - rightMargin, -1);
    painter.setPen(Qt::black);
    painter.drawText(textRect, int(alignment),
                     fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // rect covers the full header height, so the band row is cut off its top.
    const QRect lower = rect.adjusted(0, bandRowHeight(), 0, 0);
    const Section section = sections_.value(logicalIndex);
    const QString caption =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString()
                : QString();
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    // The arrow reaches from 13 to 5 pixels left of the cell's right edge; with 12 extra the text
    // stops 16 pixels before that edge and cannot run into it.
    const int arrowRoom = sorted ? 12 : 0;
    painter->save();
    paintCell(*painter, lower, section.color, caption, section.alignment, arrowRoom);
    if (sorted) {
        // A small flat triangle: up for ascending, down for descending.
        const int cx = lower.right() - 9;
        const int cy = lower.center().y();
        QPolygon arrow;
        if (sortIndicatorOrder() == Qt::AscendingOrder)
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 2);
        else
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(64, 64, 64));
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

void BandedHeader::paintEvent(QPaintEvent* event)
{
    // The base class calls paintSection with a painter of its own on the viewport, so the painter
    // below may start only after it has returned.
    QHeaderView::paintEvent(event);
    const int height = bandRowHeight();
    QPainter painter(viewport());
    // Past the last section the header stays flat, without the style's empty section.
    int end = 0;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            end = std::max(end, sectionViewportPosition(section) + sectionSize(section));
    painter.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()),
                     defaultColor());
    if (height == 0)
        return;
    // Band captions are centred on the whole band, even the part scrolled out of sight, so
    // that what the viewport scrolls by blitting stays right.
    painter.fillRect(QRect(0, 0, viewport()->width(), height), defaultColor());
    for (int band = 0; band < bands_.size(); ++band) {
        const auto [x, width] = bandSpan(band);
        if (width > 0)
            paintCell(painter, QRect(x, 0, width, height), bands_[band].color, bands_[band].caption,
                      Qt::AlignCenter);
    }
    // Sections whose band index is -1 or past the list still get an empty cell, so the upper row
    // has no gaps in its grid lines.
    for (int section = 0; section < sections_.size() && section < count(); ++section) {
        if (sections_[section].band >= 0 && sections_[section].band < bands_.size())
            continue;
        paintCell(painter, QRect(sectionViewportPosition(section), 0, sectionSize(section), height),
                  QColor(), QString(), Qt::AlignCenter);
    }
}

bool BandedHeader::inBandRow(const QMouseEvent* event) const
{
    return event->position().y() < bandRowHeight();
}

// The row of the press is remembered, because the moves and the release that follow may happen
// outside it.
void BandedHeader::mousePressEvent(QMouseEvent* event)
{
    pressedInBandRow_ = inBandRow(event);
    if (pressedInBandRow_)
        return event->accept();
    QHeaderView::mousePressEvent(event);
}

void BandedHeader::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering over the band row drops the resize cursor left by the lower row. A drag begun in
    // the lower row still goes to the base class when it strays up here, so a resize is not cut
    // short.
    if (pressedInBandRow_ || (event->buttons() == Qt::NoButton && inBandRow(event))) {
        unsetCursor();
        return event->accept();
    }
    QHeaderView::mouseMoveEvent(event);
}

void BandedHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Decided by where the press began, not by where the button comes up, so the base class gets
    // no release for a press it did not see.
    if (pressedInBandRow_) {
        pressedInBandRow_ = false;
        return event->accept();
    }
    QHeaderView::mouseReleaseEvent(event);
}

void BandedHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (inBandRow(event))
        return event->accept();
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace finctb::grid
