#pragma once

#include "platform/report/Page.h"

class QPrinter;

namespace finctb::report {

// Prints on `printer` (a printer, or its PDF output), only the pages of its page range
// when it has one. Returns the number of pages printed; throws ReportError when printing
// cannot start. Apart from the other devices: a printer needs the widget toolkit.
int print(const Document& document, QPrinter& printer);

} // namespace finctb::report
