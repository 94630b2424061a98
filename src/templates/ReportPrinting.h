#pragma once

#include "platform/report/Page.h"

class QPrinter;

namespace finctb::templates {

// Asks the print dialog (printer, page range) through the dialogs service and prints the
// chosen pages of the document on the printer. False when the user cancelled; printing
// failures throw report::ReportError.
bool printWithDialog(const report::Document& document, QPrinter& printer);

} // namespace finctb::templates
