#pragma once

#include "platform/report/Page.h"

#include <QHash>
#include <memory>

class QPainter;

namespace finctb::report {

// Paints generated pages on any QPainter: the viewer's images, the printer and PDF files
// all go through paint(). Texts are drawn as glyph runs of the font's own glyphs, one
// per character as the layout measured them, which spares shaping every cell again; a
// character the font lacks sends its line through ordinary text drawing (font fallback).
// Keeps the fonts it made, so reuse one painter per job.
class PagePainter
{
public:
    // Paints `page` with the paper's top-left corner at the painter's origin, at
    // `pixelsPerMm` device pixels to the millimetre.
    void paint(const Page& page, QPainter& painter, double pixelsPerMm);

private:
    struct FontGlyphs;
    FontGlyphs& glyphs(const Font& font);
    void drawLine(QPainter& painter, FontGlyphs& glyphs, const QPointF& origin, QStringView text);
    QHash<Font, std::shared_ptr<FontGlyphs>> fonts_;
};

} // namespace finctb::report
