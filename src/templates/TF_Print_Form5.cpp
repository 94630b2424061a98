/*
 * Builds a small report window and carries out its commands: viewing, printing and exporting a
 * report or a query. A click runs the std::function held in B_VisualizaOnClick or
 * B_ImprimeOnClick. FormCreate moves the handlers it finds there into EventoVisualizaFilho and
 * EventoImprimeFilho and puts wrappers in their place, so custom handlers have to be assigned
 * before FormCreate runs. Both wrappers pass through chamaFilho, where the shared flag
 * BotaoClicado refuses a second command while one is running. The window also supplies the
 * translated button captions of the application's message boxes, again at each language change.
 */
#include "templates/TF_Print_Form5.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/i18n/Translator.h"
#include "platform/report/Devices.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Placement.h"
#include "shell/DataModule_Library.h"
#include "templates/HintButton.h"
#include "templates/KeyPreview.h"
#include "templates/ReportPrinting.h"
#include "templates/TF_Global_Form5.h"
#include "templates/TF_Preview.h"
#include "templates/TF_RelatorioExportar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <typeinfo>

namespace finctb::templates {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

// Stands in for a component name in the translator: the constructor files the message box captions
// under it and dialogCaption looks them up by it, so both must use the same string.
const QString kDialogCaptions = QStringLiteral("DialogCaptions");

bool openWithDesktop(const QString& path)
{
    // fromLocalFile is needed because a plain path would be parsed as a URL, where a drive letter
    // reads as a scheme and "#" starts a fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Holds the one replaceable opener. A function-local static is built on first use, so it is ready
// even when called during static initialisation. It is never left empty, which lets AbrePlanilha
// call it unchecked.
FileOpener& fileOpener()
{
    static FileOpener opener = openWithDesktop;
    return opener;
}

QFrame* whitePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // A plain child frame does not paint its own background; without this the white set below
    // would not show.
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

// Asks before a file is overwritten; true when the path is free or the user agreed.
bool mayWrite(const QString& path)
{
    // Only an existing file raises the question; a new path goes through silently.
    if (!QFileInfo(path).isFile())
        return true;
    // Any answer other than Yes counts as a refusal, and the callers then return without touching
    // the file.
    return ui::Application::instance().dialogs().message(
               ui::MessageKind::Warning,
               QStringLiteral("O Arquivo informado já existe. \n"
                              "Deseja sobrescrever o arquivo existente?"),
               {ui::DialogButton::Yes, ui::DialogButton::No}) == ui::DialogButton::Yes;
}

// One cell of the spreadsheet file, by the field's type; nulls of numbers and dates as 0.
void writeField(sheet::SheetWriter& writer, int row, int column, const db::Field& field)
{
    // The switch has no default, so a field type added later would leave its cell unwritten until
    // it gets a case here.
    switch (field.type()) {
    case db::FieldType::Float:
        writer.writeNumber(row, column, field.asFloat());
        break;
    case db::FieldType::Integer:
        writer.writeInteger(row, column, field.asInteger());
        break;
    case db::FieldType::Date:
        writer.writeDate(row, column, field.asDate());
        break;
    case db::FieldType::DateTime:
        writer.writeDateTime(row, column, field.asDateTime());
        break;
    case db::FieldType::Blob:
        // Binary content is not exported: a filled blob leaves the marker "(BLOB)", a null one an
        // empty text.
        writer.writeText(row, column, field.isNull() ? QString() : QStringLiteral("(BLOB)"));
        break;
    case db::FieldType::Text:
    case db::FieldType::Boolean:
        writer.writeText(row, column, field.asString());
        break;
    }
}

// Brazilian number format without thousands separators, used both to write and to read back
// values. 1234567.5 becomes "1234567,5", and a text such as "1.234" is rejected as a number
// instead of being read as 1234.
const QLocale& userLocale()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// A field's value as the user reads it: numbers with the user's decimal comma, dates as
// "dd/mm/yyyy" with the time when there is one.
QString userText(const db::Field& field)
{
    // A null becomes an empty text, which writeByText can read neither as number nor as date, so
    // the cell stays a text, unlike the 0 that writeField gives.
    if (field.isNull())
        return {};
    switch (field.type()) {
    case db::FieldType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0,3", not as
        // 0,30000000000000004.
        return userLocale().toString(field.asFloat(), 'g', 15);
    case db::FieldType::Date:
        return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime: {
        const QDateTime t = field.asDateTime();
        // Midnight counts as "no time": 5 March 2025 00:00 gives "05/03/2025", while 14:30 that
        // day gives "05/03/2025 14:30:00".
        return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                       : t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case db::FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return field.asString();
    }
}

// A cell by what the value's text reads as: a number, else a date, else a text.
void writeByText(sheet::SheetWriter& writer, int row, int column, const db::Field& field)
{
    const QString text = userText(field);
    bool number = false;
    const double value = userLocale().toDouble(text.trimmed(), &number);
    if (number) {
        writer.writeNumber(row, column, value);
        return;
    }
    // fromString must match the whole text, so the order only decides which format is tried first.
    // "05/03/2025 14:30" fails the first two and is taken by the third; "05/03/2025" matches at
    // once, with midnight as its time.
    for (const char* format : {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (t.isValid()) {
            writer.writeDateTime(row, column, t);
            return;
        }
    }
    writer.writeText(row, column, text);
}

// Only the last extension counts, in any letter case: "A.XLS" gives Xls, while "a.xls.bak" or a
// name without extension gives Xlsx.
sheet::SheetFormat formatOfPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
               ? sheet::SheetFormat::Xls
               : sheet::SheetFormat::Xlsx;
}

} // namespace

// Swaps the opener and returns the one before, so a caller can put it back afterwards. Passing an
// empty function restores openWithDesktop.
FileOpener setFileOpener(FileOpener opener)
{
    FileOpener previous = std::move(fileOpener());
    fileOpener() = opener ? std::move(opener) : FileOpener(openWithDesktop);
    return previous;
}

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
    // The strip's 37 pixels are shared out as 5 for Panel_TopToolBar, 3 for Bevel_Panel and the
    // remaining 29 for ToolBar1, the only one with a stretch factor. Changing one height changes
    // the room for the buttons.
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
    // Hidden widgets take no room in the layout, yet both are added to it below, so showing one
    // later makes it appear between B_Imprime and B_Sair without rebuilding the bar.
    B_Exportar->hide();
    B_Envia->hide();
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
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

    B_VisualizaOnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
    B_ImprimeOnClick = [this](QObject* sender) { B_ImprimeClick(sender); };
    // The lambda looks up B_VisualizaOnClick at the moment of the click, so FormCreate or another
    // window class can replace the member without reconnecting the signal. An empty function makes
    // the click do nothing. B_Imprime works the same way.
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
    // Takes the texts in the order Portuguese, Spanish, English. They are converted from UTF-8
    // because several contain accented letters.
    auto add = [this](const char* component, const char* property, const char* pt, const char* es,
                      const char* en) {
        siLang_F_Print_Form5->add(QString::fromUtf8(component), property, QString::fromUtf8(pt),
                                  QString::fromUtf8(es), QString::fromUtf8(en));
    };
    add("B_Visualiza", "text", "&Visualiza", "&Ver", "&View");
    add("B_Imprime", "text", "&Imprime", "&Imprime", "&Print");
    add("B_Envia", "text", "&Envia", "&Envia", "&Send");
    add("B_Sair", "text", "&Sair", "&Salir", "E&xit");
    add("B_Visualiza", "hint", "Exibir o relatório em vídeo", "Vea el informe en video",
        "View the report on video");
    add("B_Imprime", "hint", "Imprimir o relatório", "Imprimir el informe", "Print the report");
    add("B_Envia", "hint", "Enviar E-mail", "Enviar correo", "Send E-mail");
    add("B_Sair", "hint", "Fechar a janela", "Cierre la ventana", "Close the window");
    // Captions of the standard message dialogs; no component carries them.
    static const char* const captions[][4] = {
        {"Warning", "Warning", "Advertencia", "Warning"},
        {"Error", "Error", "Error", "Error"},
        {"Information", "Information", "Información", "Information"},
        {"Confirm", "Confirm", "Confirmar", "Confirm"},
        {"Yes", "&Yes", "&Sí", "&Yes"},
        {"No", "&No", "&No", "&No"},
        {"OK", "OK", "OK", "OK"},
        {"Cancel", "Cancel", "Cancelar", "Cancel"},
        {"Abort", "&Abort", "&Abortar", "&Abort"},
        {"Retry", "&Retry", "&Reintente", "&Retry"},
        {"Ignore", "&Ignore", "&Pasar por alto", "&Ignore"},
        {"All", "&All", "&Todo", "&All"},
        {"No To All", "N&o to All", "N&o a todo", "N&o to All"},
        {"Yes To All", "Yes to &All", "Sí &a todo", "Yes to &All"},
        {"Help", "&Help", "&Ayudar", "&Help"},
    };
    for (const auto& c : captions)
        siLang_F_Print_Form5->add(kDialogCaptions, c[0], QString::fromUtf8(c[1]),
                                  QString::fromUtf8(c[2]), QString::fromUtf8(c[3]));

    // Key preview: the window sees keys before the focused control.
    qApp->installEventFilter(this);
}

TF_Print_Form5::~TF_Print_Form5()
{
    // qApp is null if the window outlives the application object.
    if (qApp)
        qApp->removeEventFilter(this);
    // The global is cleared only if it still points here; another window of this kind may have
    // taken it over.
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

// Must run once, after construction. A second run would save the wrappers as if they were the real
// handlers: the wrapper would then call itself through chamaFilho, find BotaoClicado set and throw
// Abort.
void TF_Print_Form5::FormCreate(QObject*)
{
    // Lets pending paints and other events through but holds back keys and clicks, so no button
    // can fire before the handlers are wrapped below.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The caption entry belongs to the template class itself: derived windows keep theirs.
    if (typeid(*this) == typeid(TF_Print_Form5))
        siLang_F_Print_Form5->add(objectName(), "windowTitle", QStringLiteral("Relatorio"),
                                  QStringLiteral("Reporte"), QStringLiteral("Report"));
    siLang_F_Print_Form5->setDispatcher(
        DataModule_Library ? &DataModule_Library->siLangDispatcher_Main : nullptr);
    // Passing this as context ends the connection when the window is destroyed, so the lambda
    // cannot run on a dead object.
    if (DataModule_Library)
        connect(&DataModule_Library->siLangDispatcher_Main,
                &i18n::LanguageDispatcher::languageChanged, this,
                [this] { applyDialogCaptions(); });
    // The signal reports later changes only, so the current language has to be applied once by
    // hand.
    applyDialogCaptions();

    // The handlers must be saved before the two members are overwritten, or the originals would be
    // lost.
    EventoVisualizaFilho = B_VisualizaOnClick;
    EventoImprimeFilho = B_ImprimeOnClick;
    B_VisualizaOnClick = [this](QObject* sender) { ChamaVisualizaFilho(sender); };
    B_ImprimeOnClick = [this](QObject* sender) { ChamaImprimeFilho(sender); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject*)
{
}

// Makes Enter act like Tab. In a grid it moves along the row instead, and in a multi-line editor
// it keeps its normal meaning. Key is zeroed only when the focus moves on; in the other two cases
// it stays 13.
void TF_Print_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != QChar(13))
        return;
    QWidget* focused = focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        if (columns > 0) {
            const QModelIndex current = grid->currentIndex();
            // Wraps within the same row: with 4 columns, 1 leads to 2 and 3 leads back to 0. With
            // no current cell, row and column are -1, which gives column 0 here and row 0 through
            // qMax.
            const int next = current.column() >= columns - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(grid->model()->index(qMax(current.row(), 0), next));
        }
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return;
    Key = QChar(0);
    focusNextChild();
}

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

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    // Works on the same printer object that Imprime uses, so both share its settings.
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

// Common path of both wrapped buttons. They share BotaoClicado, so while a view is running a print
// is refused too, as can happen when the handler lets the event loop run.
void TF_Print_Form5::chamaFilho(const NotifyEvent& handler, QObject* Sender)
{
    // Taking the focus away makes the field being edited finish its input, for example a QLineEdit
    // emitting editingFinished, before the handler reads the values. Focus in other windows is
    // left alone.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this)
        focused->clearFocus();
    if (BotaoClicado)
        throw Abort();
    BotaoClicado = true;
    // Set up only after the test above, so a refused call does not clear the flag of the one still
    // running. The guard also resets the flag when the handler throws.
    auto clear = qScopeGuard([this] { BotaoClicado = false; });
    if (handler)
        handler(Sender);
}

void TF_Print_Form5::Preview(QObject*, const report::ReportSource& Report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
    F_Preview = preview.get();
    // Declared after preview and therefore run before it is destroyed, so F_Preview never points
    // to a deleted window, even if Execute throws.
    auto release = qScopeGuard([] { F_Preview = nullptr; });
    preview->setProposedPdfName(proposedPdfName());
    preview->Execute(Report);
}

QString TF_Print_Form5::proposedPdfName() const
{
    return {};
}

bool TF_Print_Form5::Imprime(const report::ReportSource& Report)
{
    // The whole report is generated before the dialog comes up, so cancelling there does not save
    // that work.
    const report::Document document = Report.generate();
    return printWithDialog(document, *PrintDialog1);
}

// Writes each cell by its field type, where exportar_excel goes by the text. The header row is
// written even if the query has no rows. An exception from any step, including the question and
// the opening, ends in the message below and does not reach the caller.
void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    ui::DialogService& dialogs = ui::Application::instance().dialogs();
    try {
        {
            auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, caminho);
            writer->addSheet(QStringLiteral("Relatório"));
            // Rewinds first, so the export covers all rows wherever the query stood; it is left at
            // its end afterwards.
            Q_Registro.first();
            const int fields = Q_Registro.fieldCount();
            for (int c = 0; c < fields; ++c)
                writer->writeText(0, c, Q_Registro.fieldAt(c).displayLabel());
            for (int r = 1; !Q_Registro.eof(); Q_Registro.next(), ++r)
                for (int c = 0; c < fields; ++c)
                    writeField(*writer, r, c, Q_Registro.fieldAt(c));
            writer->addSheet(QStringLiteral("Sheet2"));
            writer->close();
        }
        if (dialogs.systemMessage(
                ui::MessageKind::Confirmation, QStringLiteral(".:: Processo Concluído ::."),
                QStringLiteral("Exportação concluída! \n"
                               "Deseja visualizar a planilha?"),
                {ui::DialogButton::Yes, ui::DialogButton::No}) == ui::DialogButton::Yes)
            AbrePlanilha(caminho);
    } catch (...) {
        dialogs.message(ui::MessageKind::Information,
                        QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                       "instalado o programa: Office ou OpenOffice."),
                        {ui::DialogButton::Ok});
    }
}

void TF_Print_Form5::AbrePlanilha(const QString& arquivo)
{
    if (fileOpener()(arquivo))
        return;
    ui::Application::instance().dialogs().systemMessage(
        ui::MessageKind::Warning, QStringLiteral(".:: Advertência ::."),
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                       "Verifique se algum destes softwares estão instalado!"),
        {ui::DialogButton::Ok});
}

void TF_Print_Form5::exportar_pdf(const report::ReportSource& ppRelatorio, const QString& caminho)
{
    // Asked before generating, so a refusal costs no layout work.
    if (!mayWrite(caminho))
        return;
    const report::Document document = ppRelatorio.generate();
    // Only the last extension is dropped from the name: "FIN051.2025.pdf" gives "FIN051.2025".
    report::writePdf(document, caminho, QFileInfo(caminho).completeBaseName());
    ui::Application::instance().dialogs().message(ui::MessageKind::Information,
                                                  QStringLiteral("Relatório exportado com sucesso"),
                                                  {ui::DialogButton::Ok});
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas)
{
    if (!mayWrite(caminho))
        return;
    const int fields = Q_Registro.fieldCount();
    // Zero, a negative number or more columns than there are fields means all fields. With 8
    // fields, 0 and 12 both give 8, while 5 gives the first 5.
    const int columns =
        (NumeroTotalColunas <= 0 || NumeroTotalColunas > fields) ? fields : NumeroTotalColunas;
    // Created only after mayWrite has agreed. Errors from here on go to the caller, and the
    // success message is then skipped.
    auto writer = sheet::SheetWriter::create(formatOfPath(caminho), caminho);
    writer->addSheet(QStringLiteral("Plan1"));
    {
        // The block ends the busy cursor once the rows are written, before the closing message
        // waits for the user.
        ui::BusyCursor busy;
        Q_Registro.first();
        for (int row = 1; !Q_Registro.eof(); Q_Registro.next(), ++row) {
            // The header comes with the first row, so an empty query has none.
            if (row == 1)
                for (int i = 0; i < columns; ++i)
                    writer->writeText(0, i, Q_Registro.fieldAt(i).displayLabel());
            for (int i = 0; i < columns; ++i)
                writeByText(*writer, row, i, Q_Registro.fieldAt(i));
        }
    }
    writer->close();
    ui::Application::instance().dialogs().message(ui::MessageKind::Information,
                                                  QStringLiteral("Relatório exportado com sucesso"),
                                                  {ui::DialogButton::Ok});
}

void TF_Print_Form5::exportar_relatorio(db::Query& Q_Registro,
                                        const report::ReportSource& ppRelatorio,
                                        int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> dialog(createForm<TF_RelatorioExportar>(this));
    F_RelatorioExportar = dialog.get();
    auto release = qScopeGuard([] { F_RelatorioExportar = nullptr; });
    // The dialog gets a pointer to the caller's query, not a copy, so the query must stay alive
    // until showModal returns. All three values have to be set before that call.
    dialog->Q_Registro = &Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    ui::showModal(dialog.get());
}

QString TF_Print_Form5::dialogCaption(const QString& entry) const
{
    return siLang_F_Print_Form5->text(kDialogCaptions, entry.toUtf8(),
                                      siLang_F_Print_Form5->language());
}

void TF_Print_Form5::applyDialogCaptions()
{
    // Each key must be spelled exactly like the first column of the captions table in the
    // constructor, since it is the lookup key there.
    static const char* const keys[] = {"Warning", "Error", "Information", "Confirm",    "Yes",
                                       "No",      "OK",    "Cancel",      "Abort",      "Retry",
                                       "Ignore",  "All",   "No To All",   "Yes To All", "Help"};
    QHash<QString, QString> captions;
    // The design language's entries are the platform's untranslated defaults ("Warning",
    // "&Yes"); in Portuguese the message boxes keep their Portuguese texts, like every
    // other standard dialog of the session.
    if (siLang_F_Print_Form5->language() != 1)
        for (const char* key : keys)
            captions.insert(QString::fromLatin1(key), dialogCaption(QString::fromLatin1(key)));
    // Called even with an empty hash: skipping it for language 1 would leave the captions of the
    // previous language in place. The captions belong to the application, so they affect message
    // boxes outside this window too.
    ui::Application::instance().setDialogCaptions(std::move(captions));
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* event)
{
    // Being installed on the application, this is called for events of other windows as well, so
    // previewKey gets this window along with the watched object.
    return previewKey(this, watched, event, [this](QChar& key) { FormKeyPress(this, key); });
}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Leaving them out keeps FormShow to real showings by the program; it runs after the
    // base class has handled the event.
    if (!event->spontaneous())
        ui::centreOnFirstShow(this);
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(this); });
}

} // namespace finctb::templates
