/*
 * Base window for reports: a tool strip with view, print and close buttons above a client area
 * left empty for the windows built on it. Clicks on view and print go through replaceable
 * handlers; FormCreate wraps those it finds, so that chamaFilho runs them one at a time. Handlers
 * must therefore be in place after construction and before FormCreate. Preview and Imprime show or
 * print a report, while the export methods fill an ExportSettings, let dbutil do the work and hand
 * the outcome to showResult. Captions come from a translator that follows the language of the main
 * dispatcher.
 */
#include "templates/TF_Print_Form5.h"

#include "dbutil/ReportExport.h"
#include "platform/core/Exceptions.h"
#include "platform/i18n/PrintFormTable.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Placement.h"
#include "platform/ui/WindowAnnouncer.h"
#include "shell/DataModule_Library.h"
#include "templates/HintButton.h"
#include "templates/KeyPreview.h"
#include "templates/ReportPrinting.h"
#include "templates/TF_Global_Form5.h"
#include "templates/TF_Preview.h"
#include "templates/TF_RelatorioExportar.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <typeinfo>

namespace finctb::templates {

// The destructor resets this if it points to the window being destroyed, so it doesn't dangle.
TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

QFrame* whitePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // Without this a child frame doesn't paint its Window colour, and the white set below would
    // not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    return panel;
}

HintButton* toolButton(const char* name, const char* caption, const char* hint, QWidget* parent)
{
    auto* b = new HintButton(QString::fromUtf8(name), QString::fromUtf8(caption),
                             QString::fromUtf8(hint), parent);
    b->setShowHint(true);
    return b;
}

ui::DialogService& dialogs()
{
    return ui::Application::instance().dialogs();
}

// Asked before a file is overwritten; true when the user agreed. The arrow shows over a
// busy export while the question waits.
bool mayOverwrite()
{
    const ui::OverrideCursor arrow(Qt::ArrowCursor);
    // Any answer other than Yes counts as a refusal.
    return dialogs().message(ui::MessageKind::Warning,
                             QStringLiteral("O Arquivo informado já existe. \n"
                                            "Deseja sobrescrever o arquivo existente?"),
                             {ui::DialogButton::Yes, ui::DialogButton::No}) ==
           ui::DialogButton::Yes;
}

// Shared by exportar_pdf and exportar_excel; exportar_excel2 passes an empty text instead, as its
// own question already says that the export is done.
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

} // namespace

// Qt::Window makes this a top-level window even with a parent, which still owns it. The printer is
// created once and lives as long as the window, so B_ConfiguraClick and Imprime work on the same
// object.
TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      PrintDialog1(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setFont(ui::formFont());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setFixedSize(481, 199);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = whitePanel(QStringLiteral("Panel_ToolBar"), this);
    // Of these 37 pixels the top strip takes 5 and the line at the bottom 3, which leaves 29 for
    // ToolBar1. With the fixed window height of 199, the client area gets 162.
    Panel_ToolBar->setFixedHeight(37);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = whitePanel(QStringLiteral("Panel_TopToolBar"), Panel_ToolBar);
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = whitePanel(QStringLiteral("ToolBar1"), Panel_ToolBar);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1, 1);
    strip->addWidget(Bevel_Panel);
    root->addWidget(Panel_ToolBar);

    B_Visualiza = toolButton("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", ToolBar1);
    B_Imprime = toolButton("B_Imprime", "&Imprime", "Imprimir o relatório", ToolBar1);
    B_Exportar = toolButton("B_Exportar", "E&xportar", "Exportar", ToolBar1);
    B_Envia = toolButton("B_Envia", "&Envia", "Enviar E-mail", ToolBar1);
    B_Sair = toolButton("B_Sair", "&Sair", "Fechar a janela", ToolBar1);
    ToolButton1 = TF_Global_Form5::makeDivider(QStringLiteral("ToolButton1"), ToolBar1);
    // Export and send start hidden and get no click connection here. The layout gives hidden
    // widgets no room, so B_Sair sits right after B_Imprime until they are shown.
    B_Exportar->hide();
    B_Envia->hide();
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    // The order of this list is the order on screen. The casts give the list a single element
    // type, which the loop needs to deduce it.
    for (QWidget* item : {static_cast<QWidget*>(B_Visualiza), static_cast<QWidget*>(B_Imprime),
                          static_cast<QWidget*>(B_Exportar), static_cast<QWidget*>(B_Envia),
                          static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(ToolButton1)})
        bar->addWidget(item, 0, Qt::AlignTop);
    bar->addStretch(1);

    // The client area takes all the room below the strip, filled or not.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    clientLayout_ = new QVBoxLayout(client);
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    clientLayout_->setSpacing(0);
    root->addWidget(client, 1);

    // The buttons look these members up at each click, so assigning another handler takes effect
    // without reconnecting; an empty one makes the click do nothing.
    B_VisualizaOnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
    B_ImprimeOnClick = [this](QObject* sender) { B_ImprimeClick(sender); };
    ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this] {
        if (B_VisualizaOnClick)
            B_VisualizaOnClick(B_Visualiza);
    });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] {
        if (B_ImprimeOnClick)
            B_ImprimeOnClick(B_Imprime);
    });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    siLang_F_Print_Form5 = new i18n::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    siLang_F_Print_Form5->add(i18n::printForm::components());
    siLang_F_Print_Form5->add(i18n::printForm::dialogCaptions());

    // Key preview: the window sees keys before the focused control.
    qApp->installEventFilter(this);
}

// The filter was installed on the application and not on the window, so it is taken off there.
// qApp is null if the application object has already gone.
TF_Print_Form5::~TF_Print_Form5()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

// Second stage of the set-up, to be run once. A second run would save the wrappers as the inner
// handlers: a click would then enter chamaFilho twice, and the inner call would find BotaoClicado
// set and abort.
void TF_Print_Form5::FormCreate(QObject*)
{
    // Lets pending events such as repaints through, but holds user input back, so no click arrives
    // before the wrappers below are installed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The caption entry belongs to the template class itself: derived windows keep theirs.
    if (typeid(*this) == typeid(TF_Print_Form5))
        siLang_F_Print_Form5->add(i18n::printForm::caption());
    siLang_F_Print_Form5->setDispatcher(
        DataModule_Library ? &DataModule_Library->siLangDispatcher_Main : nullptr);
    // With this window as the context object, Qt drops the connection when the window is
    // destroyed.
    if (DataModule_Library)
        connect(&DataModule_Library->siLangDispatcher_Main,
                &i18n::LanguageDispatcher::languageChanged, this,
                [this] { applyDialogCaptions(); });
    // The signal covers only later changes, so the current language is applied once here.
    applyDialogCaptions();

    // Save first, then replace: in the opposite order the wrappers would call themselves.
    EventoVisualizaFilho = B_VisualizaOnClick;
    EventoImprimeFilho = B_ImprimeOnClick;
    B_VisualizaOnClick = [this](QObject* sender) { ChamaVisualizaFilho(sender); };
    B_ImprimeOnClick = [this](QObject* sender) { ChamaImprimeFilho(sender); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*)
{
}

// Makes Enter move on instead of acting on the control: to the next cell in a table, to the next
// control elsewhere. Key is cleared only in that last case.
void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != QChar(13))
        return;
    QWidget* focused = focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        if (columns > 0) {
            const QModelIndex current = grid->currentIndex();
            // Wraps within the same row: with 4 columns, column 2 leads to 3 and 3 back to 0.
            // Without a current cell both row and column are -1, which gives row 0, column 0.
            const int next = current.column() >= columns - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(grid->model()->index(qMax(current.row(), 0), next));
        }
        return;
    }
    // Multi-line editors need Enter for a line break, so both key and focus are left alone.
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return;
    Key = QChar(0);
    focusNextChild();
}

// Reached through the constructor's default handler; being empty, it makes the button harmless
// until a handler is supplied.
void TF_Print_Form5::B_VisualizaClick(QObject*)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject*)
{
}

void TF_Print_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject*)
{
    close();
}

// Shows the print dialog for the printer that Imprime passes on later; the dialog's answer isn't
// used.
void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    ui::Application::instance().dialogs().print(*PrintDialog1, QString());
}

void TF_Print_Form5::ChamaVisualizaFilho(QObject* Sender)
{
    chamaFilho(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ChamaImprimeFilho(QObject* Sender)
{
    chamaFilho(EventoImprimeFilho, Sender);
}

// Runs a saved handler unless one is already running. The flag is shared by view and print, so
// while a preview is open from one button, a click on the other is refused as well.
void TF_Print_Form5::chamaFilho(const NotifyEvent& handler, QObject* Sender)
{
    QWidget* focused = QApplication::focusWidget();
    // Taking the focus away lets a field in this window finish its editing before the handler
    // reads its value. Focus in another window is left alone.
    if (focused && focused->window() == this)
        focused->clearFocus();
    if (BotaoClicado)
        throw Abort();
    BotaoClicado = true;
    // Created only after the check above, so a refused call can't clear the flag of the one still
    // running. It also resets the flag when the handler throws.
    auto clear = qScopeGuard([this] { BotaoClicado = false; });
    if (handler)
        handler(Sender);
}

// Shows the report in a modal preview and returns when that closes. The name has to be set before
// Execute, which blocks until then.
void TF_Print_Form5::Preview(QObject*, const report::ReportSource& Report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
    F_Preview = preview.get();
    ui::announceWindow(preview.get());
    // Declared after the window's pointer and so destroyed before it: F_Preview is null by the
    // time the window is deleted, also after an exception.
    auto release = qScopeGuard([] { F_Preview = nullptr; });
    preview->setProposedPdfName(proposedPdfName());
    preview->Execute(Report);
}

QString TF_Print_Form5::proposedPdfName() const
{
    // An empty name makes the preview propose "Relatorio.pdf".
    return {};
}

// Generates the complete document before the print dialog comes up, unlike the preview, which
// shows page 1 first. The result is that of printWithDialog.
bool TF_Print_Form5::Imprime(const report::ReportSource& Report)
{
    const report::Document document = Report.generate();
    return printWithDialog(document, *PrintDialog1);
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    dbutil::ExportSettings settings;
    settings.path = caminho;
    settings.format = sheet::SheetFormat::Xlsx; // the 2007 format whatever the name says
    settings.sheetName = QStringLiteral("Relatório");
    settings.emptySecondSheet = true;
    // A question asked through a callback, so that it comes after the rows are written; only Yes
    // opens the sheet, by way of the opener below.
    settings.openWhenDone = [] {
        return dialogs().systemMessage(
                   ui::MessageKind::Confirmation, QStringLiteral(".:: Processo Concluído ::."),
                   QStringLiteral("Exportação concluída! \n"
                                  "Deseja visualizar a planilha?"),
                   {ui::DialogButton::Yes, ui::DialogButton::No}) == ui::DialogButton::Yes;
    };
    settings.opener = [this](const QString& path) { return AbrePlanilha(path); };
    showResult(dbutil::exportRows(Q_Registro, settings), QString());
}

bool TF_Print_Form5::AbrePlanilha(const QString& arquivo)
{
    // A fileOpener_ that has been set replaces opening through the desktop.
    return fileOpener_ ? fileOpener_(arquivo) : dbutil::openWithDesktop(arquivo);
}

void TF_Print_Form5::exportar_pdf(const report::ReportSource& ppRelatorio, const QString& caminho)
{
    dbutil::ExportSettings settings;
    settings.path = caminho;
    settings.mayOverwrite = mayOverwrite;
    showResult(dbutil::exportReport(ppRelatorio, settings), kExported);
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas)
{
    dbutil::ExportSettings settings;
    settings.path = caminho;
    // Here the file name decides the format, whereas exportar_excel2 fixes it.
    settings.format = dbutil::sheetFormatOf(caminho);
    settings.cells = dbutil::CellTyping::ValueText;
    settings.columnCount = NumeroTotalColunas;
    settings.captionsOnlyWithRows = true;
    settings.mayOverwrite = mayOverwrite;
    // The lambda limits the busy cursor to the export itself, so it is gone before showResult
    // opens a message. While the export runs, mayOverwrite puts an arrow over it for its question.
    const dbutil::ExportResult result = [&] {
        const ui::BusyCursor busy;
        return dbutil::exportRows(Q_Registro, settings);
    }();
    showResult(result, kExported);
}

// Turns an export's outcome into at most one message. A cancelled export stays silent, as does a
// successful one with an empty doneText.
void TF_Print_Form5::showResult(const dbutil::ExportResult& result, const QString& doneText)
{
    switch (result.status) {
    case dbutil::ExportStatus::Success:
        if (!doneText.isEmpty())
            dialogs().message(ui::MessageKind::Information, doneText, {ui::DialogButton::Ok});
        break;
    case dbutil::ExportStatus::Cancelled:
        break;
    case dbutil::ExportStatus::FileError:
        dialogs().message(ui::MessageKind::Error, result.failureText(), {ui::DialogButton::Ok});
        break;
    case dbutil::ExportStatus::NoProgram:
        dialogs().systemMessage(
            ui::MessageKind::Warning, QStringLiteral(".:: Advertência ::."),
            QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                           "Verifique se algum destes softwares estão instalado!"),
            {ui::DialogButton::Ok});
        break;
    }
}

// Opens the export dialog on the caller's data. The dialog holds a pointer to the query, not a
// copy, so Q_Registro must stay alive until the modal call returns.
void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro,
                                        const report::ReportSource& ppRelatorio,
                                        int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> dialog(createForm<TF_RelatorioExportar>(this));
    F_RelatorioExportar = dialog.get();
    auto release = qScopeGuard([] { F_RelatorioExportar = nullptr; });
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    ui::showModal(dialog.get());
}

QString TF_Print_Form5::dialogCaption(const QString& entry) const
{
    return siLang_F_Print_Form5->text(QString::fromLatin1(i18n::printForm::kDialogCaptions),
                                      entry.toUtf8(), siLang_F_Print_Form5->language());
}

// Rebuilds the message box captions for the current language, keyed by property name. They are set
// on the application, so they reach beyond this window.
void TF_Print_Form5::applyDialogCaptions()
{
    QHash<QString, QString> captions;
    // The design language's entries are the platform's untranslated defaults ("Warning",
    // "&Yes"); in Portuguese the message boxes keep their Portuguese texts, like every
    // other standard dialog of the session.
    if (siLang_F_Print_Form5->language() != 1)
        for (const i18n::TextEntry& entry : i18n::printForm::dialogCaptions())
            captions.insert(QString::fromLatin1(entry.property),
                            dialogCaption(QString::fromLatin1(entry.property)));
    // Also called with an empty map, for language 1, instead of being skipped, so that captions of
    // an earlier language don't remain.
    ui::Application::instance().setDialogCaptions(std::move(captions));
}

// Being installed on the application, this sees events of objects in other windows too; previewKey
// gets this window along with the watched object. FormKeyPress receives the key by reference and
// may change it.
bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event)
{
    return previewKey(this, watched, event, [this](QChar& key) { FormKeyPress(this, key); });
}

// Spontaneous events come from the window system, for instance when a minimised window is
// restored; they neither centre the window nor run FormShow. Each show made by the program does
// run FormShow, after Qt's own handling.
void TF_Print_Form5::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        ui::centreOnFirstShow(this);
    QWidget::showEvent(event);
    // Guarded because Qt doesn't support exceptions passing out of an event handler.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(this); });
}

} // namespace finctb::templates
