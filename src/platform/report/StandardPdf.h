#pragma once

#include "platform/report/Page.h"

namespace finctb::report {

// Writes pages straight to PDF with the standard Helvetica fonts (metric-compatible with
// Arial, in which the pages were measured), one text operator per line. Much faster than
// QPdfWriter, which places every glyph on its own; it serves documents whose texts are
// all Arial (or Helvetica) in the Windows-1252 character set, not underlined.
class StandardPdf
{
public:
    static bool canWrite(const Document& document);
    // The whole PDF file.
    static QByteArray build(const Document& document, const QString& title);
};

} // namespace finctb::report
