#pragma once

#include "platform/report/Page.h"

#include <QImage>
#include <QPageLayout>

namespace finctb::core {
class ReplacingFile;
}

namespace finctb::report {

// The paper of a page set-up, with no margins: pages are painted from the paper's corner.
QPageLayout pageLayoutOf(const PageSetup& setup);

// Writes every page to a PDF file: with the standard PDF fonts when every text allows it
// (StandardPdf), else through QPdfWriter with embedded fonts. Its title is the document's,
// or `title` when the document has none. The file is replaced only when
// complete; throws core::FileError naming the path and the reason when it cannot be written.
void writePdf(const Document& document, const QString& path, const QString& title = {});
// The same into an output opened beforehand, which is committed.
void writePdf(const Document& document, core::ReplacingFile& output, const QString& title = {});

// Page `index` (0-based) as an image at `pixelsPerMm`, on white paper, for a viewer.
QImage renderPage(const Document& document, int index, double pixelsPerMm);

} // namespace finctb::report
