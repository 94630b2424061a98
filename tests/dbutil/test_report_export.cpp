/*
 * Runs report and query-row exports through one table of cases and checks the status, the
 * questions asked, the programs started and the file left on disk. Each case goes from the data
 * table through exportTo, which turns the planned answers into callbacks, runs one export and
 * records in a Run what it did. The test then derives the expected counts from the status and the
 * answers, and finally reads the file back as PDF or XLSX. A separate test covers the choice of
 * sheet format by file name.
 */
#include "dbutil/ReportExport.h"
#include "platform/db/Query.h"
#include "support/PdfProbe.h"
#include "support/ReportFixture.h"
#include "support/SheetReaders.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace finctb;
using dbutil::ExportStatus;

namespace {

// Known content for a file that exists beforehand, so that an untouched file can be told from a
// replaced or truncated one.
const QByteArray kUsersFile = "the user's own file";

// Which question is answered how: -1 not set, 0 no, 1 yes.
struct Answers
{
    int overwrite = -1;
    int open = -1;
    bool opens = true; // whether the program starts
};

// What one export did as seen from outside: its result, how often each question was asked, which
// files went to the opener, and how far the source was used.
struct Run
{
    dbutil::ExportResult result;
    int overwriteAsked = 0;
    int openAsked = 0;
    QStringList opened;
    int generations = 0;
    bool rowsRead = false; // the query stands after its last row
};

} // namespace

// The results of the report window's exports: each tells a window which message fits, and
// a file is complete in every result that says so and untouched in every other.
class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void resultsOfAnExport_data();
    void resultsOfAnExport();
    void formatByTheName();

private:
    Run exportTo(bool report, const QString& path, const Answers& answers);
};

// The callbacks hold run and answers by reference, so they may only be called while this method is
// running.
Run TestReportExport::exportTo(bool report, const QString& path, const Answers& answers)
{
    Run run;
    dbutil::ExportSettings settings;
    settings.path = path;
    // With -1 the callback stays unset, which differs from answering no: an existing file is then
    // replaced without a question, while a 0 cancels the export.
    if (answers.overwrite >= 0)
        settings.mayOverwrite = [&] { return ++run.overwriteAsked, answers.overwrite == 1; };
    if (answers.open >= 0)
        settings.openWhenDone = [&] { return ++run.openAsked, answers.open == 1; };
    // Stands in for the real opener, so no program starts. The comma expression records the file
    // and then returns whether the start is to count as successful.
    settings.opener = [&](const QString& file) { return run.opened << file, answers.opens; };
    if (report) {
        auto fixture = test::makeFixtureReport(60);
        run.result = dbutil::exportReport(fixture->source(), settings);
        run.generations = fixture->generations;
    } else {
        test::TestDatabase database;
        test::AdoptedSession session{database};
        db::Query rows(session.connection);
        rows.setSql({"select n as codigo, 'Cliente ' || n as nome from generate_series(1, 3) n"});
        rows.open();
        run.result = dbutil::exportRows(rows, settings);
        // The query stands on its first of three rows when the export begins, so eof here means
        // that the export walked through all of them.
        run.rowsRead = rows.eof();
    }
    return run;
}

void TestReportExport::resultsOfAnExport_data()
{
    QTest::addColumn<bool>("report"); // else the rows of a query
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("written");
    for (bool report : {false, true}) {
        const char* what = report ? "report" : "rows";
        // Starts a row with the report flag and a name that tells both kinds apart. The values
        // streamed after it must follow the column order: target, exists, overwrite, open, opens,
        // status, written.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", what, name) << report;
        };
        const int ok = int(ExportStatus::Success);
        row("new file") << "out" << false << -1 << -1 << true << ok << true;
        row("replaced unasked") << "out" << true << -1 << -1 << true << ok << true;
        row("replaced, agreed") << "out" << true << 1 << -1 << true << ok << true;
        row("kept") << "out" << true << 0 << -1 << true << int(ExportStatus::Cancelled) << false;
        // The answer would be no, but without an existing file the question is never put and the
        // export goes ahead.
        row("new file, not asked") << "out" << false << 0 << -1 << true << ok << true;
        // Opening is agreed to beforehand, to show that a failed export neither asks about it nor
        // tries it.
        row("no such folder") << "no/such/out" << false << -1 << 1 << true
                              << int(ExportStatus::FileError) << false;
        row("opened") << "out" << false << -1 << 1 << true << ok << true;
        row("not opened") << "out" << false << -1 << 0 << true << ok << true;
        // The export itself succeeded and only the start of the program failed, so the file must
        // still be there and complete.
        row("no program") << "out" << false << -1 << 1 << false << int(ExportStatus::NoProgram)
                          << true;
    }
}

void TestReportExport::resultsOfAnExport()
{
    QFETCH(bool, report);
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(int, overwrite);
    QFETCH(int, open);
    QFETCH(bool, opens);
    QFETCH(int, status);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kUsersFile) == kUsersFile.size());
    }
    const Run run = exportTo(report, path, {overwrite, open, opens});

    QCOMPARE(int(run.result.status), status);
    QCOMPARE(run.result.file, path);
    QCOMPARE(run.overwriteAsked, exists && overwrite >= 0 ? 1 : 0);
    // NoProgram counts as complete too. The question about opening therefore comes in both cases,
    // but only once the file is written.
    const bool complete =
        status == int(ExportStatus::Success) || status == int(ExportStatus::NoProgram);
    QCOMPARE(run.openAsked, complete && open >= 0 ? 1 : 0);
    QCOMPARE(run.opened, complete && open == 1 ? QStringList{path} : QStringList{});
    // Cancelled before anything is read or generated.
    const bool cancelled = status == int(ExportStatus::Cancelled);
    // In the case without a folder the source is used as well: one generation, or all rows read,
    // comes before the FileError.
    if (report)
        QCOMPARE(run.generations, cancelled ? 0 : 1);
    else
        QCOMPARE(run.rowsRead, !cancelled);
    if (status == int(ExportStatus::FileError)) {
        QVERIFY(!run.result.reason.isEmpty());
        QCOMPARE(run.result.failureText(),
                 QString::fromUtf8("Não foi possível gravar o arquivo \"%1\": %2")
                     .arg(path, run.result.reason));
    } else {
        QVERIFY(run.result.reason.isEmpty());
    }

    QFile f(path);
    // Nothing may be left where there was no file, and an existing one must keep its bytes. A file
    // that cannot be opened reads as empty here, which is what a missing one should give.
    if (!written) {
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(),
                 exists ? kUsersFile : QByteArray());
        return;
    }
    if (report) {
        QCOMPARE(test::pdfPageCount(path), 2);
        return;
    }
    const auto sheets = test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(1));
    QCOMPARE(sheets[0].name, QString("Plan1"));
    // Cells are keyed by row and column from zero. Row 0 holds the column names, so {3, 1} is the
    // nome of the third data row.
    QCOMPARE(sheets[0].cells.at({0, 1}), (test::Cell{test::Cell::Text, QString("nome")}));
    QCOMPARE(sheets[0].cells.at({3, 1}), (test::Cell{test::Cell::Text, QString("Cliente 3")}));
}

// Only the last suffix counts, in either case. With a.xls.csv that is csv, and a file called just
// xls has none, so both fall back to Xlsx.
void TestReportExport::formatByTheName()
{
    using sheet::SheetFormat;
    QCOMPARE(dbutil::sheetFormatOf("/tmp/a.xls"), SheetFormat::Xls);
    QCOMPARE(dbutil::sheetFormatOf("/tmp/a.XLS"), SheetFormat::Xls);
    QCOMPARE(dbutil::sheetFormatOf("/tmp/a.xlsx"), SheetFormat::Xlsx);
    QCOMPARE(dbutil::sheetFormatOf("/tmp/a.xls.csv"), SheetFormat::Xlsx);
    QCOMPARE(dbutil::sheetFormatOf("/tmp/xls"), SheetFormat::Xlsx);
}

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
