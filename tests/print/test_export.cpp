#include "platform/bridge/QueryDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/SpeedButton.h"
#include "support/PdfProbe.h"
#include "support/ReportFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetReaders.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"
#include "templates/TF_Print_Form5.h"
#include "templates/TF_RelatorioExportar.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace finctb;
using templates::TF_Print_Form5;
using templates::TF_RelatorioExportar;
using test::Cell;
using test::WhenShown;

namespace {

// These texts are compared whole with what the dialogs showed, so accents, line breaks and the
// space before a line break all count.
const QString kDone = QString::fromUtf8(".:: Processo Concluído ::.");
const QString kWarningTitle = QString::fromUtf8(".:: Advertência ::.");
const QString kExported = QString::fromUtf8("Relatório exportado com sucesso");
const QString kOverwrite =
    QString::fromUtf8("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");

// Text, float, integer, date and time-stamp columns; the second row all nulls.
const QStringList kRows = {
    "select * from (values",
    "  (1, 'Cliente Ação'::text, 1234.5::float8, 7::int4, date '2024-03-05',",
    "   timestamp '2024-03-05 14:30:00', 12.25::numeric(12,2)),",
    "  (2, null, null, null, null, null, null)",
    ") as t(ordem, nome, valor, quantidade, data, momento, saldo) order by ordem"};

// An open query over the two fixed rows. Member order matters: the session is built from the
// database and the query from the session's connection, and destruction runs the other way, so the
// query goes before its connection.
struct Session
{
    test::TestDatabase database;
    test::AdoptedSession session{database};
    db::Query query{session.connection};

    Session()
    {
        query.setSql(kRows);
        query.open();
        // Only this column gets a label; the others show their field name in a header, which lets
        // one header row check both cases.
        query.setDisplayLabel("nome", "Nome do cliente");
    }
};

// Records what the report window asked the desktop to open.
struct RecordingOpener
{
    // A path is recorded even when succeeds is false, so a failed opening still shows up here.
    QStringList opened;
    bool succeeds = true;
    void install(TF_Print_Form5& form)
    {
        // The lambda keeps a pointer to this recorder, so the recorder must outlive the form and
        // stay where it is; the cases declare it before the form. The succeeds flag is read at
        // each call, not when installed.
        form.setFileOpener([this](const QString& path) {
            opened << path;
            return succeeds;
        });
    }
};

std::unique_ptr<TF_Print_Form5> makeEngine()
{
    // Used as a temporary, as in makeEngine()->exportar_pdf(...), the form is destroyed at the end
    // of that statement, before the file is read back.
    return std::unique_ptr<TF_Print_Form5>(templates::createPrintForm<TF_Print_Form5>());
}

// Returns an empty array both for an empty file and for one that can't be opened, so a comparison
// tells something only when the expected bytes are not empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a matching _data() slot runs
// once for each row added there, and QFETCH picks the row's values by column name.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void spreadsheetCellsByFieldType();
    void spreadsheetThenOpening_data();
    void spreadsheetThenOpening();
    void unwritableFileShowsWhyAndNothingElse_data();
    void unwritableFileShowsWhyAndNothingElse();
    void pdfAndItsOverwriteQuestion_data();
    void pdfAndItsOverwriteQuestion();
    void spreadsheetByTextOfTheValues();
    void exportDialogLooks();
    void exportDialogSaves_data();
    void exportDialogSaves();
    void exportDialogFolderButtonAndEnter();
    void exportarRelatorioShowsTheDialogModally();
    void reportOverAQuery();
};

void TestExport::spreadsheetCellsByFieldType()
{
    test::ScopedScriptedDialogs dialogs;
    dialogs->answers.enqueue(ui::DialogButton::No);
    QTemporaryDir dir;
    Session s;
    s.query.next(); // the export starts from the first row wherever the query stands
    const QString path = dir.filePath("rows.xls"); // the 2007 format whatever the name says
    makeEngine()->exportar_excel2(s.query, path);
    // The export walks the caller's own query and leaves it at the end; it does not put the
    // position back.
    QVERIFY(s.query.eof());

    const auto sheets = test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(2));
    QCOMPARE(sheets[0].name, QString::fromUtf8("Relatório"));
    QVERIFY(sheets[1].cells.empty());
    const test::CellMap& c = sheets[0].cells;
    // Keys are {row, column} from zero, with row 0 the header. A missing cell becomes a default
    // Cell, so the comparison reports a mismatch instead of looking up an absent key.
    auto at = [&](int r, int col) { return c.count({r, col}) ? c.at({r, col}) : Cell{}; };
    const QStringList header = {"ordem", "Nome do cliente", "valor", "quantidade",
                                "data",  "momento",         "saldo"};
    for (int col = 0; col < header.size(); ++col)
        QCOMPARE(at(0, col), (Cell{Cell::Text, header[col]}));
    // The parentheses around Cell{...} are required: the preprocessor splits macro arguments at
    // commas inside braces, but not inside parentheses.
    QCOMPARE(at(1, 1), (Cell{Cell::Text, QString::fromUtf8("Cliente Ação")}));
    QCOMPARE(at(1, 2), (Cell{Cell::Number, 1234.5}));
    QCOMPARE(at(1, 3), (Cell{Cell::Number, 7.0}));
    QCOMPARE(at(1, 4), (Cell{Cell::Date, QDate(2024, 3, 5)}));
    QCOMPARE(at(1, 5), (Cell{Cell::DateTime, QDateTime(QDate(2024, 3, 5), QTime(14, 30))}));
    QCOMPARE(at(1, 6), (Cell{Cell::Number, 12.25}));
    // Nulls: numbers and dates as 0, the date as the date-time value 0; texts empty.
    QVERIFY(!c.count({2, 1}));
    QCOMPARE(at(2, 2), (Cell{Cell::Number, 0.0}));
    QCOMPARE(at(2, 3), (Cell{Cell::Number, 0.0}));
    // Spreadsheet dates count days from 1899-12-30, so a stored 0 reads back as that day, while
    // 2024-03-05 is day 45356.
    QCOMPARE(at(2, 4), (Cell{Cell::Date, QDate(1899, 12, 30)}));
    QCOMPARE(at(2, 5), (Cell{Cell::DateTime, QDateTime(QDate(1899, 12, 30), QTime(0, 0))}));
    QCOMPARE(at(2, 6), (Cell{Cell::Number, 0.0}));
}

// The warning is due only when viewing was asked for and the opener failed. In the first row the
// opens value plays no part, because the opener is not called.
void TestExport::spreadsheetThenOpening_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("warned");
    QTest::newRow("not viewed") << false << true << false;
    QTest::newRow("viewed") << true << true << false;
    QTest::newRow("no spreadsheet program") << true << false << true;
}

void TestExport::spreadsheetThenOpening()
{
    QFETCH(bool, view);
    QFETCH(bool, opens);
    QFETCH(bool, warned);
    test::ScopedScriptedDialogs dialogs;
    // Queued before the export because the question is raised inside that call.
    dialogs->answers.enqueue(view ? ui::DialogButton::Yes : ui::DialogButton::No);
    RecordingOpener opener;
    opener.succeeds = opens;
    QTemporaryDir dir;
    Session s;
    const QString path = dir.filePath("rows.xlsx");
    auto engine = makeEngine();
    opener.install(*engine);
    engine->exportar_excel2(s.query, path);

    QCOMPARE(dialogs->shown.first().kind, QString("system"));
    QCOMPARE(dialogs->shown.first().title, kDone);
    QCOMPARE(dialogs->shown.first().text,
             QString::fromUtf8("Exportação concluída! \nDeseja visualizar a planilha?"));
    QCOMPARE(dialogs->shown.first().buttons,
             QList<ui::DialogButton>({ui::DialogButton::Yes, ui::DialogButton::No}));
    QCOMPARE(opener.opened, view ? QStringList{path} : QStringList{});
    // For "no spreadsheet program" view is true and opens is false: the path is still recorded
    // once, and the list holds the question followed by the warning, so 2.
    QCOMPARE(dialogs->shown.size(), warned ? 2 : 1);
    if (warned) {
        const auto& w = dialogs->shown.last();
        QCOMPARE(w.title, kWarningTitle);
        QCOMPARE(w.text, QString::fromUtf8("Não foi possível iniciar o Microsoft Excel ou o "
                                           "OpenOffice.\nVerifique se algum destes softwares "
                                           "estão instalado!"));
        QCOMPARE(w.buttons, QList<ui::DialogButton>({ui::DialogButton::Ok}));
    }
}

void TestExport::unwritableFileShowsWhyAndNothingElse_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("target"); // under the temporary folder
    // Three routines with two targets each give six rows. One target lacks its parent folders; the
    // other is an existing folder, which can't be opened as a file.
    for (const char* e : {"exportar_excel2", "exportar_excel", "exportar_pdf"}) {
        QTest::addRow("%s: no such folder", e) << e << "no/such/folder/rows.xlsx";
        QTest::addRow("%s: a folder", e) << e << "folder";
    }
}

void TestExport::unwritableFileShowsWhyAndNothingElse()
{
    QFETCH(QString, routine);
    QFETCH(QString, target);
    test::ScopedScriptedDialogs dialogs;
    RecordingOpener opener;
    QTemporaryDir dir;
    // Made for all rows, so the listing at the end has the same expected content whichever target
    // was used.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(target);
    Session s;
    auto fixture = test::makeFixtureReport(5);
    auto engine = makeEngine();
    opener.install(*engine);
    if (routine == "exportar_excel2")
        engine->exportar_excel2(s.query, path);
    else if (routine == "exportar_excel")
        engine->exportar_excel(s.query, path, 0);
    else
        engine->exportar_pdf(fixture->source(), path);

    // One message, naming the file and the reason; no question, no success, no advice to
    // install a program.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, QString("error"));
    const QString text = dialogs->shown.first().text;
    const QString lead = QString::fromUtf8("Não foi possível gravar o arquivo \"%1\": ").arg(path);
    // Beyond the fixed lead, at least four more characters must follow, so a bare lead without a
    // reason fails whatever wording the system gives.
    QVERIFY2(text.startsWith(lead) && text.size() > lead.size() + 3, qPrintable(text));
    // The advice about a missing spreadsheet program contains "OpenOffice", so this catches it
    // inside the error text.
    QVERIFY2(!text.contains("Office"), qPrintable(text));
    QVERIFY(opener.opened.isEmpty());
    // Neither a partial file nor the missing parent folders may be left behind; the next check
    // covers the inside of the existing folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"folder"});
    QVERIFY(QDir(dir.filePath("folder")).isEmpty());
}

void TestExport::pdfAndItsOverwriteQuestion_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer"); // -1: not asked
    QTest::newRow("new file") << false << -1;
    QTest::newRow("overwrite: yes") << true << int(ui::DialogButton::Yes);
    QTest::newRow("overwrite: no") << true << int(ui::DialogButton::No);
}

void TestExport::pdfAndItsOverwriteQuestion()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    test::ScopedScriptedDialogs dialogs;
    // A new file raises no question, so nothing is queued for -1.
    if (answer >= 0)
        dialogs->answers.enqueue(ui::DialogButton(answer));
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const QByteArray before = "not a pdf, the user's own file";
    // The file object ends with this block, which flushes and closes it before the export looks at
    // the path.
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    auto fixture = test::makeFixtureReport(120);
    makeEngine()->exportar_pdf(fixture->source(), path);

    // Joining kind and text lets one comparison check the number, order, kind and wording of the
    // messages.
    QStringList shown;
    for (const auto& d : dialogs->shown)
        shown << d.kind + ": " + d.text;
    // True for -1 as well as for Yes: a new file gives only the success message, Yes gives the
    // question and then success, No gives the question alone.
    const bool written = answer != int(ui::DialogButton::No);
    QStringList expected;
    if (exists)
        expected << "warning: " + kOverwrite;
    if (written)
        expected << "information: " + kExported;
    QCOMPARE(shown, expected);
    if (!written) {
        QCOMPARE(contents(path), before);
        // Zero generations shows that the question comes before the report is built, so refusing
        // costs no work.
        QCOMPARE(fixture->generations, 0);
        return;
    }
    QCOMPARE(test::pdfPageCount(path), 3);
    // The "-" makes pdftotext write to standard output; the tool must be installed. The last
    // client and the last page number together show that the report was not cut short.
    const QString text = test::runTool("pdftotext", {path, "-"});
    QVERIFY2(text.contains(QString::fromUtf8("Relatório de Teste")) &&
                 text.contains("Cliente 120") && text.contains("Página 3 de 3"),
             qPrintable(text.left(300)));
}

void TestExport::spreadsheetByTextOfTheValues()
{
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    Session s;
    const QString path = dir.filePath("by-text.xlsx");
    // The last argument limits the columns: 5 keeps indexes 0 to 4, so momento and saldo are left
    // out.
    makeEngine()->exportar_excel(s.query, path, 5); // ordem .. data
    // Unlike exportar_excel2, this routine reports success and does not offer to open the file.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().text, kExported);
    const auto sheets = test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(1));
    const test::CellMap& c = sheets[0].cells;
    QCOMPARE(c.at({0, 1}), (Cell{Cell::Text, QString("Nome do cliente")}));
    QVERIFY(!c.count({0, 5})); // five columns only
    QCOMPARE(c.at({1, 1}), (Cell{Cell::Text, QString::fromUtf8("Cliente Ação")}));
    QCOMPARE(c.at({1, 2}), (Cell{Cell::Number, 1234.5}));
    QCOMPARE(c.at({1, 3}), (Cell{Cell::Number, 7.0}));
    // The date column arrives here as a date-time at midnight, whereas exportar_excel2 writes a
    // plain date.
    QCOMPARE(c.at({1, 4}).kind, Cell::DateTime);
    QCOMPARE(c.at({1, 4}).value.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // The null valor leaves no cell at all here, where exportar_excel2 writes 0.
    QVERIFY(!c.count({2, 2})); // a null reads as an empty text

    // An existing file and No: untouched, no message.
    const QByteArray before = contents(path);
    // Queued only now, because the first export wrote a new file and asked nothing. The count of 2
    // below includes that first success message.
    dialogs->answers.enqueue(ui::DialogButton::No);
    makeEngine()->exportar_excel(s.query, path, 0);
    QCOMPARE(dialogs->shown.size(), 2);
    QCOMPARE(dialogs->shown.last().text, kOverwrite);
    QCOMPARE(contents(path), before);
}

void TestExport::exportDialogLooks()
{
    test::ScopedScriptedDialogs dialogs;
    std::unique_ptr<TF_RelatorioExportar> d(templates::createForm<TF_RelatorioExportar>());
    // Creating the dialog also creates its hidden engine form and publishes it through the global
    // pointer.
    QVERIFY(templates::F_Print_Form5 == d->engine());
    QVERIFY(d->engine() && !d->engine()->isVisible());
    d->show();
    QCOMPARE(d->windowTitle(), QString("Exportar"));
    QCOMPARE(d->cxComboFormaExportar->currentText(), QString("Excel"));
    QCOMPARE(d->cxComboFormaExportar->count(), 2);
    QCOMPARE(d->cxComboFormaExportar->itemText(1), QString("PDF"));
    QVERIFY(d->caminho->text().isEmpty());
    QCOMPARE(d->B_Localiza->text(), QString("&Salvar"));
    QCOMPARE(d->B_Localiza->hint(), QString("Salvar"));
    QVERIFY(!d->b_detalhe->isVisible() && !d->b_imprime->isVisible() && !d->b_grafico->isVisible());

    QTest::mouseClick(d->B_Localiza, Qt::LeftButton); // empty path
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, QString("information"));
    QCOMPARE(dialogs->shown.first().text,
             QString::fromUtf8("Não foi informado o caminho para salvar o arquivo. Por favor, "
                               "verifique!"));
    // QApplication::focusWidget() is null unless one of the application's windows is active, so
    // the window must be active before focus is checked.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QCOMPARE(QApplication::focusWidget(), d->caminho);
    // The engine goes with the dialog, and the global pointer must be cleared rather than left
    // dangling.
    d.reset();
    QVERIFY(templates::F_Print_Form5 == nullptr);
}

// The spreadsheet path is used exactly as typed, while the PDF path gets ".pdf" added whatever it
// already ends with. "Planilha" matches no list item and is exported as PDF.
void TestExport::exportDialogSaves_data()
{
    QTest::addColumn<QString>("format"); // typed over the list when not an item
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("Excel: the path as typed") << "Excel"
                                              << "saida"
                                              << "saida";
    QTest::newRow("PDF: the extension added") << "PDF"
                                              << "saida"
                                              << "saida.pdf";
    QTest::newRow("PDF: an xlsx name still a PDF") << "PDF"
                                                   << "saida.xlsx"
                                                   << "saida.xlsx.pdf";
    QTest::newRow("PDF: added in every case") << "PDF"
                                              << "saida.PDF"
                                              << "saida.PDF.pdf";
    QTest::newRow("typed over: PDF") << "Planilha"
                                     << "saida"
                                     << "saida.pdf";
}

void TestExport::exportDialogSaves()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    test::ScopedScriptedDialogs dialogs;
    dialogs->answers.enqueue(ui::DialogButton::No); // not viewing the spreadsheet
    QTemporaryDir dir;
    Session s;
    auto fixture = test::makeFixtureReport(5);
    std::unique_ptr<TF_RelatorioExportar> d(templates::createForm<TF_RelatorioExportar>());
    // The dialog holds a plain pointer to the query and does not own it. Both the session and the
    // fixture are declared before the dialog, so they outlive it.
    d->Q_Registro = &s.query;
    d->ppRelatorio = fixture->source();
    d->show();
    // findText gives -1 for "Planilha", which then goes into the edit field as if the user had
    // typed over the list.
    const int index = d->cxComboFormaExportar->findText(format);
    if (index >= 0)
        d->cxComboFormaExportar->setCurrentIndex(index);
    else
        d->cxComboFormaExportar->setEditText(format);
    d->caminho->setText(dir.filePath(typed));
    QTest::mouseClick(d->B_Localiza, Qt::LeftButton);

    QVERIFY(QFile::exists(dir.filePath(written)));
    // Exactly one file must exist, so a second one under the name as typed would also fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    if (written.endsWith(".pdf", Qt::CaseInsensitive) || format != "Excel") {
        QCOMPARE(test::pdfPageCount(dir.filePath(written)), 1);
        QCOMPARE(dialogs->shown.last().text, kExported);
    } else {
        // Row 1, column 0 is ordem of the first record, just below the header.
        QCOMPARE(test::readXlsx(dir.filePath(written)).at(0).cells.at({1, 0}),
                 (Cell{Cell::Number, 1.0}));
    }
    QVERIFY(d->isVisible()); // stays open for another export
}

void TestExport::exportDialogFolderButtonAndEnter()
{
    test::ScopedScriptedDialogs dialogs;
    std::unique_ptr<TF_RelatorioExportar> d(templates::createForm<TF_RelatorioExportar>());
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // Selects PDF, so a save set off by Enter would write the ".xlsx.pdf" name checked at the end.
    d->cxComboFormaExportar->setCurrentIndex(1);
    dialogs->saveAnswers.enqueue("/tmp/escolhido.xlsx");
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton);
    QCOMPARE(d->caminho->text(), QString("/tmp/escolhido.xlsx"));
    QCOMPARE(dialogs->shown.last().kind, QString("save"));
    // Only one save answer was queued; with none left, the scripted dialog acts as if the user had
    // cancelled.
    QTest::mouseClick(d->b_arquivo, Qt::LeftButton); // cancelled: the path stays
    QCOMPARE(d->caminho->text(), QString("/tmp/escolhido.xlsx"));

    d->caminho->setFocus();
    QTest::keyClick(d->caminho, Qt::Key_Return); // moves on, does not save
    QVERIFY(QApplication::focusWidget() != d->caminho);
    // Both clicks on the folder button are counted, the cancelled one too; Enter must add nothing.
    QCOMPARE(dialogs->shown.size(), 2);
    QVERIFY(!QFile::exists("/tmp/escolhido.xlsx.pdf"));
}

void TestExport::exportarRelatorioShowsTheDialogModally()
{
    test::ScopedScriptedDialogs dialogs;
    Session s;
    auto fixture = test::makeFixtureReport(5);
    auto form = makeEngine();
    // A failed check inside the callback returns only from the callback, so this flag tells the
    // outer function whether it reached its end.
    bool checked = false;
    // Set up before the export call, because that call blocks in the modal dialog and the checks
    // have to run while it is open.
    WhenShown<TF_RelatorioExportar> whenShown([&](TF_RelatorioExportar* d) {
        // Without this guard a failed check would leave the dialog open and the blocking call
        // would not return.
        auto close = qScopeGuard([d] { d->close(); }); // also when a check fails
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d, templates::F_RelatorioExportar);
        QVERIFY(d->isVisible() && d->isModal());
        QCOMPARE(d->Q_Registro, &s.query);
        QCOMPARE(d->ppRelatorio.report(), &fixture->report);
        // The third argument of exportar_relatorio arrives here unchanged.
        QCOMPARE(d->NumeroTotalColunas, 4);
        QCOMPARE(d->cxComboFormaExportar->currentText(), QString("Excel"));
        QTest::keyClick(d->caminho, Qt::Key_Escape); // Esc closes it
        checked = !d->isVisible();
        close.dismiss();
    });
    form->exportar_relatorio(s.query, fixture->source(), 4);
    QVERIFY(checked);
    QVERIFY(templates::F_RelatorioExportar == nullptr);
    // The form made above is still alive at this point, so the global pointer followed the
    // dialog's own engine and not this form.
    QVERIFY(templates::F_Print_Form5 == nullptr);
}

void TestExport::reportOverAQuery()
{
    Session s;
    // Makes 1234.5 print as "1.234,50", with a dot for thousands and a comma for decimals.
    s.query.setDisplayFormat("valor", "#,0.00");
    bridge::QueryDataset data(s.query);
    QCOMPARE(data.fieldCount(), 7);
    // Field names are matched without regard to case: the query calls the column "nome". The
    // report items below rely on this too.
    QCOMPARE(data.displayLabel(data.fieldIndex("NOME")), QString("Nome do cliente"));
    report::Report r;
    // One band of three items side by side, at 0 to 60, 60 to 90 and 90 to 120, is repeated for
    // each record.
    r.detail().setHeight(5);
    r.detail().add<report::DataText>("nome", QRectF(0, 0, 60, 5), "NOME");
    r.detail().add<report::DataText>("valor", QRectF(60, 0, 30, 5), "valor");
    r.detail().add<report::DataText>("data", QRectF(90, 0, 30, 5), "DATA");
    const report::Document doc = r.generate(data);
    QCOMPARE(doc.pageCount(), 1);
    QStringList texts;
    for (const report::TextItem* t : doc.pages[0].texts())
        texts << t->text();
    // Two records with three items give six texts, record by record; the nulls of the second one
    // print as empty texts but still produce items.
    QCOMPARE(texts, QStringList(
                        {QString::fromUtf8("Cliente Ação"), "1.234,50", "05/03/2024", "", "", ""}));
    QVERIFY(s.query.eof());
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestExport)
#include "test_export.moc"
