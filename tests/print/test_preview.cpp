#include "platform/printing/ReportViewer.h"
#include "platform/report/StandardPdf.h"
#include "platform/ui/SpeedButton.h"
#include "support/PageImages.h"
#include "support/PdfProbe.h"
#include "support/ReportFixture.h"
#include "support/ScriptedDialogs.h"
#include "templates/TF_Preview.h"
#include "templates/TF_Print_Form5.h"
#include "templates/TNumEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <functional>

using namespace finctb;
using report::ReportViewer;
using templates::TF_Preview;

namespace {

using Zoom = ReportViewer::ZoomSetting;

// A preview on screen with a three-page report, its pages generated as it opened.
struct OpenPreview
{
    // The fixture is declared before the window and so destroyed after it; the window is attached
    // to a source that comes from the fixture.
    std::unique_ptr<test::FixtureReport> fixture = test::makeFixtureReport(120);
    std::unique_ptr<TF_Preview> window = std::make_unique<TF_Preview>();

    // prepare changes the report before the window opens.
    explicit OpenPreview(const std::function<void(report::Report&)>& prepare = {})
    {
        if (prepare)
            prepare(fixture->report);
        window->attach(fixture->source());
        window->setWindowState(Qt::WindowMaximized);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the preview window did not become active");
    }
    ReportViewer& viewer() const { return *window->ppViewer1; }
    QScrollBar& vertical() const { return *viewer().verticalScrollBar(); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }
    // The paper of the page shown, as the viewer drew it.
    QImage shownPaper() const
    {
        const QImage desk = viewer().widget()->grab().toImage();
        const QSizeF paper = viewer().document().pageSetup.pageSize();
        const double scale = viewer().pixelsPerMm();
        return desk.copy(viewer().deadSpace(), viewer().deadSpace(),
                         int(std::ceil(paper.width() * scale)),
                         int(std::ceil(paper.height() * scale)));
    }
};

// The fixture's rows read slowly, as from a busy server, so that generating them takes
// longer than the preview's first slice; counts the rows read.
class SlowRows final : public report::Dataset
{
public:
    // Keeps a reference, so the wrapped table must live as long as this object.
    explicit SlowRows(report::TableDataset& rows) : rows_(rows) {}
    int fieldCount() const override { return rows_.fieldCount(); }
    QString fieldName(int field) const override { return rows_.fieldName(field); }
    QString displayFormat(int field) const override { return rows_.displayFormat(field); }
    void first() override { rows_.first(); }
    void next() override
    {
        // At 2 ms a row, 510 rows take at least 1.02 seconds, which leaves a test time to act in
        // the middle of a generation.
        QThread::msleep(2);
        ++moves;
        rows_.next();
    }
    bool eof() const override { return rows_.eof(); }
    QVariant value(int field) const override { return rows_.value(field); }
    using Dataset::value;

    // Counts the calls to next(), across generations: first() does not reset it, so a second
    // showing adds to the number of the first.
    int moves = 0;

private:
    report::TableDataset& rows_;
};

// A preview of ten slowly read pages on screen.
struct SlowPreview
{
    // The order of these members matters: rows is built from the fixture's data, and the window,
    // declared last, is destroyed before both.
    std::unique_ptr<test::FixtureReport> fixture = test::makeFixtureReport(510);
    SlowRows rows{fixture->data};
    std::unique_ptr<TF_Preview> window = std::make_unique<TF_Preview>();

    // Kept apart from construction so that a test can show the same window twice; the source is
    // attached anew at each call.
    void show()
    {
        window->attach(report::ReportSource(fixture->report, rows));
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the preview window did not become active");
    }
    ReportViewer& viewer() const { return *window->ppViewer1; }
};

// Runs the event loop for `passes` full passes: each pass fires every timer that is due, so
// a zero-interval timer still running fires in them.
void runEventLoopPasses(int passes)
{
    QEventLoop loop;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (--passes <= 0)
            loop.quit();
    });
    pass.start();
    loop.exec();
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void opensOnPageOneAtPageWidth();
    void typedPageAndEnter();
    void pageKeysCrossPageBoundaries();
    void homeEndAndArrows();
    void buttonsNavigateAndUpdateTheBox();
    void zoomChoices_data();
    void zoomChoices();
    void menuShortcuts();
    void printsTheChosenPages();
    void savedPdfLooksLikeTheScreen_data();
    void savedPdfLooksLikeTheScreen();
    void executeGeneratesOnEachShowing();
    void previewReleasesTheWindowAlsoOnFailure();
    void longReportShowsPageOneWhileTheRestIsGenerated();
    void closingStopsTheGenerationPrintingFinishesIt();
};

void TestPreview::opensOnPageOneAtPageWidth()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    QVERIFY(p.window->executed());
    // One generation for the whole opening: attaching, showing and maximizing together must not
    // build the report twice.
    QCOMPARE(p.fixture->generations, 1);
    QCOMPARE(p.viewer().pageCount(), 3);
    QCOMPARE(p.viewer().absolutePageNo(), 1);
    QCOMPARE(p.window->NumEdit1->value(), 1.0);
    QCOMPARE(QApplication::focusWidget(), p.window->NumEdit1);
    QCOMPARE(p.window->AdrockComboBox1->currentText(), QString("Largura da Página"));
    QCOMPARE(p.viewer().zoomSetting(), Zoom::PageWidth);
    QCOMPARE(p.window->L_Status->text(), QString("Página 1 de 3"));
    QVERIFY(p.window->isMaximized());
    // Page width: the paper and its dead space fill the room beside the scroll bar.
    const int room = p.viewer().viewport()->width();
    // The paper is 210 mm wide, with dead space on its left and right. The tolerance of 2 pixels
    // below absorbs the rounding of the scale.
    const int pageWidth = qRound(210 * p.viewer().pixelsPerMm()) + 2 * p.viewer().deadSpace();
    QVERIFY2(qAbs(pageWidth - room) <= 2, qPrintable(QString("%1 vs %2").arg(pageWidth).arg(room)));
    QVERIFY(p.vertical().maximum() > 0);
    QVERIFY(dialogs->shown.isEmpty());
}

void TestPreview::typedPageAndEnter()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    // Selecting the old number first makes the typed digit replace it; otherwise "3" would be
    // added to the "1" already there.
    p.window->NumEdit1->selectAll();
    QTest::keyClicks(p.window->NumEdit1, "3");
    p.key(Qt::Key_Return);
    QCOMPARE(p.viewer().absolutePageNo(), 3);
    QCOMPARE(p.window->NumEdit1->value(), 3.0);
    QCOMPARE(p.window->L_Status->text(), QString("Página 3 de 3"));
    QCOMPARE(dialogs->beeps, 1); // the numeric edit still refuses Enter itself

    // A number past the last page shows the last page, and the box says which.
    p.window->NumEdit1->selectAll();
    QTest::keyClicks(p.window->NumEdit1, "9");
    p.window->AdrockComboBox1->setFocus(); // leaving the box goes to the page
    QCOMPARE(p.viewer().absolutePageNo(), 3);
    QCOMPARE(p.window->NumEdit1->value(), 3.0);
}

void TestPreview::pageKeysCrossPageBoundaries()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    QScrollBar& v = p.vertical();
    // Measured on page 1 and used again for page 2, which holds because the pages have the same
    // size and the zoom does not change in this test.
    const int bottom = v.maximum();
    // Makes sure that ten steps end short of the bottom. Otherwise the first Page Down would be
    // cut off at the maximum and the exact comparison below would fail.
    QVERIFY(bottom > 10 * v.singleStep());

    p.key(Qt::Key_PageDown); // within the page: ten steps down
    QCOMPARE(p.viewer().absolutePageNo(), 1);
    QCOMPARE(v.value(), 10 * v.singleStep());

    // Places the view at the very bottom of page 2, the one position from which Page Down has to
    // change the page instead of scrolling.
    p.viewer().gotoPage(2);
    v.setValue(bottom);
    p.key(Qt::Key_PageDown); // at the bottom of page 2: page 3 from its top
    QCOMPARE(p.viewer().absolutePageNo(), 3);
    QCOMPARE(v.value(), 0);
    QCOMPARE(p.window->NumEdit1->value(), 3.0);

    p.key(Qt::Key_PageUp); // at the top of page 3: page 2 from its bottom
    QCOMPARE(p.viewer().absolutePageNo(), 2);
    QCOMPARE(v.value(), bottom);
    QCOMPARE(p.window->NumEdit1->value(), 2.0);

    p.key(Qt::Key_PageUp); // within the page: ten steps up
    QCOMPARE(p.viewer().absolutePageNo(), 2);
    QCOMPARE(v.value(), bottom - 10 * v.singleStep());
}

void TestPreview::homeEndAndArrows()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    QScrollBar& v = p.vertical();

    p.key(Qt::Key_End); // alone it only scrolls
    QCOMPARE(p.viewer().absolutePageNo(), 1);
    QCOMPARE(v.value(), v.maximum());
    p.key(Qt::Key_Up);
    QCOMPARE(v.value(), v.maximum() - v.singleStep());
    p.key(Qt::Key_Home);
    QCOMPARE(v.value(), 0);
    p.key(Qt::Key_Down);
    QCOMPARE(v.value(), v.singleStep());

    // With Ctrl the same key changes the page as well, and the page box has to follow the viewer.
    p.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(p.viewer().absolutePageNo(), 3);
    QCOMPARE(p.window->NumEdit1->value(), 3.0);
    p.key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); // not exactly Ctrl: scrolls
    QCOMPARE(p.viewer().absolutePageNo(), 3);
    QCOMPARE(v.value(), v.maximum());
    p.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(p.viewer().absolutePageNo(), 1);
    QCOMPARE(p.window->NumEdit1->value(), 1.0);

    // Sideways only where the page is wider than the room.
    p.viewer().setZoomPercentage(150);
    QScrollBar& h = *p.viewer().horizontalScrollBar();
    QVERIFY(h.maximum() > 0);
    p.key(Qt::Key_Right);
    QCOMPARE(h.value(), h.singleStep());
    p.key(Qt::Key_Left);
    QCOMPARE(h.value(), 0);
}

void TestPreview::buttonsNavigateAndUpdateTheBox()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    struct Step
    {
        templates::TF_Preview* w;
        ui::SpeedButton* button;
        int page;
    };
    TF_Preview* w = p.window.get();
    // The steps build on one another: last page 3, back to 2, on to 3, then on again, which stays
    // at 3; first page 1, then back, which stays at 1. The repeated numbers are the checks at both
    // ends of the report.
    for (const Step& s :
         {Step{w, w->SpeedButton6, 3}, Step{w, w->SpeedButton4, 2}, Step{w, w->SpeedButton5, 3},
          Step{w, w->SpeedButton5, 3}, Step{w, w->SpeedButton3, 1}, Step{w, w->SpeedButton4, 1}}) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        QCOMPARE(p.viewer().absolutePageNo(), s.page);
        QCOMPARE(w->NumEdit1->value(), double(s.page));
    }
}

void TestPreview::zoomChoices_data()
{
    // A percentage of 0 marks the two settings that fit the page to the window; zoomChoices() then
    // checks the canvas against the room instead of an exact scale.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("percentage");
    QTest::newRow("page width") << "Largura da Página" << int(Zoom::PageWidth) << 0;
    QTest::newRow("whole page") << "Página Inteira" << int(Zoom::WholePage) << 0;
    QTest::newRow("normal size") << "Tamanho Normal" << int(Zoom::Percentage) << 100;
    for (int pct : {10, 25, 50, 75, 100, 150})
        QTest::newRow(qPrintable(QString("%1%").arg(pct)))
            << QString("%1%").arg(pct) << int(Zoom::Percentage) << pct;
}

void TestPreview::zoomChoices()
{
    QFETCH(QString, item);
    QFETCH(int, setting);
    QFETCH(int, percentage);
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    // The window opens at page width, so without this change the row would pass even if the choice
    // did nothing.
    if (item == "Largura da Página")
        p.viewer().setZoomPercentage(50); // so that choosing it changes something
    QComboBox* zoom = p.window->AdrockComboBox1;
    zoom->setFocus();
    const int index = zoom->findText(item);
    QVERIFY(index >= 0);
    zoom->setCurrentIndex(index);
    // QComboBox sends activated() for a user's choice, not for setCurrentIndex(), so the test has
    // to send it itself.
    emit zoom->activated(index); // what a choice in the list sends

    QCOMPARE(int(p.viewer().zoomSetting()), setting);
    QCOMPARE(QApplication::focusWidget(), p.window->NumEdit1);
    // Pixels per millimetre at 100%. On a 96 dpi screen that is 96 / 25.4, about 3.78, so a 210 mm
    // page at 50% is about 397 pixels wide, without the dead space.
    const double screen = p.viewer().logicalDpiX() / 25.4;
    const QSize canvas = p.viewer().widget()->size();
    const int dead = 2 * p.viewer().deadSpace();
    // The size the viewport would have with no scroll bars showing, so it does not depend on which
    // bars the chosen zoom brings up.
    const QSize room = p.viewer().maximumViewportSize();
    if (percentage > 0) {
        QCOMPARE(p.viewer().zoomPercentage(), percentage);
        QVERIFY(qAbs(p.viewer().pixelsPerMm() - screen * percentage / 100.0) < 1e-9);
        // The canvas has whole pixels while the scale is a fraction, hence the tolerance of one
        // pixel.
        QVERIFY(qAbs(canvas.width() - dead - 210 * screen * percentage / 100.0) <= 1);
    } else if (setting == int(Zoom::WholePage)) {
        QVERIFY(canvas.width() <= room.width() && canvas.height() <= room.height());
        QCOMPARE(p.vertical().maximum(), 0);
    } else {
        // At page width the page is higher than the room, so a vertical bar takes part of the
        // width; the 30 pixels leave space for it.
        QVERIFY(canvas.width() > room.width() - 30 && canvas.height() > room.height());
    }
}

void TestPreview::menuShortcuts()
{
    test::ScopedScriptedDialogs dialogs;
    OpenPreview p;
    TF_Preview* w = p.window.get();
    QStringList items;
    // Flattens the menu into one string per entry, so a single comparison covers texts, shortcuts,
    // separators and their order.
    for (QAction* a : w->PopupMenu1->actions())
        items << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
    QCOMPARE(items, QStringList({"Imprime Ctrl+P", "-", "Ir para página ... Ctrl+G", "Zoom Ctrl+Z",
                                 "-", "Sair Esc"}));

    p.key(Qt::Key_Z, Qt::ControlModifier); // wins over the page box's undo
    QCOMPARE(QApplication::focusWidget(), w->AdrockComboBox1);
    p.key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w->NumEdit1);
    p.key(Qt::Key_P, Qt::ControlModifier); // the print dialog, cancelled here
    // No answer was queued, yet the dialog must still have been asked for exactly once.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, QString("print"));
    p.key(Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestPreview::printsTheChosenPages()
{
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    OpenPreview p;
    QPrinter& printer = p.window->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // The queued answer is a plain yes or no, so the range a user would pick in the dialog is set
    // on the printer itself.
    printer.setPageRanges(QPageRanges::fromString("2-3"));
    dialogs->printAnswers.enqueue(true);
    QTest::mouseClick(p.window->B_Imprime, Qt::LeftButton);
    QCOMPARE(test::pdfPageCount(dir.filePath("printed.pdf")), 2);
    const QString text = test::runTool("pdftotext", {dir.filePath("printed.pdf"), "-"});
    // The page texts keep the count of the whole report: two sheets come out, but they still say
    // "de 3".
    QVERIFY2(text.contains("Página 2 de 3") && text.contains("Página 3 de 3") &&
                 !text.contains("Página 1 de 3"),
             qPrintable(text.left(400)));
}

void TestPreview::savedPdfLooksLikeTheScreen_data()
{
    QTest::addColumn<QString>("tag"); // a label added to the header
    QTest::addColumn<bool>("standardFonts");
    QTest::newRow("standard fonts") << QString::fromUtf8("Conferência") << true;
    QTest::newRow("fonts embedded by Qt") << QString::fromUtf8("Ωμέγα") << false;
}

// "Salvar PDF" writes what the screen shows: each page of the file, drawn by poppler, has
// the ink of the viewer's page in every square of 3 mm. The two rasterisers' glyph edges
// differ by up to 0.07 in a square (the bold title); one row's code missing, the smallest
// text here, makes 0.12.
void TestPreview::savedPdfLooksLikeTheScreen()
{
    QFETCH(QString, tag);
    QFETCH(bool, standardFonts);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    OpenPreview p([&](report::Report& r) {
        r.header().add<report::Label>(QStringLiteral("tag"), QRectF(0, 14, 60, 5), tag,
                                      report::TextStyle(report::Font::arial(9)));
    });
    QCOMPARE(report::StandardPdf::canWrite(p.viewer().document()), standardFonts);
    p.viewer().setZoomPercentage(100);
    const QString path = dir.filePath("saved.pdf");
    dialogs->saveAnswers.enqueue(path);
    QTest::mouseClick(p.window->B_SalvarPdf, Qt::LeftButton);
    QCOMPARE(test::pdfPageCount(path), 3);

    const int block = qRound(3 * p.viewer().pixelsPerMm());
    for (int page = 1; page <= 3; ++page) {
        p.viewer().gotoPage(page);
        const QImage printed = test::rasterisePdfPage(path, page, p.viewer().pixelsPerMm());
        QVERIFY(!printed.isNull());
        const test::PageDifference d = test::comparePages(p.shownPaper(), printed, block);
        QVERIFY2(d.worstInk < 0.1 && d.meanInk < 0.005,
                 qPrintable(QString("page %1: %2").arg(page).arg(d.toString())));
    }
}

void TestPreview::executeGeneratesOnEachShowing()
{
    test::ScopedScriptedDialogs dialogs;
    auto fixture = test::makeFixtureReport(120);
    TF_Preview window;
    QList<int> pagesSeen;
    for (int showing = 1; showing <= 2; ++showing) {
        // Execute() does not return until the window closes, so the checks and the closing key are
        // queued first and run from the event loop inside it. The captured locals are still alive
        // then.
        QTimer::singleShot(0, &window, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            pagesSeen << window.ppViewer1->pageCount();
            QVERIFY(window.isMaximized());
            QVERIFY(window.isModal());
            window.NumEdit1->setFocus(); // focus within the showing does not generate again
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        window.Execute(fixture->source());
        QVERIFY(!window.isVisible());
        // The count must equal the number of the showing: 1 after the first, 2 after the second,
        // and no more although the focus moved in between.
        QCOMPARE(fixture->generations, showing);
        // The 120 rows fill three pages and the 180 of the second showing fill four, which is what
        // pagesSeen checks at the end.
        fixture->addRows(60); // the second showing sees the new rows
    }
    QCOMPARE(pagesSeen, QList<int>({3, 4}));
}

void TestPreview::previewReleasesTheWindowAlsoOnFailure()
{
    test::ScopedScriptedDialogs dialogs;
    auto fixture = test::makeFixtureReport(3);
    // A detail field that the data does not have makes the generation fail while the preview is
    // open, not before.
    fixture->report.detail().add<report::DataText>("missing", QRectF(0, 0, 10, 5), "NO_SUCH_FIELD");
    auto form = std::unique_ptr<templates::TF_Print_Form5>(
        templates::createPrintForm<templates::TF_Print_Form5>());
    // QPointer turns null when its object is destroyed. It therefore proves the deletion itself,
    // while the check on F_Preview shows that the global pointer was cleared.
    QPointer<TF_Preview> seen;
    QTimer::singleShot(0, form.get(), [&] {
        seen = templates::F_Preview;
        QVERIFY(seen);
        QVERIFY(QTest::qWaitForWindowActive(seen));
        seen->close();
    });
    // Returns after the timer's function has closed the window, so the lines below see the state
    // left behind.
    form->Preview(form.get(), fixture->source());
    QVERIFY(templates::F_Preview == nullptr);
    QVERIFY(seen.isNull()); // released
    // The generation error reached the exception route as a message.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, QString("error"));
    QVERIFY(dialogs->shown.first().text.contains("NO_SUCH_FIELD"));
}

// Page 1 of a long report is on screen before the rest is generated; the rest follows
// from the event loop, a page asked for comes at once, and the count fills in at the end.
void TestPreview::longReportShowsPageOneWhileTheRestIsGenerated()
{
    test::ScopedScriptedDialogs dialogs;
    SlowPreview p;
    p.show();
    QVERIFY(p.window->executed());
    // The window is already active here and the generation still unfinished: the opening did not
    // wait for the whole report.
    QVERIFY(p.viewer().isGenerating());
    QCOMPARE(p.viewer().absolutePageNo(), 1);
    QVERIFY(p.viewer().pageCount() < 10);
    QCOMPARE(p.window->NumEdit1->value(), 1.0);
    QVERIFY2(p.window->L_Status->text().startsWith("Página 1 - gerando o relatório"),
             qPrintable(p.window->L_Status->text()));

    p.window->NumEdit1->selectAll();
    QTest::keyClicks(p.window->NumEdit1, "8");
    QTest::keyClick(p.window->NumEdit1, Qt::Key_Return);
    // Checked with no waiting in between: the pages up to 8 were generated while Enter was being
    // handled, not later from the event loop.
    QCOMPARE(p.viewer().absolutePageNo(), 8);
    QVERIFY(p.viewer().pageCount() >= 8);

    // Keeps the event loop running until the rest is generated, for at most 20 seconds; the delays
    // of the rows alone add up to about one.
    QTRY_VERIFY_WITH_TIMEOUT(!p.viewer().isGenerating(), 20000);
    QCOMPARE(p.viewer().pageCount(), 10);
    QCOMPARE(p.window->L_Status->text(), QString("Página 8 de 10"));
    // Page 1 was made before the total was known, so its "de 10" shows that the count was filled
    // in afterwards.
    QCOMPARE(p.viewer().document().pages[0].text("pagina")->text(), QString("Página 1 de 10"));
    QCOMPARE(p.fixture->generations, 1);
    // One move for each of the 510 rows: jumping to page 8 continued the running generation and
    // read no row twice.
    QCOMPARE(p.rows.moves, 510);
    QVERIFY(dialogs->shown.isEmpty());
}

// Closing the window ends the generation (the caller may close its query then); printing
// generates what is left first, and prints every page.
void TestPreview::closingStopsTheGenerationPrintingFinishesIt()
{
    test::ScopedScriptedDialogs dialogs;
    SlowPreview p;
    p.show();
    QVERIFY(p.viewer().isGenerating());
    p.window->close();
    QVERIFY(!p.viewer().isGenerating());
    const int read = p.rows.moves;
    QVERIFY(read < 510);
    runEventLoopPasses(20); // a slice still due would run in them
    QCOMPARE(p.rows.moves, read);

    QTemporaryDir dir;
    p.show(); // a new showing generates again
    QVERIFY(p.viewer().isGenerating());
    QCOMPARE(p.fixture->generations, 2);
    QPrinter& printer = p.window->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    dialogs->printAnswers.enqueue(true);
    QTest::mouseClick(p.window->B_Imprime, Qt::LeftButton);
    QVERIFY(!p.viewer().isGenerating());
    QCOMPARE(test::pdfPageCount(dir.filePath("printed.pdf")), 10);
    const QString text = test::runTool("pdftotext", {dir.filePath("printed.pdf"), "-"});
    QVERIFY2(text.contains("Página 1 de 10") && text.contains("Página 10 de 10"),
             qPrintable(text.left(400)));
    QCOMPARE(p.fixture->generations, 2);
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
