#pragma once

#include "platform/report/Page.h"

namespace finctb::report {

// Writes pages straight to PDF, one text operator per line, with the font Qt draws Arial
// with (Liberation Sans where Arial is missing) embedded, so the file reads the same on any
// machine; the standard Helvetica only when no such font is installed. Much faster than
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
