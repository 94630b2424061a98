/*
 * Holds the two questions asked before a report leaves the screen: which printer, and which PDF
 * file. Printing happens here as well, while the PDF is left to the caller, who gets only the
 * chosen name.
 */
#include "templates/ReportPrinting.h"

#include "dbutil/ProposedFileName.h"
#include "platform/printing/Printing.h"
#include "platform/report/Devices.h"
#include "platform/ui/Application.h"

#include <QFileInfo>
#include <QPrinter>

namespace finctb::templates {

bool printWithDialog(const report::Document& document, QPrinter& printer)
{
    // Set before the dialog opens, so the user's choices are made on top of the document's own
    // page layout.
    printer.setPageLayout(report::pageLayoutOf(document.pageSetup));
    if (!ui::Application::instance().dialogs().print(printer, QStringLiteral("Imprimir")))
        return false;
    report::print(document, printer);
    return true;
}

QString choosePdfFile(const QString& title, const QString& proposedName)
{
    ui::DialogService& dialogs = ui::Application::instance().dialogs();
    const QString fileName =
        dialogs.saveFileName(title, dbutil::inDocumentsFolder(proposedName),
                             QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return {};
    // Any answer but Yes, a dismissed question included, counts as a refusal.
    if (QFileInfo::exists(fileName) &&
        dialogs.message(ui::MessageKind::Confirmation,
                        QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                        {ui::DialogButton::Yes, ui::DialogButton::No}) != ui::DialogButton::Yes)
        return {};
    return fileName;
}

} // namespace finctb::templates
