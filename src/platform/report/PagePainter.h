#pragma once

#include "platform/report/Page.h"

#include <QHash>

class QPainter;

namespace finctb::report {

// Paints generated pages on any QPainter: the viewer's images, the printer and PDF files
// all go through paint(). Keeps the Qt fonts it made, so reuse one painter per job.
class PagePainter
{
public:
    // Paints `page` with the paper's top-left corner at the painter's origin, at
    // `pixelsPerMm` device pixels to the millimetre.
    void paint(const Page& page, QPainter& painter, double pixelsPerMm);

private:
    const QFont& font(const Font& font);
    QHash<Font, QFont> fonts_;
};

} // namespace finctb::report
