/*
 * Draws a page's primitives through a QPainter in layout units of 1/7200 inch, leaving the scale
 * to device pixels to the painter's transform. paint() hands Page::draw() one handler per
 * primitive type. Texts go line by line to drawLine(), which places glyphs using the indexes and
 * advances cached per font in fonts_, or falls back to drawText() for the whole line. The cache
 * outlives a call to paint(), so later pages reuse it.
 */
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

// Joins several lambdas into one visitor; the using declaration puts their call operators in one
// overload set, without which a call would be ambiguous between the bases.
template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};

} // namespace

// `raw` is built from `font`, so `font` must stay declared before it.
struct PagePainter::FontGlyphs
{
    explicit FontGlyphs(const Font& style) : font(qtFont(style)), raw(QRawFont::fromFont(font))
    {
        latin.fill({0, -1});
    }
    struct Glyph
    {
        quint32 index;
        qreal advance; // negative: not looked up yet
    };
    // Looks a character up in the font once and remembers the result, with a flat array for codes
    // below 256 and a hash for the rest. Index 0 means the font has no glyph; its advance becomes
    // 0, no longer negative, so a missing character is not searched for again.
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

// The hash holds shared pointers, so a returned reference stays good when a later insert moves the
// entries.
PagePainter::FontGlyphs& PagePainter::glyphs(const Font& font)
{
    auto it = fonts_.find(font);
    if (it == fonts_.end())
        it = fonts_.insert(font, std::make_shared<FontGlyphs>(font));
    return **it;
}

void PagePainter::drawLine(QPainter& painter, FontGlyphs& g, const QPointF& origin,
                           QStringView text)
{
    g.indexes.clear();
    g.positions.clear();
    qreal x = 0;
    for (QChar c : text) {
        // A surrogate is half a character and has no glyph of its own; index 0 sends the line to
        // the fallback.
        const FontGlyphs::Glyph glyph = c.isSurrogate() ? FontGlyphs::Glyph{0, 0} : g.lookup(c);
        // Decided before anything is painted, so a line is drawn wholly one way or the other.
        // Whitespace without a glyph does not trigger the fallback.
        if (glyph.index == 0 && !c.isSpace()) {
            painter.setFont(g.font);
            painter.drawText(origin, text.toString());
            return;
        }
        g.indexes.append(glyph.index);
        // Positions are relative to the line's origin: advances of 500 and 600 put three glyphs at
        // 0, 500 and 1100.
        g.positions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    QGlyphRun run;
    run.setRawFont(g.raw);
    run.setGlyphIndexes(g.indexes);
    run.setPositions(g.positions);
    // Underlining is not part of a raw font, so the run has to be told.
    run.setUnderline(g.font.underline());
    painter.drawGlyphRun(origin, run);
}

void PagePainter::paint(const Page& page, QPainter& painter, double pixelsPerMm)
{
    painter.save();
    // At 300 dpi, about 11.81 pixels per mm, the factor is 1/24, so an inch of 7200 units covers
    // 300 pixels.
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    auto draw = Overloaded{
        [&](const TextRun& text) {
            FontGlyphs& g = glyphs(text.font());
            painter.setPen(text.color());
            for (int i = 0; i < text.lineCount(); ++i)
                if (const QStringView line = text.lineText(i); !line.isEmpty())
                    drawLine(painter, g, units(text.lineOrigin(i)), line);
        },
        [&](const LineItem& line) {
            QPen pen(line.color, line.weight * kUnitsPerPoint);
            // Flat caps end the rule exactly at its end points; the default square cap would add
            // half the weight at each end.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(units(line.from), units(line.to));
        },
        [&](const RectItem& rect) {
            if (rect.outline.isValid()) {
                QPen pen(rect.outline, rect.outlineWeight * kUnitsPerPoint);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                // The pen of the previous primitive is still set and would otherwise outline this
                // box.
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(rect.fill.isValid() ? QBrush(rect.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(units(rect.box));
            painter.setBrush(Qt::NoBrush);
        },
        [&](const ImageItem& image) { painter.drawImage(units(image.box), image.image); },
        [&](const CheckBoxItem& box) {
            const QRectF r = units(box.box);
            QPen pen(box.color, 0.5 * kUnitsPerPoint);
            painter.setPen(pen);
            // Also keeps drawPath() below from filling the area enclosed by the tick.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (box.checked) {
                QPainterPath tick;
                tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
                tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
                tick.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22);
                // The tick thickens with the box but never goes below 0.8 point: a box 1000 units
                // wide gets 120 units, one 500 wide gets 80 rather than 60.
                QPen tickPen(box.color, std::max(0.8 * kUnitsPerPoint, r.width() * 0.12));
                tickPen.setCapStyle(Qt::RoundCap);
                tickPen.setJoinStyle(Qt::RoundJoin);
                painter.setPen(tickPen);
                painter.drawPath(tick);
            }
        },
    };
    page.draw(draw);
    // Gives the caller back its transform, hints, pen, brush and font.
    painter.restore();
}

} // namespace finctb::report
