/*
 * Measures text and breaks it into positioned lines for a box given in millimetres. Fonts are set
 * up so that one pixel is one internal unit; widths are added up in those units and converted to
 * millimetres on the way out. Character widths are cached per font, so repeated measuring is
 * mostly lookups. layout() first cuts the text into spans, by wrapping or by shortening, and then
 * places them from the top of the box.
 */
#include "platform/report/TextMetrics.h"

#include <cmath>

namespace finctb::report {

QFont qtFont(const Font& font)
{
    QFont f(font.family);
    f.setPixelSize(int(std::lround(font.pointSize * kUnitsPerPoint)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Without kerning a text is as wide as the sum of its characters, which widthUnits() and the
    // line breaking depend on.
    f.setKerning(false);
    // Hinting would round widths to suit one pixel size, and they would no longer scale evenly to
    // other resolutions.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Holds the measured widths of one font: an array for the first 256 codes, where -1 means not
// measured yet, and a hash for the rest.
struct TextMetrics::Entry
{
    explicit Entry(const Font& font) : metrics(qtFont(font)) { latin.fill(-1); }
    QFontMetricsF metrics;
    std::array<double, 256> latin;
    QHash<char16_t, double> other;
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

// Entries are held through shared pointers, so the returned reference stays good when the cache
// grows.
TextMetrics::Entry& TextMetrics::entry(const Font& font)
{
    auto it = cache_.find(font);
    if (it == cache_.end())
        it = cache_.insert(font, std::make_shared<Entry>(font));
    return **it;
}

// The range must lie within `text`. Characters are measured one at a time and remembered.
double TextMetrics::widthUnits(const QString& text, qsizetype from, qsizetype count, Entry& e)
{
    double total = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Half of a surrogate pair has no width of its own, so the sum is dropped and Qt measures
        // the whole range in one go.
        if (c.isSurrogate())
            return e.metrics.horizontalAdvance(text.mid(from, count));
        if (u < 256) {
            if (e.latin[u] < 0)
                e.latin[u] = e.metrics.horizontalAdvance(c);
            total += e.latin[u];
        } else {
            auto it = e.other.constFind(u);
            if (it == e.other.constEnd())
                it = e.other.insert(u, e.metrics.horizontalAdvance(c));
            total += *it;
        }
    }
    return total;
}

double TextMetrics::width(const QString& text, const Font& font)
{
    return widthUnits(text, 0, text.size(), entry(font)) / kUnitsPerMm;
}

double TextMetrics::ascent(const Font& font)
{
    return entry(font).metrics.ascent() / kUnitsPerMm;
}

double TextMetrics::lineSpacing(const Font& font)
{
    return entry(font).metrics.lineSpacing() / kUnitsPerMm;
}

std::vector<TextLine> TextMetrics::layout(const QString& text, const Font& font, const QRectF& box,
                                          Align align, bool wordWrap, bool stretch)
{
    Entry& e = entry(font);
    const double maxWidth = box.width() * kUnitsPerMm + 0.5; // half a unit of slack
    struct Span
    {
        qsizetype from, count;
        double width;
        bool elided = false; // cut short: an ellipsis follows
    };
    std::vector<Span> spans;

    // Returns how many characters from `from` fit into the box and sets `width` to their total.
    auto fitCount = [&](qsizetype from, qsizetype count, double& width) {
        width = 0;
        qsizetype n = 0;
        while (n < count) {
            const double w = widthUnits(text, from + n, 1, e);
            if (width + w > maxWidth)
                break;
            width += w;
            ++n;
        }
        return n;
    };

    qsizetype paragraphStart = 0;
    // The comparison includes the end of the text, so an empty text still gives one empty line,
    // and a wrapped text ending in a line break gives an empty last line.
    while (paragraphStart <= text.size()) {
        qsizetype paragraphEnd = text.indexOf(u'\n', paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = text.size();
        qsizetype visibleEnd = paragraphEnd;
        // Drops the carriage return of a Windows line ending.
        if (visibleEnd > paragraphStart && text.at(visibleEnd - 1) == u'\r')
            --visibleEnd;
        if (!wordWrap && align != Align::Left) {
            // Right-aligned and centred texts (amounts, codes) overflow rather than lose
            // digits.
            const qsizetype n = visibleEnd - paragraphStart;
            spans.push_back({paragraphStart, n, widthUnits(text, paragraphStart, n, e)});
        } else if (!wordWrap) {
            const qsizetype length = visibleEnd - paragraphStart;
            double width;
            qsizetype n = fitCount(paragraphStart, length, width);
            if (n < length) {
                // A name cut short says so, and is cut between words when that keeps most
                // of the room filled.
                static const QString ellipsis(QChar(0x2026));
                const double mark = widthUnits(ellipsis, 0, 1, e);
                // Gives up characters until the ellipsis fits as well. In a very narrow box
                // nothing but the ellipsis remains.
                while (n > 0 && width + mark > maxWidth)
                    width -= widthUnits(text, paragraphStart + --n, 1, e);
                qsizetype cut = n;
                while (cut > 0 && !text.at(paragraphStart + cut - 1).isSpace())
                    --cut;
                // With 12 characters fitting, a word boundary is used only if it keeps at least 9;
                // otherwise the word itself is cut.
                if (cut > n * 2 / 3)
                    n = cut;
                while (n > 0 && text.at(paragraphStart + n - 1).isSpace())
                    --n;
                spans.push_back(
                    {paragraphStart, n, widthUnits(text, paragraphStart, n, e) + mark, true});
            } else {
                spans.push_back({paragraphStart, n, width});
            }
        } else {
            qsizetype start = paragraphStart;
            while (true) {
                const double full = widthUnits(text, start, visibleEnd - start, e);
                if (full <= maxWidth) {
                    spans.push_back({start, visibleEnd - start, full});
                    break;
                }
                // Break after the last space that leaves the line within the width, or
                // inside a word longer than the line.
                qsizetype lastBreak = -1;
                double width = 0;
                qsizetype i = start;
                for (; i < visibleEnd; ++i) {
                    const double w = widthUnits(text, i, 1, e);
                    // A space may pass the right edge without ending the line, since trailing
                    // spaces are trimmed below.
                    if (width + w > maxWidth && !text.at(i).isSpace())
                        break;
                    width += w;
                    if (text.at(i).isSpace())
                        lastBreak = i;
                }
                // Takes at least one character even if the box is narrower than that, so the loop
                // moves forward.
                qsizetype lineEnd = lastBreak > start ? lastBreak : std::max(i, start + 1);
                qsizetype trimmed = lineEnd;
                while (trimmed > start && text.at(trimmed - 1).isSpace())
                    --trimmed;
                spans.push_back(
                    {start, trimmed - start, widthUnits(text, start, trimmed - start, e)});
                start = lineEnd;
                // Spaces at the break don't indent the next line, and if only spaces were left no
                // further line is made.
                while (start < visibleEnd && text.at(start).isSpace())
                    ++start;
                if (start >= visibleEnd)
                    break;
            }
        }
        if (!wordWrap)
            break; // a single-line text shows its first line only
        paragraphStart = paragraphEnd + 1;
    }

    const double ascentMm = e.metrics.ascent() / kUnitsPerMm;
    const double spacingMm = e.metrics.lineSpacing() / kUnitsPerMm;
    const double heightMm = e.metrics.height() / kUnitsPerMm;
    std::vector<TextLine> lines;
    lines.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const double top = box.top() + double(i) * spacingMm;
        // The first line is kept even if the box is too low for it. With a line height and spacing
        // of 5 mm, a 12 mm box shows two lines, as a third would end at 15; `stretch` keeps them
        // all.
        if (i > 0 && !stretch && top + heightMm > box.bottom() + 1e-6)
            break;
        const double w = spans[i].width / kUnitsPerMm;
        double x = box.left();
        // A text wider than the box gets a start left of it: 40 mm in a 30 mm box begins 10 mm
        // before the left edge.
        if (align == Align::Right)
            x = box.right() - w;
        else if (align == Align::Center)
            x = box.left() + (box.width() - w) / 2;
        QString line = text.mid(spans[i].from, spans[i].count);
        if (spans[i].elided)
            line += QChar(0x2026);
        // The point handed out is the start of the baseline, hence the ascent added to the top of
        // the line.
        lines.push_back({line, QPointF(x, top + ascentMm)});
    }
    return lines;
}

} // namespace finctb::report
