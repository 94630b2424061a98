/*
 * Turns a finished Document into a PDF file or a page image. Both PDF entry points end in the
 * overload taking a ReplacingFile, which tries StandardPdf first and otherwise paints the pages
 * through QPdfWriter into memory. PagePainter draws for the writer and for renderPage() alike, in
 * millimetres scaled by pixelsPerMm, so paper and screen share one layout. The output is committed
 * last, after the whole PDF has been built; an exception before that skips the commit.
 */
#include "platform/report/Devices.h"

#include "platform/core/ReplacingFile.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"
#include "platform/report/StandardPdf.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace finctb::report {

QPageLayout pageLayoutOf(const PageSetup& setup)
{
    const QPageSize size(setup.paper, QPageSize::Millimeter);
    return QPageLayout(size,
                       setup.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

void writePdf(const Document& document, const QString& path, const QString& title)
{
    core::ReplacingFile output(path);
    writePdf(document, output, title);
}

void writePdf(const Document& document, core::ReplacingFile& output, const QString& fallbackTitle)
{
    const QString title = document.info.title.isEmpty() ? fallbackTitle : document.info.title;
    if (StandardPdf::canWrite(document)) {
        output.write(StandardPdf::build(document, title));
        output.commit();
        return;
    }
    // QPdfWriter does not report failed writes: it writes to memory, the file is written
    // by the checked writer.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and the writer before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("finctb"));
        writer.setResolution(1200);
        writer.setPageLayout(pageLayoutOf(document.pageSetup));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo PDF \"%1\".")
                                  .arg(output.targetPath()));
        PagePainter pages;
        // At 1200 dots per inch this is about 47.24 pixels to the millimetre, so a 210 mm width
        // spans about 9921 pixels.
        const double pixelsPerMm = writer.resolution() / 25.4;
        for (size_t i = 0; i < document.pages.size(); ++i) {
            // The writer starts on its first page, so three pages need two calls.
            if (i > 0)
                writer.newPage();
            pages.paint(document.pages[i], painter, pixelsPerMm);
        }
        if (!painter.end())
            throw ReportError(QStringLiteral("Não foi possível concluir o arquivo PDF \"%1\".")
                                  .arg(output.targetPath()));
    }
    output.write(buffer.data());
    output.commit();
}

QImage renderPage(const Document& document, int index, double pixelsPerMm)
{
    // The index counts from 0 but the message from 1: index 4 is reported as page 5.
    if (index < 0 || index >= document.pageCount())
        throw ReportError(QStringLiteral("O relatório não tem a página %1.").arg(index + 1));
    const QSizeF paper = document.pageSetup.pageSize();
    // Rounding up keeps the last partial pixel of the paper: 210 mm at 3.78 pixels per mm is
    // 793.8, giving 794.
    QImage image(int(std::ceil(paper.width() * pixelsPerMm)),
                 int(std::ceil(paper.height() * pixelsPerMm)), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the paper must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter().paint(document.pages[size_t(index)], painter, pixelsPerMm);
    return image;
}

} // namespace finctb::report
