/*
 * Drives the print form template with simulated clicks and keys: its layout, its texts in three
 * languages, the guard against starting a handler while one runs, Enter as a move to the next
 * field, and printing a page range. ProbeReportForm records in calls, in order, which handlers
 * ran, and lets a test run its own code inside one. Forms come from createPrintForm, which puts
 * the guard around the handlers bound by then; a later binding replaces it. Each print dialog
 * takes its answer from a queue filled beforehand.
 */
#include "platform/core/Exceptions.h"
#include "platform/i18n/PrintFormTable.h"
#include "platform/ui/Application.h"
#include "shell/DataModule_Library.h"
#include "support/PdfProbe.h"
#include "support/ReportFixture.h"
#include "support/ScriptedDialogs.h"
#include "templates/HintButton.h"
#include "templates/TF_Print_Form5.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace finctb;
using templates::TF_Print_Form5;

namespace {

// A report window as the library makes them: filters, handlers overriding the template's.
class ProbeReportForm : public TF_Print_Form5
{
public:
    // Both edits are children of the form, which deletes them. The second exists to receive the
    // focus when Enter leaves the first.
    QLineEdit* filter = new QLineEdit(this);
    QLineEdit* other = new QLineEdit(this);
    QStringList calls;
    // Optional code run inside the handler, with the clicked button as its argument. While it is
    // empty the handler only logs the call.
    std::function<void(QObject*)> onVisualiza;

    ProbeReportForm()
    {
        setObjectName("F_ProbeReport");
        // A title of its own lets texts() check that a language switch leaves a derived window's
        // title alone.
        setWindowTitle("Probe");
        filter->setObjectName("filter");
        clientLayout()->addWidget(filter);
        clientLayout()->addWidget(other);
        // QLineEdit emits this on Return as well as when the focus leaves, so the log shows when
        // the field was left relative to the button handlers.
        connect(filter, &QLineEdit::editingFinished, this, [this] { calls << "filterExit"; });
        // Both buttons on one handler, told apart by the sender, bound before the guard.
        B_ImprimeOnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
    }
    void B_VisualizaClick(QObject* sender) override
    {
        // Logged before the injected code runs, so a handler that throws still leaves its entry.
        calls << (sender == B_Imprime ? "print" : "preview");
        if (onVisualiza)
            onVisualiza(sender);
    }
};

std::unique_ptr<ProbeReportForm> makeProbe()
{
    return std::unique_ptr<ProbeReportForm>(templates::createPrintForm<ProbeReportForm>());
}

} // namespace

// There is no init() or cleanup(): each test holds its form and dialogs as locals, so they are
// destroyed even when a failed check returns early.
class TestPrintForm : public QObject
{
    Q_OBJECT

private slots:
    void templateLooks();
    void texts_data();
    void texts();
    void guardRefusesClicksWhileAHandlerRuns();
    void guardClearsItsFlagAfterAnException();
    void fieldBeingEditedIsLeftFirst();
    void laterBindingReplacesTheGuard();
    void enterMovesToTheNextField();
    void printsThePagesChosenInTheSetUp();
};

void TestPrintForm::templateLooks()
{
    std::unique_ptr<TF_Print_Form5> form(templates::createPrintForm<TF_Print_Form5>());
    form->show();
    QCOMPARE(form->windowTitle(), QString("Relatorio"));
    QCOMPARE(form->size(), QSize(481, 199));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->Panel_ToolBar->geometry(), QRect(0, 0, 481, 37));
    struct Expected
    {
        templates::HintButton* button;
        const char* caption;
        const char* hint;
        bool visible;
    };
    const Expected expected[] = {
        {form->B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo", true},
        {form->B_Imprime, "&Imprime", "Imprimir o relatório", true},
        {form->B_Exportar, "E&xportar", "Exportar", false},
        {form->B_Envia, "&Envia", "Enviar E-mail", false},
        {form->B_Sair, "&Sair", "Fechar a janela", true},
    };
    // Hidden buttons must take up no room. Exportar and Envia are hidden, so the visible buttons
    // stand at x = 0, 65 and 130, with Sair directly beside Imprime.
    int left = 0;
    for (const Expected& e : expected) {
        QCOMPARE(e.button->text(), QString::fromUtf8(e.caption));
        QCOMPARE(e.button->toolTip(), QString::fromUtf8(e.hint));
        QCOMPARE(e.button->isVisible(), e.visible);
        QCOMPARE(e.button->size(), QSize(65, 26));
        if (e.visible) {
            QCOMPARE(e.button->x(), left);
            left += 65;
        }
    }
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    QVERIFY(!form->isVisible());
}

void TestPrintForm::texts_data()
{
    // The number given to setActiveLanguage, counted from 1. It also selects the column of the
    // text table, as language - 1.
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // Visualiza, Imprime, Envia, Sair
    QTest::addColumn<QString>("sairHint");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("dialogTexts"); // Information, Yes, No To All
    QTest::newRow("Portuguese") << 1 << QStringList{"&Visualiza", "&Imprime", "&Envia", "&Sair"}
                                << "Fechar a janela"
                                << "Relatorio" << QStringList{"Information", "&Yes", "N&o to All"};
    QTest::newRow("Spanish") << 2 << QStringList{"&Ver", "&Imprime", "&Envia", "&Salir"}
                             << "Cierre la ventana"
                             << "Reporte" << QStringList{"Información", "&Sí", "N&o a todo"};
    QTest::newRow("English") << 3 << QStringList{"&View", "&Print", "&Send", "E&xit"}
                             << "Close the window"
                             << "Report" << QStringList{"Information", "&Yes", "N&o to All"};
}

void TestPrintForm::texts()
{
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    QFETCH(QString, sairHint);
    QFETCH(QString, title);
    QFETCH(QStringList, dialogTexts);
    TDataModule_Library module;
    DataModule_Library = &module;
    // Clears the global on every exit, including the early return of a failed check. Being
    // declared after the module and before the forms, it runs once the forms are gone and while
    // the module still exists.
    auto forget = qScopeGuard([] { DataModule_Library = nullptr; });

    std::unique_ptr<TF_Print_Form5> form(templates::createPrintForm<TF_Print_Form5>());
    auto derived = makeProbe();
    module.siLangDispatcher_Main.setActiveLanguage(language); // switches open windows
    // The cast gives both elements one pointer type, without which the type of the braced list
    // could not be deduced.
    for (TF_Print_Form5* w : {form.get(), static_cast<TF_Print_Form5*>(derived.get())}) {
        QCOMPARE(QStringList({w->B_Visualiza->text(), w->B_Imprime->text(), w->B_Envia->text(),
                              w->B_Sair->text()}),
                 captions);
        QCOMPARE(w->B_Sair->hint(), sairHint);
        QCOMPARE(w->B_Sair->toolTip(), sairHint);
        QCOMPARE(QStringList({w->dialogCaption("Information"), w->dialogCaption("Yes"),
                              w->dialogCaption("No To All")}),
                 dialogTexts);
        // The standard dialogs take the table's captions in a translated language; in the
        // design language they keep their own Portuguese texts.
        QCOMPARE(ui::Application::instance().dialogCaption("Yes", "?"),
                 language == 1 ? QString("?") : dialogTexts.at(1));
        QCOMPARE(w->B_Exportar->text(), QString("E&xportar")); // no entry
        // Every row of the table reaches its component's property.
        for (const i18n::TextEntry& entry : i18n::printForm::components()) {
            // Looks up by object name among the form's descendants, so a component renamed without
            // its table entry fails here, and the message names it.
            const QObject* component = w->findChild<QObject*>(entry.component);
            QVERIFY2(component, entry.component);
            // Languages count from 1 and the array from 0: Spanish, language 2, reads texts[1].
            QCOMPARE(component->property(entry.property).toString(),
                     QString::fromUtf8(entry.texts[size_t(language - 1)]));
        }
    }
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(derived->windowTitle(), QString("Probe")); // the template's entry is not its own

    // A window made later starts in the active language.
    std::unique_ptr<TF_Print_Form5> later(templates::createPrintForm<TF_Print_Form5>());
    QCOMPARE(later->B_Visualiza->text(), captions.first());
}

void TestPrintForm::guardRefusesClicksWhileAHandlerRuns()
{
    test::ScopedScriptedDialogs dialogs;
    auto form = makeProbe();
    form->show();
    bool flagInside = false;
    form->onVisualiza = [&](QObject*) {
        flagInside = form->botaoClicado();
        // A report being generated lets the message loop run: clicks arrive meanwhile.
        QEventLoop loop;
        // The timer fires only once loop.exec() is running, when the first click's handler is
        // still on the stack. Both clicks therefore arrive during that handler, and quit() then
        // lets it finish.
        QTimer::singleShot(0, &loop, [&] {
            QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
    };
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QVERIFY(flagInside);
    // A single entry: neither inner click reached B_VisualizaClick.
    QCOMPARE(form->calls, QStringList({"preview"}));
    QVERIFY(!form->botaoClicado());
    QVERIFY(dialogs->shown.isEmpty()); // refused silently

    // With the nested loop removed, a plain click shows that the guard accepts clicks again.
    form->onVisualiza = nullptr;
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    QCOMPARE(form->calls, QStringList({"preview", "print"}));
}

void TestPrintForm::guardClearsItsFlagAfterAnException()
{
    test::ScopedScriptedDialogs dialogs;
    auto form = makeProbe();
    form->show();
    form->onVisualiza = [](QObject*) { throw Error("Falha ao gerar."); };
    // The exception does not come out of the click: its message ends up in a scripted dialog, and
    // the test goes on.
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    QVERIFY(!form->botaoClicado());
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().text, QString("Falha ao gerar."));

    form->onVisualiza = [](QObject*) { throw Abort(); }; // a refused filter: silent
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QVERIFY(!form->botaoClicado());
    // Still the one dialog from the Error above; Abort adds none.
    QCOMPARE(dialogs->shown.size(), 1);

    form->onVisualiza = nullptr;
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    // All three clicks got through, so neither kind of exception left the guard closed.
    QCOMPARE(form->calls, QStringList({"print", "preview", "preview"}));
}

void TestPrintForm::fieldBeingEditedIsLeftFirst()
{
    test::ScopedScriptedDialogs dialogs;
    auto form = makeProbe();
    form->show();
    // Focus changes and focusWidget() depend on the window being active, so the test waits for
    // that before it types.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->filter->setFocus();
    QTest::keyClicks(form->filter, "123");
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    // The order is the point: whatever runs on leaving a field must be done before the report
    // handler uses the filter's value.
    QCOMPARE(form->calls, QStringList({"filterExit", "preview"}));
    QVERIFY(!form->filter->hasFocus());
}

void TestPrintForm::laterBindingReplacesTheGuard()
{
    test::ScopedScriptedDialogs dialogs;
    auto form = makeProbe();
    int direct = 0;
    // The assignment replaces the whole stored function, guard included, so the probe's own
    // handler is not called either and calls stays empty.
    form->B_VisualizaOnClick = [&](QObject*) {
        // Counted before the check, because a failing QVERIFY returns from this lambda only; the
        // test is still marked as failed.
        ++direct;
        QVERIFY(!form->botaoClicado()); // no guard around a binding made after creation
    };
    form->show();
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    QCOMPARE(direct, 1);
    QVERIFY(form->calls.isEmpty());
}

void TestPrintForm::enterMovesToTheNextField()
{
    test::ScopedScriptedDialogs dialogs;
    auto form = makeProbe();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->filter->setFocus();
    QTest::keyClicks(form->filter, "7");
    QTest::keyClick(form->filter, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->other);
    // Exactly one entry: Return and the loss of focus that follows it must not count as two exits.
    QCOMPARE(form->calls, QStringList({"filterExit"}));
}

void TestPrintForm::printsThePagesChosenInTheSetUp()
{
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    // The same 120 rows fill three pages in the preview tests, so a printed file of two pages
    // shows that the range was applied.
    auto fixture = test::makeFixtureReport(120);
    auto form = makeProbe();
    // The form keeps this printer, so the output file and page range set on it carry over to the
    // Imprime calls below.
    QPrinter& printer = form->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));

    dialogs->printAnswers.enqueue(true);
    form->B_ConfiguraClick(form.get()); // the user picks pages 1 to 2 there
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString("1-2"));

    dialogs->printAnswers.enqueue(false); // cancelled: nothing printed
    QVERIFY(!form->Imprime(fixture->source()));
    // Has to be checked before the accepted print, which creates this file.
    QVERIFY(!QFile::exists(dir.filePath("out.pdf")));

    dialogs->printAnswers.enqueue(true);
    QVERIFY(form->Imprime(fixture->source()));
    QCOMPARE(test::pdfPageCount(dir.filePath("out.pdf")), 2);
    // One dialog for the set-up, one cancelled and one accepted.
    QCOMPARE(dialogs->shown.size(), 3);
}

QTEST_MAIN(TestPrintForm)
#include "test_print_form.moc"
