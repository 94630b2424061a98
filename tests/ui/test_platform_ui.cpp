/*
 * Checks the interface library from the outside with Qt Test: date field, wait cursors, live
 * translation, dialogs, speed button, error reports and the choice of a Qt platform. The widget
 * tests drive real widgets and compare what a user would see or a caller would get back. Tests of
 * reports and scripted answers go through the one shared Application, with a ScopedScriptedDialogs
 * holding the queued answers and the record of what was shown. The overwrite test opens the real
 * file dialog instead, so its helpers have to be in place before the blocking call. The platform
 * and headless tests take their cases from tables.
 */
#include "platform/core/Exceptions.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PlatformChoice.h"
#include "platform/ui/SpeedButton.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <new>

using namespace finctb;

namespace {

// Records the text of every message box shown while it lives, and answers yes.
class QuestionRecorder : public QObject
{
public:
    QStringList questions;
    // Sitting on the application object, the filter sees the events of widgets that do not exist
    // yet, such as a box created deep inside a dialog. The QObject destructor takes it off again.
    QuestionRecorder() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // The answer is queued because Show arrives while the box is still opening. The click then
        // runs from the event loop, when the box is ready to be closed.
        if (box && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                this,
                [this, box = QPointer<QMessageBox>(box)] {
                    // The box can be destroyed between its Show event and the queued call; the
                    // QPointer then reads null and there is nothing to answer.
                    if (!box)
                        return;
                    questions << box->text();
                    // A box without a Yes button is accepted, so that a blocking call behind it
                    // returns and the test does not hang.
                    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                        yes->click();
                    else
                        box->accept();
                },
                Qt::QueuedConnection);
        // Returning false passes the event on, so the box behaves as it would without the
        // recorder.
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which runs once per row. A failed
// QVERIFY or QCOMPARE returns from the function or lambda it stands in, so state shared between
// tests has to be restored by destructors.
class TestPlatformUi : public QObject
{
    Q_OBJECT

private slots:
    void dateEditHasARealEmptyState();
    void cursorsAreRestoredOnEveryPath();
    void translatorFollowsTheDispatcher();
    void scriptedSaveAndPrintDialogs();
    void saveDialogLeavesTheOverwriteQuestionToItsCaller();
    void disabledSpeedButtonLooksDisabled();
    void outOfMemoryReadsInPortuguese();
    void platformsToTry_data();
    void platformsToTry();
    void platformShowsWindows_data();
    void platformShowsWindows();
    void headlessShowsNoDialog_data();
    void headlessShowsNoDialog();
};

void TestPlatformUi::dateEditHasARealEmptyState()
{
    ui::DateEdit edit;
    QVERIFY(edit.isEmpty());
    QVERIFY(edit.date().isNull());
    // Empty counts as acceptable input, unlike a filled field that holds no real date, which is
    // checked further down.
    QVERIFY(edit.isAcceptable());
    QList<QDate> changes;
    connect(&edit, &ui::DateEdit::dateChanged, [&](const QDate& d) { changes << d; });

    edit.setFocus();
    // Typing into a masked field starts at the cursor, so it has to stand on the first digit's
    // place.
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "2902x2024"); // the mask skips the slash and refuses the letter
    QCOMPARE(edit.text(), QString("29/02/2024"));
    QCOMPARE(edit.date(), QDate(2024, 2, 29));
    QVERIFY(!changes.isEmpty());
    // Only the last signal is compared, since the number of signals sent while the date is still
    // being typed is left open.
    QCOMPARE(changes.last(), QDate(2024, 2, 29));

    // February has no 31st: the text stays in the field, so it is not empty, yet it gives no valid
    // date.
    edit.setText("31/02/2024");
    QVERIFY(!edit.isEmpty());
    QVERIFY(!edit.date().isValid());
    QVERIFY(!edit.isAcceptable());

    // A null date is the way to clear the field; it leads back to the same state as a new one.
    edit.setDate(QDate());
    QVERIFY(edit.isEmpty());
    QVERIFY(edit.date().isNull());
    edit.setDate(QDate(2025, 1, 5));
    QCOMPARE(edit.text(), QString("05/01/2025"));

    // A window squeezed by its layout still shows the whole date.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* squeezed = new ui::DateEdit;
    layout->addWidget(squeezed);
    layout->addWidget(new QLineEdit);
    squeezed->setDate(QDate(2026, 12, 15));
    // 40 pixels are far too few for two fields side by side, so the date field keeps its width
    // only if it asks the layout for it.
    row.resize(40, 30);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY2(squeezed->width() >= squeezed->fontMetrics().horizontalAdvance(squeezed->text()),
             qPrintable(QString::number(squeezed->width())));
}

void TestPlatformUi::cursorsAreRestoredOnEveryPath()
{
    // The override cursor is one stack for the whole process. A cursor left by an earlier test
    // would make the last check meaningless.
    QVERIFY(!QApplication::overrideCursor());
    ui::guarded([] {
        ui::BusyCursor busy;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ui::SqlWaitCursor wait;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            // Leaving by an exception unwinds both scopes, the inner cursor first, before guarded
            // takes the Abort. The check after the call therefore covers the path on which no
            // ordinary statement could restore anything.
            throw Abort();
        }
    });
    QVERIFY(!QApplication::overrideCursor());
}

void TestPlatformUi::translatorFollowsTheDispatcher()
{
    QWidget window;
    window.setObjectName("F_Janela");
    auto* label = new QLabel(&window);
    label->setObjectName("lblTitulo");
    auto* action = new QAction(&window);
    action->setObjectName("Sair1");
    i18n::LanguageDispatcher dispatcher;
    // The language is chosen before any text is added, so the Spanish texts checked below show
    // that add applies the active language at once.
    dispatcher.setActiveLanguage(2);

    i18n::Translator translator(&window, &dispatcher);
    translator.add("lblTitulo", "text", "Período", "Período", "Period");
    translator.add("Sair1", "text", "&Sair", "&Salir", "&Exit");
    // The window is found by its own object name, not only its children.
    translator.add("F_Janela", "windowTitle", "Relatório", "Informe", "Report");
    translator.add("ausente", "text", "a", "b", "c"); // a missing component is skipped
    QCOMPARE(action->text(), QString("&Salir"));
    QCOMPARE(window.windowTitle(), QString("Informe"));

    dispatcher.setActiveLanguage(3);
    QCOMPARE(label->text(), QString("Period"));
    QCOMPARE(action->text(), QString("&Exit"));
    QCOMPARE(window.windowTitle(), QString("Report"));
    dispatcher.setActiveLanguage(9); // out of range: Portuguese
    QCOMPARE(label->text(), QString("Período"));
    // Asking for a language by number does not depend on the active one, which is Portuguese by
    // now.
    QCOMPARE(translator.text("Sair1", "text", 2), QString("&Salir"));
}

void TestPlatformUi::scriptedSaveAndPrintDialogs()
{
    test::ScopedScriptedDialogs dialogs;
    dialogs->saveAnswers.enqueue("/tmp/x.xlsx");
    ui::DialogService& service = ui::Application::instance().dialogs();
    QCOMPARE(service.saveFileName("Salvar", "x.xlsx", "Planilha (*.xlsx)", "xlsx"),
             QString("/tmp/x.xlsx"));
    // The single queued answer is used up, so this call gets an empty name, as from a cancelled
    // dialog. The second print below returns false in the same way.
    QVERIFY(service.saveFileName("Salvar", "y.xlsx", "Planilha (*.xlsx)", "xlsx").isEmpty());
    QPrinter printer;
    dialogs->printAnswers.enqueue(true);
    QVERIFY(service.print(printer, "Imprimir"));
    QVERIFY(!service.print(printer, "Imprimir"));
    // Unanswered dialogs are recorded too: two saves and two prints, in the order of the calls.
    QCOMPARE(dialogs->shown.size(), 4);
    QCOMPARE(dialogs->shown[1].kind, QString("save"));
    QCOMPARE(dialogs->shown[1].text, QString("y.xlsx"));
    QCOMPARE(dialogs->shown[1].filter, QString("Planilha (*.xlsx)"));
    QCOMPARE(dialogs->shown[2].kind, QString("print"));
}

// The file dialog gives back an existing name without a question of its own: its callers ask
// whether to replace the file.
void TestPlatformUi::saveDialogLeavesTheOverwriteQuestionToItsCaller()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath("planilha.xlsx");
    QFile file(existing);
    // Opening for writing creates the empty file; the dialog must meet a name that already exists.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A question of the file dialog's own would be Qt's message box, which nothing
    // announces: every message box shown meanwhile is recorded and answered.
    QuestionRecorder recorder;
    // saveFileName blocks until the dialog closes, so the code that operates it has to be
    // registered first.
    test::WhenShown<QFileDialog> shown([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(name && buttons && buttons->button(QDialogButtonBox::Save));
        // The folder is set before the bare name, which the dialog resolves against it.
        dialog->setDirectory(folder.path());
        name->setText("planilha.xlsx");
        buttons->button(QDialogButtonBox::Save)->click();
    });
    ui::WidgetDialogService service;
    const QString chosen =
        service.saveFileName("Exportar", QString(), "Excel XLSX (*.xlsx)", "Null");
    const QStringList& questions = recorder.questions;
    QCOMPARE(chosen, existing);
    QCOMPARE(questions, QStringList());
}

void TestPlatformUi::disabledSpeedButtonLooksDisabled()
{
    QWidget window;
    ui::SpeedButton button(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), {}, &window);
    window.show();
    const QColor enabledText = button.palette().color(QPalette::Active, QPalette::ButtonText);
    // The picture is taken before disabling, as the comparison at the end needs both looks of the
    // same button.
    const QImage enabled = button.grab().toImage();
    button.setEnabled(false);
    const QColor disabledText = button.palette().color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(enabledText, QColor(0, 0, 128));
    QVERIFY(disabledText != enabledText);
    QVERIFY(button.grab().toImage() != enabled); // what the user sees differs too
}

// The standard library's text ("std::bad_alloc") means nothing to a user.
void TestPlatformUi::outOfMemoryReadsInPortuguese()
{
    test::ScopedScriptedDialogs dialogs;
    ui::guarded([] { throw std::bad_alloc(); });
    // Exactly one report: the exception is neither swallowed nor shown twice.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("error"));
    QCOMPARE(dialogs->shown[0].text,
             QString::fromUtf8("Memória insuficiente para concluir a operação."));
}

void TestPlatformUi::platformsToTry_data()
{
    QTest::addColumn<QString>("hostChoice");    // QT_QPA_PLATFORM
    QTest::addColumn<bool>("waylandSession");   // WAYLAND_DISPLAY without DISPLAY
    QTest::addColumn<QStringList>("answering"); // displays that answer
    QTest::addColumn<QString>("expected");
    const QStringList none;
    const QStringList both{"xcb", "wayland"};
    QTest::newRow("no choice") << QString() << false << both << "xcb;offscreen";
    // The session's own display system comes first, with xcb kept as the next attempt.
    QTest::newRow("no choice, a Wayland session")
        << QString() << true << both << "wayland;xcb;offscreen";
    QTest::newRow("xcb, its display answers") << "xcb" << false << both << "xcb;offscreen";
    // The single display platform named by the host stays in the list even when its display is
    // silent; offscreen behind it catches the failure.
    QTest::newRow("xcb, its display does not answer") << "xcb" << false << none << "xcb;offscreen";
    QTest::newRow("xcb with options") << "xcb:nograb" << false << both << "xcb:nograb;offscreen";
    // The named platform is not answered, so the result is the default list of a Wayland session,
    // the same as with no choice at all.
    QTest::newRow("wayland, no compositor, a Wayland session")
        << "wayland" << true << QStringList{"xcb"} << "wayland;xcb;offscreen";
    QTest::newRow("wayland-egl, its compositor answers")
        << "wayland-egl" << true << both << "wayland-egl;offscreen";
    QTest::newRow("offscreen") << "offscreen" << false << none << "offscreen";
    QTest::newRow("minimal") << "minimal" << false << none << "minimal;offscreen";
    QTest::newRow("vnc") << "vnc" << false << none << "vnc;offscreen";
    // These end the process themselves when their device is missing.
    QTest::newRow("eglfs") << "eglfs" << false << both << "xcb;offscreen";
    QTest::newRow("minimalegl") << "minimalegl" << false << both << "xcb;offscreen";
    QTest::newRow("linuxfb") << "linuxfb" << false << both << "xcb;offscreen";
    QTest::newRow("vkkhrdisplay") << "vkkhrdisplay" << true << both << "wayland;xcb;offscreen";
    QTest::newRow("a misspelt name") << "xbc" << false << both << "xcb;offscreen";
    // The order and the spelling of the host's list survive, and an offscreen already in it is not
    // added again at the end.
    QTest::newRow("a list, the unsafe ones dropped")
        << "eglfs;XCB;offscreen;minimal" << false << both << "XCB;offscreen;minimal";
    QTest::newRow("a list, no display answers")
        << " wayland ; xcb ;eglfs" << false << none << "xcb;offscreen";
}

// Qt ends the process when no platform of the list starts, and some platforms end it
// themselves: the library's application object is only ever asked for ones that start or
// fail cleanly, with offscreen last.
void TestPlatformUi::platformsToTry()
{
    QFETCH(QString, hostChoice);
    QFETCH(bool, waylandSession);
    QFETCH(QStringList, answering);
    QFETCH(QString, expected);
    QStringList probed;
    const QString chosen = ui::platformsToTry(hostChoice, waylandSession, [&](const QString& p) {
        probed << p;
        // Only the part before the hyphen is looked up, so wayland-egl answers when wayland is in
        // the row's list.
        return answering.contains(p.section(u'-', 0, 0));
    });
    QCOMPARE(chosen, expected);
    // Only display systems may be probed, and by bare name: a probe for xcb:nograb with its
    // options, or for vnc, would fail here.
    for (const QString& platform : probed)
        QVERIFY2(platform == "xcb" || platform.startsWith("wayland"), qPrintable(platform));
}

void TestPlatformUi::platformShowsWindows_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("shows");
    QTest::newRow("xcb") << "xcb" << 1 << true;
    QTest::newRow("wayland") << "wayland" << 2 << true;
    QTest::newRow("vnc") << "vnc" << 1 << true;
    QTest::newRow("offscreen") << "offscreen" << 1 << false;
    QTest::newRow("minimal") << "minimal" << 1 << false;
    // A platform that otherwise shows windows does not count without a screen; both conditions
    // have to hold.
    QTest::newRow("linuxfb without a framebuffer") << "linuxfb" << 0 << false;
    QTest::newRow("xcb without a screen") << "xcb" << 0 << false;
}

void TestPlatformUi::platformShowsWindows()
{
    QFETCH(QString, platform);
    QFETCH(int, screens);
    QFETCH(bool, shows);
    QCOMPARE(ui::platformShowsWindows(platform, screens), shows);
}

void TestPlatformUi::headlessShowsNoDialog_data()
{
    QTest::addColumn<bool>("notice"); // a Notice, else an Error
    QTest::newRow("a notice") << true;
    QTest::newRow("an error") << false;
}

// Where nobody can answer a dialog, every report, a notice's too, goes to stderr.
void TestPlatformUi::headlessShowsNoDialog()
{
    QFETCH(bool, notice);
    test::ScopedScriptedDialogs dialogs;
    struct Headless
    {
        // The flag belongs to the shared Application. The destructor resets it even when a check
        // returns early, so that later tests still see their dialogs.
        Headless() { ui::Application::instance().setHeadless(true); }
        ~Headless() { ui::Application::instance().setHeadless(false); }
        Headless(const Headless&) = delete;
        Headless& operator=(const Headless&) = delete;
    } headless;
    ui::guarded([notice] {
        if (notice)
            throw Notice(QStringLiteral("Há uma consulta em andamento nesta conexão."));
        throw Error(QStringLiteral("Falha na consulta."));
    });
    // The scripted dialogs are installed only as witnesses: a dialog opened despite the flag would
    // be counted here.
    QCOMPARE(dialogs->shown.size(), 0);
}

// Supplies main with a QApplication, which the widgets and qApp need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPlatformUi)
#include "test_platform_ui.moc"
