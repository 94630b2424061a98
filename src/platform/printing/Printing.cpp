/*
 * Prints a document's pages, or those in the printer's range, as a single job with one painter. A
 * refusal at the start, between pages or at the end becomes a ReportError.
 */
#include "platform/printing/Printing.h"

#include "platform/report/Devices.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"

#include <QPainter>
#include <QPrinter>

namespace finctb::report {

int print(const Document& document, QPrinter& printer)
{
    // Puts the painter's origin at the paper's corner instead of the printable area's.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(document.pageSetup));
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    const QPageRanges ranges = printer.pageRanges();
    std::vector<const Page*> chosen;
    // An empty range counts as no range. The pointers refer into the caller's document.
    for (const Page& page : document.pages)
        if (!ranged || ranges.isEmpty() || ranges.contains(page.number))
            chosen.push_back(&page);
    if (chosen.empty())
        return 0;

    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".")
                              .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                   : printer.printerName()));
    PagePainter pages;
    // At 600 dpi this gives about 23.6 pixels per millimetre.
    const double pixelsPerMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < chosen.size(); ++i) {
        // begin() already opens the first page, so a new one is requested only between pages.
        if (i > 0 && !printer.newPage())
            throw ReportError(QStringLiteral("A impressora recusou uma nova página."));
        pages.paint(*chosen[i], painter, pixelsPerMm);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("A impressão falhou."));
    return int(chosen.size());
}

} // namespace finctb::report
