#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

namespace finctb::test {

// Page `page` (from 1) of a PDF file as pdftoppm draws it, in grey levels, at
// `pixelsPerMm`; a null image when it cannot.
QImage rasterisePdfPage(const QString& path, int page, double pixelsPerMm);

// How far two pictures of one page are apart, as ink: each is cut into squares of
// `block` pixels (the second scaled to the first's size first), and a square's ink is its
// mean darkness, 0 (white) to 1 (black). Glyphs drawn by two rasterisers differ at their
// edges, which a square averages out; a text or a band one of them lacks does not.
struct PageDifference
{
    double meanInk = 0;  // mean of the squares' differences over the page
    double worstInk = 0; // the largest difference of one square
    QPoint worstAt;      // that square's top-left pixel in the first image
    QString toString() const;
};
PageDifference comparePages(const QImage& expected, const QImage& actual, int block);

} // namespace finctb::test
