/*
 * Sends generated reports to QPrinter's PDF output and to an on-screen viewer, and checks what
 * comes out. The printing tests generate a whole Document first, hand it to print(), and then read
 * the resulting file back or catch the error. The viewer test drives a generation in steps from a
 * ReportSource and checks the page count, current page and status along the way. The tests share
 * only the temporary folder, under different file names, so they do not depend on their order.
 */
#include "ReportFixtures.h"
#include "platform/printing/Printing.h"
#include "platform/printing/ReportViewer.h"

#include <QPrinter>
#include <QTemporaryDir>

using namespace finctb::report;
using namespace finctb::test::reports;
using finctb::test::pdfPageCount;
using finctb::test::runTool;

// The report engine's pages on the devices that need widgets: the printer and the viewer.
class TestReportDevices : public QObject
{
    Q_OBJECT

private slots:
    void printerPdfCarriesTheFileFonts();
    void printerPrintsItsPageRange();
    void printingThatCannotStartSaysWhere();
    void viewerGeneratesOnDemand();

private:
    QTemporaryDir dir_;
};

// The same report through the printer's PDF output carries the fonts the PDF file does, all
// embedded.
void TestReportDevices::printerPdfCarriesTheFileFonts()
{
    TableDataset data = datasetOf(fixtureRows(120, 7));
    Fixture f(Orientation::Landscape);
    const Document doc = f.generate(data);
    const QString path = dir_.filePath(QStringLiteral("report.pdf"));
    writePdf(doc, path, QStringLiteral("Conferência"));
    const QString printed = dir_.filePath(QStringLiteral("printed-route.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    QCOMPARE(print(doc, printer), doc.pageCount());
    // The lists are compared in order, so the two files must give the same fonts in the same
    // sequence, not just the same set.
    const QStringList fonts = embeddedFonts(path);
    QCOMPARE(fonts, embeddedFonts(printed));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-BoldItalic yes")),
             qPrintable(fonts.join(", ")));
}

void TestReportDevices::printerPrintsItsPageRange()
{
    TableDataset data = datasetOf(fixtureRows(200, 0));
    Fixture f;
    const Document doc = f.generate(data);
    // With at least four pages, the missing page 4 below proves that the range ended the output,
    // not the end of the report.
    QVERIFY(doc.pageCount() >= 4);
    const QString path = dir_.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // Both ends are one-based and inclusive, so 2 to 3 makes two pages.
    printer.setFromTo(2, 3);
    QCOMPARE(print(doc, printer), 2);
    QCOMPARE(pdfPageCount(path), 2);
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The printed pages still carry the total of the whole document, not the 2 pages that were
    // sent to the printer.
    const QString count = QString::number(doc.pageCount());
    QVERIFY(text.contains(QStringLiteral("Página 2 de ") + count));
    QVERIFY(text.contains(QStringLiteral("Página 3 de ") + count));
    // The trailing " de " keeps the search exact: "Página 1" alone would also match "Página 10
    // de".
    QVERIFY(!text.contains(QStringLiteral("Página 1 de ")));
    QVERIFY(!text.contains(QStringLiteral("Página 4 de ")));
}

// The exception dialog shows the message: it names the output in Portuguese.
void TestReportDevices::printingThatCannotStartSaysWhere()
{
    TableDataset data = datasetOf(fixtureRows(10, 0));
    Fixture f;
    const Document doc = f.generate(data);
    const QString path = dir_.filePath(QStringLiteral("no/such/dir/printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(printer.printerName().isEmpty());
    // This has to be registered before print() runs. It also makes the warning compulsory: the
    // test fails if Qt does not emit it.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    try {
        print(doc, printer);
        QFAIL("printing into a missing folder succeeded");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Não foi possível iniciar a impressão em \"%1\".").arg(path));
    }
}

// The viewer shows page 1 of a generation under way, generates a page asked for before
// it exists, completes the page count at the end, and drops everything on a failure.
void TestReportDevices::viewerGeneratesOnDemand()
{
    TableDataset whole = datasetOf(fixtureRows(150, 0));
    Fixture reference;
    // The count from a generation done in one go is the yardstick for the stepwise one. Three
    // pages or more make page 2 neither the first nor the last.
    const int pages = reference.generate(whole).pageCount();
    QVERIFY(pages >= 3);

    TableDataset data = datasetOf(fixtureRows(150, 0));
    Fixture f;
    const ReportSource source(f.report, data, GenerateOptions{kPrintTime});
    ReportViewer viewer;
    viewer.resize(800, 600);
    QStringList statuses;
    connect(&viewer, &ReportViewer::statusChanged, this,
            [&statuses](const QString& status) { statuses << status; });

    // With 0 as the second argument, the call returns with page 1 finished and page 2 still to
    // come.
    viewer.generate(source, 0);
    QVERIFY(viewer.isGenerating());
    QCOMPARE(viewer.pageCount(), 1);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QCOMPARE(viewer.status(), QStringLiteral("Página 1 - gerando o relatório (página 2)"));
    QVERIFY(!viewer.grab().isNull()); // the page paints while the rest waits
    viewer.gotoPage(2);
    QCOMPARE(viewer.absolutePageNo(), 2);
    QVERIFY(viewer.pageCount() >= 2);
    while (viewer.isGenerating())
        viewer.generateMore(0);
    QCOMPARE(viewer.pageCount(), pages);
    QCOMPARE(viewer.status(), QStringLiteral("Página 2 de %1").arg(pages));
    // Page 1 was made before the total was known, so its text must have been completed once the
    // last page existed.
    QCOMPARE(viewer.document().pages[0].text("pageNo")->text(),
             QStringLiteral("Página 1 de %1").arg(pages));
    QCOMPARE(statuses.last(), viewer.status());

    viewer.generate(source, 0); // again, from the start; the last page at once
    QCOMPARE(viewer.absolutePageNo(), 1);
    viewer.lastPage();
    QVERIFY(!viewer.isGenerating());
    QCOMPARE(viewer.absolutePageNo(), pages);
    // One arg() call fills both %1 places: with 4 pages the text is "Página 4 de 4".
    QCOMPARE(viewer.document().pages.back().text("pageNo")->text(),
             QStringLiteral("Página %1 de %1").arg(pages));

    viewer.generate(source, 0);
    // Stopping discards the finished page 1 too, so both the count and the current page go back to
    // 0.
    viewer.stopGeneration();
    QVERIFY(!viewer.isGenerating());
    QCOMPARE(viewer.pageCount(), 0);
    QCOMPARE(viewer.absolutePageNo(), 0);

    // A generation that fails half-way leaves the viewer empty, the error thrown.
    TableDataset rows = datasetOf(fixtureRows(150, 0));
    FailingRows failing(rows, 80);
    // The failing row lies beyond page 1, so this call still succeeds and the error appears only
    // when the rest is generated.
    viewer.generate(ReportSource(f.report, failing), 0);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QVERIFY_THROWS_EXCEPTION(ReportError, viewer.finishGeneration());
    QVERIFY(!viewer.isGenerating());
    QCOMPARE(viewer.pageCount(), 0);
    QCOMPARE(viewer.status(), QString());
}

QTEST_MAIN(TestReportDevices)
#include "test_report_devices.moc"
