#include "templates/ReportPrinting.h"

#include "platform/printing/Printing.h"
#include "platform/report/Devices.h"
#include "platform/ui/Application.h"

#include <QPrinter>

namespace finctb::templates {

bool printWithDialog(const report::Document& document, QPrinter& printer)
{
    printer.setPageLayout(report::pageLayoutOf(document.pageSetup));
    if (!ui::Application::instance().dialogs().print(printer, QStringLiteral("Imprimir")))
        return false;
    report::print(document, printer);
    return true;
}

} // namespace finctb::templates
