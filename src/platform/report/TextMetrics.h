#pragma once

#include "platform/report/Font.h"
#include "platform/report/Page.h"

#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <memory>

namespace finctb::report {

// Measures and places text at layout resolution, caching each font's character advances
// so that laying out thousands of cells costs little.
class TextMetrics
{
public:
    TextMetrics();
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    double width(const QString& text, const Font& font); // millimetres
    double ascent(const Font& font);                     // millimetres
    double lineSpacing(const Font& font);                // millimetres

    // Lines of `text` placed in `box`: one line (cut to the box width when left-aligned,
    // running over the box's left or both edges otherwise), or words wrapped
    // at the box width (and at line breaks). Lines below the box are dropped unless
    // `stretch`; the first line is always kept.
    std::vector<TextLine> layout(const QString& text, const Font& font, const QRectF& box,
                                 Align align, bool wordWrap, bool stretch);

private:
    struct Entry;
    Entry& entry(const Font& font);
    double widthUnits(const QString& text, qsizetype from, qsizetype count, Entry& e);
    QHash<Font, std::shared_ptr<Entry>> cache_;
};

} // namespace finctb::report
