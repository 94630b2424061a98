/*
 * Turns a PDF page into a picture and measures how far two pictures differ. comparePages brings
 * both images to the first one's size, reduces each to a grid of mean darkness values through
 * inkOfSquares, and compares the grids square by square. Both grids are built with the same block,
 * columns and rows, which lets one index address the same place in each.
 */
#include "support/PageImages.h"

#include "support/PdfProbe.h"

#include <QTemporaryDir>
#include <vector>

namespace finctb::test {

QImage rasterisePdfPage(const QString& path, int page, double pixelsPerMm)
{
    QTemporaryDir dir;
    // With -singlefile pdftoppm appends just .png to this root, with no page number. The picture
    // is loaded before the temporary folder is removed on return.
    const QString root = dir.filePath(QStringLiteral("page"));
    // The -r option takes dots per inch, hence the 25.4: 4 pixels per mm become 101.6.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-r"),
             QString::number(pixelsPerMm * 25.4, 'f', 4), QStringLiteral("-gray"),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), path, root});
    return QImage(root + QStringLiteral(".png")); // null when pdftoppm failed
}

namespace {

// The mean darkness of each square of `block` pixels, row by row.
std::vector<double> inkOfSquares(const QImage& image, int block, int columns, int rows)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> ink(size_t(columns * rows), 0.0);
    std::vector<int> pixels(ink.size(), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // With block 10 and 3 columns, the pixel at x 25, y 12 falls in square 1 * 3 + 2 = 5.
            const size_t square = size_t((y / block) * columns + x / block);
            ink[square] += (255 - line[x]) / 255.0;
            ++pixels[square];
        }
    }
    // Squares at the right and bottom edges may hold fewer pixels, so each is divided by its own
    // count rather than by block * block.
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] /= qMax(1, pixels[i]);
    return ink;
}

} // namespace

PageDifference comparePages(const QImage& expected, const QImage& actual, int block)
{
    PageDifference difference;
    if (expected.isNull() || actual.isNull() || block < 1) {
        // Unusable input reports the largest possible difference, so a page that failed to render
        // can't pass as a match.
        difference.meanInk = difference.worstInk = 1;
        return difference;
    }
    const QImage scaled =
        actual.size() == expected.size()
            ? actual
            : actual.scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Rounded up so a partial square at the edge is counted: width 25 with block 10 gives 3
    // columns.
    const int columns = (expected.width() + block - 1) / block;
    const int rows = (expected.height() + block - 1) / block;
    const std::vector<double> a = inkOfSquares(expected, block, columns, rows);
    const std::vector<double> b = inkOfSquares(scaled, block, columns, rows);
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = qAbs(a[i] - b[i]);
        difference.meanInk += d;
        if (d > difference.worstInk) {
            difference.worstInk = d;
            // Turns the index back into pixels: square 5 of 3 columns with block 10 starts at (20,
            // 10).
            difference.worstAt =
                QPoint(int(i % size_t(columns)) * block, int(i / size_t(columns)) * block);
        }
    }
    difference.meanInk /= double(a.size());
    return difference;
}

QString PageDifference::toString() const
{
    return QStringLiteral("mean %1, worst %2 at (%3, %4)")
        .arg(meanInk, 0, 'f', 4)
        .arg(worstInk, 0, 'f', 4)
        .arg(worstAt.x())
        .arg(worstAt.y());
}

} // namespace finctb::test
