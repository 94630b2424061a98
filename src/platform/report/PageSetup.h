#pragma once

#include <QSizeF>

namespace finctb::report {

enum class Orientation
{
    Portrait,
    Landscape
};

struct Margins
{
    double left = 6.35;
    double top = 6.35;
    double right = 6.35;
    double bottom = 6.35;
};

// Paper, orientation and margins in millimetres. The paper size is given upright.
struct PageSetup
{
    QSizeF paper{210, 297};
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    QSizeF pageSize() const
    {
        return orientation == Orientation::Landscape ? paper.transposed() : paper;
    }
    double printableWidth() const { return pageSize().width() - margins.left - margins.right; }
    double printableHeight() const { return pageSize().height() - margins.top - margins.bottom; }
};

} // namespace finctb::report
