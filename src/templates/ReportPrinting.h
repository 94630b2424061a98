#pragma once

#include "platform/report/Page.h"

#include <QString>

class QPrinter;

namespace finctb::templates {

// Asks the print dialog (printer, page range) through the dialogs service and prints the
// chosen pages of the document on the printer. False when the user cancelled; printing
// failures throw report::ReportError.
bool printWithDialog(const report::Document& document, QPrinter& printer);

// Asks the save dialog (titled `title`, on the file name proposed in the user's documents
// folder) for a PDF file, and whether to replace it when it exists. Empty when the user
// cancelled or would not replace it.
QString choosePdfFile(const QString& title, const QString& proposedName);

} // namespace finctb::templates
