#pragma once

#include <QFont>
#include <QHashFunctions>
#include <QString>

namespace finctb::report {

// A font as a layout names it.
struct Font
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static Font arial(double pointSize)
    {
        Font f;
        f.pointSize = pointSize;
        return f;
    }
    Font withBold() const
    {
        Font f = *this;
        f.bold = true;
        return f;
    }
    Font withItalic() const
    {
        Font f = *this;
        f.italic = true;
        return f;
    }

    bool operator==(const Font&) const = default;
};

inline size_t qHash(const Font& f, size_t seed = 0)
{
    return qHashMulti(seed, f.family, f.pointSize, f.bold, f.italic, f.underline);
}

// Pages are laid out and painted in units of 1/7200 inch, so a point is 100 units and
// font pixel sizes are whole numbers; devices scale from there.
inline constexpr double kUnitsPerPoint = 100.0;
inline constexpr double kUnitsPerMm = 7200.0 / 25.4;
inline constexpr double kMmPerPoint = 25.4 / 72.0;

// The Qt font for a layout font at layout resolution. Kerning is off so that a text's
// width is the sum of its characters' advances, the same when measured and when painted.
QFont qtFont(const Font& font);

} // namespace finctb::report
