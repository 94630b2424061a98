#include "platform/report/PagePainter.h"

#include <QPainter>
#include <QPainterPath>

namespace finctb::report {

namespace {

QPointF units(const QPointF& mm)
{
    return mm * kUnitsPerMm;
}

QRectF units(const QRectF& mm)
{
    return QRectF(mm.topLeft() * kUnitsPerMm, mm.size() * kUnitsPerMm);
}

} // namespace

const QFont& PagePainter::font(const Font& font)
{
    auto it = fonts_.find(font);
    if (it == fonts_.end())
        it = fonts_.insert(font, qtFont(font));
    return *it;
}

void PagePainter::paint(const Page& page, QPainter& painter, double pixelsPerMm)
{
    painter.save();
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Primitive& p : page.items) {
        if (const auto* text = std::get_if<TextItem>(&p)) {
            painter.setFont(font(text->font));
            painter.setPen(text->color);
            for (const TextLine& line : text->lines)
                if (!line.text.isEmpty())
                    painter.drawText(units(line.origin), line.text);
        } else if (const auto* line = std::get_if<LineItem>(&p)) {
            QPen pen(line->color, line->weight * kUnitsPerPoint);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(units(line->from), units(line->to));
        } else if (const auto* rect = std::get_if<RectItem>(&p)) {
            if (rect->outline.isValid()) {
                QPen pen(rect->outline, rect->outlineWeight * kUnitsPerPoint);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(rect->fill.isValid() ? QBrush(rect->fill) : QBrush(Qt::NoBrush));
            painter.drawRect(units(rect->box));
            painter.setBrush(Qt::NoBrush);
        } else if (const auto* image = std::get_if<ImageItem>(&p)) {
            painter.drawImage(units(image->box), image->image);
        } else if (const auto* box = std::get_if<CheckBoxItem>(&p)) {
            const QRectF r = units(box->box);
            QPen pen(box->color, 0.5 * kUnitsPerPoint);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (box->checked) {
                QPainterPath tick;
                tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
                tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
                tick.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22);
                QPen tickPen(box->color, std::max(0.8 * kUnitsPerPoint, r.width() * 0.12));
                tickPen.setCapStyle(Qt::RoundCap);
                tickPen.setJoinStyle(Qt::RoundJoin);
                painter.setPen(tickPen);
                painter.drawPath(tick);
            }
        }
    }
    painter.restore();
}

} // namespace finctb::report
