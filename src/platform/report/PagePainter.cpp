#include "platform/report/PagePainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <array>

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

struct PagePainter::FontGlyphs
{
    explicit FontGlyphs(const Font& font) : font(qtFont(font)), raw(QRawFont::fromFont(this->font))
    {
        latin.fill({0, -1});
    }
    struct Glyph
    {
        quint32 index;
        qreal advance; // negative: not looked up yet
    };
    Glyph lookup(QChar c)
    {
        const char16_t u = c.unicode();
        Glyph* slot = nullptr;
        if (u < 256) {
            slot = &latin[u];
        } else {
            auto it = other.find(u);
            if (it == other.end())
                it = other.insert(u, {0, -1});
            slot = &*it;
        }
        if (slot->advance < 0) {
            const QList<quint32> index = raw.glyphIndexesForString(QString(c));
            slot->index = index.isEmpty() ? 0 : index.front();
            slot->advance = 0;
            if (slot->index != 0) {
                const QList<QPointF> advance = raw.advancesForGlyphIndexes({slot->index});
                slot->advance = advance.isEmpty() ? 0 : advance.front().x();
            }
        }
        return *slot;
    }

    QFont font;
    QRawFont raw;
    std::array<Glyph, 256> latin;
    QHash<char16_t, Glyph> other;
    QList<quint32> indexes; // scratch buffers reused line after line
    QList<QPointF> positions;
};

PagePainter::FontGlyphs& PagePainter::glyphs(const Font& font)
{
    auto it = fonts_.find(font);
    if (it == fonts_.end())
        it = fonts_.insert(font, std::make_shared<FontGlyphs>(font));
    return **it;
}

void PagePainter::drawLine(QPainter& painter, FontGlyphs& g, const QPointF& origin,
                           const QString& text)
{
    g.indexes.clear();
    g.positions.clear();
    qreal x = 0;
    for (QChar c : text) {
        const FontGlyphs::Glyph glyph = c.isSurrogate() ? FontGlyphs::Glyph{0, 0} : g.lookup(c);
        if (glyph.index == 0 && !c.isSpace()) {
            painter.setFont(g.font);
            painter.drawText(origin, text);
            return;
        }
        g.indexes.append(glyph.index);
        g.positions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    QGlyphRun run;
    run.setRawFont(g.raw);
    run.setGlyphIndexes(g.indexes);
    run.setPositions(g.positions);
    run.setUnderline(g.font.underline());
    painter.drawGlyphRun(origin, run);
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
            FontGlyphs& g = glyphs(text->font);
            painter.setPen(text->color);
            for (const TextLine& line : text->lines)
                if (!line.text.isEmpty())
                    drawLine(painter, g, units(line.origin), line.text);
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
