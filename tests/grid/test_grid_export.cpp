/*
 * Exports grids to .xlsx and .xls workbooks and reads the files back, so that what is checked is
 * the file on disk and not the exporter's own idea of it. Most tests build a BandedGrid, pass it
 * to templates::ExportaGridExcel with a path in a temporary folder, and compare the cells read
 * with values taken from the grid's source. Messages and questions go to scripted dialogs, which
 * record what was shown and hand out queued answers, so they have to exist, with their answers
 * queued, before the code that asks. The functions ending in _data supply the rows that QFETCH
 * reads in the test of the same name. Failure tests also compare the folder listing before and
 * after, to show that nothing was left behind or lost.
 */
#include "dbutil/ProposedFileName.h"
#include "platform/core/Exceptions.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/DisplayFormat.h"
#include "support/GridFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetReaders.h"
#include "templates/GridExport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace finctb;
using grid::BandedGrid;
using test::Cell;

namespace {

// Gives an empty array both for an empty file and for one that can't be opened. Callers compare
// with non-empty contents, so a lost file still fails the comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE only return from this helper: the test is marked as failed, but the calling
// function goes on with its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A grid of code, name, amount, date and date-time, sorted by amount descending.
void fillGrid(BandedGrid& grid, int rows)
{
    grid.setColumns({{"code", "Código", "CODIGO", 0, 0, 50},
                     {"name", "Razão Social", "RAZAO_SOCIAL", 0, 1, 120},
                     {"amount", "Débito", "VALOR", 0, 2, 90},
                     {"date", "Data", "DATA", 0, 3, 80},
                     {"moment", "Momento", "MOMENTO", 0, 4, 120}});
    // The field names here are the ones the columns above refer to, and their order is the field
    // number used with value(row, field): 0 is CODIGO, 2 is VALOR, 4 is MOMENTO.
    auto source = std::make_unique<grid::TableSource>(
        QStringList{"CODIGO", "RAZAO_SOCIAL", "VALOR", "DATA", "MOMENTO"});
    source->setDisplayFormat("VALOR", ",0.00");
    // Rows 4, 9, 14 and so on have a null amount. The others are eighths less 50, which a double
    // holds exactly, so they can be compared with == after the round trip: row 0 gives 0 / 8 - 50
    // = -50, row 1 gives 919 / 8 - 50 = 64.875. The hour wraps after 23, so more than 24 rows
    // still make valid times.
    for (int r = 0; r < rows; ++r)
        source->addRow({qint64(1000 + r), QStringLiteral("Cliente %1 Ltda").arg(r),
                        r % 5 == 4 ? QVariant() : QVariant((r * 7919 % 1000) / 8.0 - 50),
                        QDate(2025, 1, 1).addDays(r),
                        QDateTime(QDate(2025, 2, 1), QTime(r % 24, 30))});
    grid.setSource(std::move(source));
    // Sorting makes the view order differ from the source order. Row 0 holds -50, the lowest
    // amount the formula can give, so a descending sort moves it away from the top.
    grid.view()->sortByColumn(2, Qt::DescendingOrder);
}

} // namespace

// QTest runs the private slots as tests, calling a slot once for each row that its _data partner
// adds. No state is kept in the class: folder, grid and dialogs are locals of each run.
class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    void exportReadsBack_data();
    void exportReadsBack();
    void refusedNames_data();
    void refusedNames();
    void chooseFile_data();
    void chooseFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void overlongTextIsCut_data();
    void overlongTextIsCut();
    void bandedExportReadsOnItsOwn_data();
    void bandedExportReadsOnItsOwn();
    void proposedFileName_data();
    void proposedFileName();
    // Borrows the file names and formats of exportReadsBack. The "old file" row is just another
    // spelling of the extension here, since formulaLikeTextsStayTexts puts no old file in place.
    void formulaLikeTextsStayTexts_data() { exportReadsBack_data(); }
    void formulaLikeTextsStayTexts();
};

// The row names are not mere labels: exportReadsBack looks for "old file" in the current one to
// decide whether a file is already there. Renaming that row would silently drop the replacement
// check.
void TestGridExport::exportReadsBack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("legacy");
    QTest::newRow("xlsx") << "grade.xlsx" << false;
    // The extension picks the format whatever its case, and the file keeps the name exactly as
    // given.
    QTest::newRow("XlSx mixed case") << "grade.XlSx" << false;
    QTest::newRow("xls") << "grade.xls" << true;
    QTest::newRow("XLS over an old file") << "grade.XLS" << true;
}

// Builds the expected cell map from the grid's source in view order, then checks that the sheet
// has those cells and no others.
void TestGridExport::exportReadsBack()
{
    QFETCH(QString, fileName);
    QFETCH(bool, legacy);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    const bool replacing = QByteArray(QTest::currentDataTag()).contains("old file");
    if (replacing) {
        writeFile(path, "old contents");
        // Readable by the group but not by others, a combination that can be recognised
        // afterwards: replacing the file must carry these permissions over to the new one.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    BandedGrid grid;
    // 123 rows pass through the 24-hour wrap several times and include 24 null amounts.
    fillGrid(grid, 123);

    templates::ExportaGridExcel(grid, path);

    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("information"));
    QCOMPARE(dialogs->shown[0].text, "Exportação do grid concluída.\nArquivo: " + path);
    // The listing includes hidden entries, so a temporary file left beside the workbook would show
    // up here.
    QCOMPARE(entries(folder.path()), QStringList{fileName});
    // The mask leaves out the 0x0700 bits, where Qt reports the rights of the current user next to
    // those of the owner. What remains to compare is 0x4000 + 0x2000 + 0x0040 = 0x6040: owner read
    // and write, group read.
    if (replacing)
        QCOMPARE(int(QFile::permissions(path) & 0x7077),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    const auto sheets = legacy ? test::readXls(path) : test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(1));
    const test::CellMap& cells = sheets[0].cells;
    // Keys are row and column, both from zero. Row 0 holds the captions, so view row 0 lands in
    // sheet row 1.
    test::CellMap expected;
    for (int c = 0; c < grid.columns().size(); ++c)
        expected[{0, c}] = {Cell::Text, grid.columns()[c].caption};
    const grid::GridSource* source = grid.source();
    for (int viewRow = 0; viewRow < grid.rowCount(); ++viewRow) {
        // The view row gives the position in the sheet, the source row gives the values. Mixing
        // the two would pass only for an unsorted grid.
        const int row = grid.sourceRow(viewRow);
        expected[{viewRow + 1, 0}] = {Cell::Number, double(1000 + row)};
        expected[{viewRow + 1, 1}] = {Cell::Text, source->value(row, 1).toString()};
        // A null amount must leave no cell at all, not a zero or an empty text. Nothing is entered
        // for it, and the size comparison at the end catches a cell written anyway.
        if (!source->value(row, 2).isNull())
            expected[{viewRow + 1, 2}] = {Cell::Number, source->value(row, 2).toDouble()};
        expected[{viewRow + 1, 3}] = {Cell::Date, source->value(row, 3).toDate()};
        expected[{viewRow + 1, 4}] = {Cell::DateTime, source->value(row, 4).toDateTime()};
    }
    // Finds missing and differing cells and names the position, which a comparison of the whole
    // maps would not do.
    for (const auto& [at, cell] : expected) {
        const auto found = cells.find(at);
        QVERIFY2(found != cells.end(),
                 qPrintable(QString("no cell at %1,%2").arg(at.first).arg(at.second)));
        QVERIFY2(found->second == cell,
                 qPrintable(QString("%1,%2: %3, expected %4")
                                .arg(at.first)
                                .arg(at.second)
                                .arg(test::describe(found->second), test::describe(cell))));
    }
    // The loop proves that the expected cells are present; equal sizes prove there are no extra
    // ones. With 5 captions, 123 rows of 5 fields and 24 nulls, that is 5 + 615 - 24 = 596 cells.
    QCOMPARE(cells.size(), expected.size());
    // Rows follow the order shown, not the source's.
    QVERIFY(grid.sourceRow(0) != 0);
}

// Two outcomes without a file: an empty name, which is what a cancelled choice yields, returns
// quietly, while an unsupported extension throws.
void TestGridExport::refusedNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("refused"); // false: silently nothing
    QTest::newRow("empty name") << "" << false;
    QTest::newRow("csv") << "grade.csv" << true;
    QTest::newRow("no extension") << "grade" << true;
    // The extension has to come from the file name alone. Taken from the last dot of the whole
    // path, it would be "xlsx/grade".
    QTest::newRow("dot in the folder only") << "pasta.xlsx/grade" << true;
    // Only the last extension counts, here "bak".
    QTest::newRow("xlsx then more") << "grade.xlsx.bak" << true;
    QTest::newRow("macro workbook") << "grade.xlsm" << true;
}

// Checks that a refusal comes before any effect: no dialog is shown and the folder is as it was.
void TestGridExport::refusedNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, refused);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    BandedGrid grid;
    fillGrid(grid, 3);
    // filePath("") would give the folder's own path, so the empty name is passed on as an empty
    // string.
    const QString path = fileName.isEmpty() ? QString() : folder.filePath(fileName);
    // The folder is created so that a refusal can only come from the extension and not from a
    // missing folder. It has to exist before the listing below is taken.
    if (fileName.contains(u'/'))
        QVERIFY(QDir(folder.path()).mkdir(fileName.section(u'/', 0, 0)));
    const QStringList before = entries(folder.path());
    // Returning is right only for a row that is not refused, and throwing only for one that is, so
    // each branch checks the flag.
    try {
        templates::ExportaGridExcel(grid, path);
        QVERIFY(!refused);
    } catch (const Error& e) {
        QVERIFY(refused);
        QCOMPARE(e.message(), QString("Extensão de arquivo não suportada!"));
    }
    QVERIFY(dialogs->shown.isEmpty());
    QCOMPARE(entries(folder.path()), before);
}

// The last two rows differ in the button pressed: No must behave like a cancelled dialog, Yes must
// return the path chosen.
void TestGridExport::chooseFile_data()
{
    QTest::addColumn<QString>("answer"); // file name chosen in the dialog; empty cancels
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("overwrite"); // -1 not asked, else the button pressed
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("proposed"); // handed to the dialog; empty: none
    QTest::newRow("cancelled") << "" << false << -1 << false << "";
    QTest::newRow("new file") << "nova.xlsx" << false << -1 << true
                              << "Conciliacao_01_2025-03.xlsx";
    // The test recognises this row by its name, which starts with "no documents", and leaves out
    // the Documents folder.
    QTest::newRow("no documents folder")
        << "nova.xlsx" << false << -1 << true << "Conciliacao_02_2025-04.xlsx";
    // The chooser returns the typed name as it is; refusing the extension is left to
    // ExportaGridExcel.
    QTest::newRow("csv typed") << "nova.csv" << false << -1 << true << "";
    QTest::newRow("existing, no") << "velha.xls" << true << int(ui::DialogButton::No) << false
                                  << "";
    QTest::newRow("existing, yes")
        << "velha.xls" << true << int(ui::DialogButton::Yes) << true << "/tmp/fixa.xlsx";
}

// Follows the sequence a caller uses: ask for a file with EscolheArquivoExportacao, then export to
// whatever came back.
void TestGridExport::chooseFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, exists);
    QFETCH(int, overwrite);
    QFETCH(bool, chosen);
    QFETCH(QString, proposed);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    // A home of the test's own, with or without its documents folder.
    const QByteArray home = qgetenv("HOME");
    // Declared after the temporary folder, so HOME is put back before the folder is deleted, also
    // when a failed check returns early.
    auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    qputenv("HOME", QFile::encodeName(folder.path()));
    const bool documentsFolder = !QByteArray(QTest::currentDataTag()).startsWith("no documents");
    if (documentsFolder)
        QVERIFY(QDir(folder.path()).mkdir("Documents"));
    const QString path = answer.isEmpty() ? QString() : folder.filePath(answer);
    // The length is given because the text contains a zero byte, where a plain string would end:
    // 13 characters and 3 bytes make 16.
    const QByteArray old("old workbook \x00\x01\x02", 16);
    if (exists)
        writeFile(path, old);
    // The save answer is for the first dialog, the button for the question that may follow. A
    // button is queued only in the rows that expect that question.
    dialogs->saveAnswers.enqueue(path);
    if (overwrite >= 0)
        dialogs->answers.enqueue(ui::DialogButton(overwrite));

    const QString result = templates::EscolheArquivoExportacao(proposed);

    // Cancelling and answering No both come back as an empty string, so the caller needs a single
    // test.
    QCOMPARE(result, chosen ? path : QString());
    // One question about an existing file at most: the dialog itself asks none.
    QCOMPARE(dialogs->shown.size(), overwrite >= 0 ? 2 : 1);
    QCOMPARE(dialogs->shown[0].kind, QString("save"));
    // A bare name is proposed in the documents folder (the home folder without one), a full
    // one as it is.
    const QString expected = proposed.isEmpty() || proposed.startsWith(u'/') ? proposed
                             : documentsFolder ? folder.filePath("Documents/" + proposed)
                                               : folder.filePath(proposed);
    // With "Conciliacao_01_2025-03.xlsx" proposed, the dialog starts at
    // Documents/Conciliacao_01_2025-03.xlsx in the test's home. "/tmp/fixa.xlsx" stays as it is,
    // and an empty proposal stays empty.
    QCOMPARE(dialogs->shown[0].text, expected);
    QCOMPARE(dialogs->shown[0].title, QString("Exportar dados do grid"));
    QCOMPARE(dialogs->shown[0].filter, QString("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"));
    if (overwrite >= 0) {
        QCOMPARE(dialogs->shown[1].kind, QString("confirmation"));
        QCOMPARE(dialogs->shown[1].text, QString("Arquivo já existe. Deseja substituí-lo?"));
        QCOMPARE(dialogs->shown[1].buttons,
                 (QList<ui::DialogButton>{ui::DialogButton::Yes, ui::DialogButton::No}));
    }
    // The caller exports to what it got: nothing at all when refused or cancelled.
    BandedGrid grid;
    // The result goes to the exporter even when it is empty, which must do nothing. Only the .csv
    // row is held back, because the exporter throws for it.
    fillGrid(grid, 3);
    if (!result.endsWith(".csv"))
        templates::ExportaGridExcel(grid, result);
    // Byte for byte the old contents, after both the question and the export call that follows it.
    if (exists && !chosen)
        QCOMPARE(readAll(path), old);
    // Nothing new may appear: only the Documents folder, if the row has one, and the file that was
    // there before.
    if (!chosen)
        QCOMPARE(entries(folder.path()),
                 (documentsFolder ? QStringList{"Documents"} : QStringList()) +
                     (exists ? QStringList{answer} : QStringList()));
}

// Each row makes the write fail for a different reason, with the target's extension itself
// accepted.
void TestGridExport::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("reason"); // what the message says after the path
    QTest::newRow("a folder as target") << "pasta.xlsx" << 10 << "é uma pasta";
    QTest::newRow("folder missing") << "falta/grade.xlsx" << 10 << "arquivo ou pasta inexistente";
    // The captions take the first line, so 65,536 rows need 65,537 lines, one more than the sheet
    // holds. One row fewer would fit.
    QTest::newRow("too many rows for xls")
        << "grade.xls" << 65536
        << "A linha 65.537 passa das 65.536 linhas que uma aba deste formato comporta.";
}

// Expects an Error whose text gives the path and the reason, no dialog, and the user's old file
// intact.
void TestGridExport::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(int, rows);
    QFETCH(QString, reason);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString path = folder.filePath(target);
    const QByteArray old("the user's old workbook");
    QString oldFile = path;
    // When the target is itself a folder, the old contents go into a file inside it, which shows
    // that the folder was neither replaced nor emptied.
    if (target == "pasta.xlsx") {
        QVERIFY(QDir(folder.path()).mkdir(target));
        oldFile = path + "/dentro.txt";
    }
    // In the "falta/" row the parent folder does not exist, so there is no place for an old file
    // and none to check afterwards.
    if (!target.startsWith("falta/"))
        writeFile(oldFile, old);
    const QStringList before = entries(folder.path());

    BandedGrid grid;
    fillGrid(grid, rows);
    try {
        templates::ExportaGridExcel(grid, path);
        // QFAIL returns from the test, so an export that does not throw stops here.
        QFAIL("the export reported success");
    } catch (const Error& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason));
    }
    QVERIFY(dialogs->shown.isEmpty());
    QCOMPARE(entries(folder.path()), before); // no temporary left behind
    if (!target.startsWith("falta/"))
        QCOMPARE(readAll(oldFile), old);
}

// The limit counts UTF-16 units and not bytes, which the accented letters show: each is one unit
// but two bytes in UTF-8.
void TestGridExport::overlongTextIsCut_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("texts");   // the names of rows 1, 2, ...
    QTest::addColumn<QStringList>("written"); // as read back
    QTest::addColumn<QString>("warning");
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString accented(40000, QChar(0xE1));
    // 32,766 letters plus the emoji's two units make 32,768, one too many. Cutting at 32,767 would
    // keep half of the pair, so the cut falls one unit earlier and 32,766 letters remain.
    const QString pairAtTheEdge = QString(32766, u'x') + emoji; // cut between the pair's halves
    const QString warning = QString::fromUtf8(
        "2 textos passavam do limite de 32.767 caracteres de uma célula de planilha e foram "
        "cortados: linha 3, coluna B (\"Razão Social\"); linha 4, coluna B (\"Razão Social\").");
    // Skipping the six characters of "grade." leaves the extension as the row name.
    for (const char* fileName : {"grade.xlsx", "grade.xls"})
        QTest::newRow(fileName + 6)
            << fileName << QStringList{"curto", accented, pairAtTheEdge}
            << QStringList{"curto", accented.left(32767), QString(32766, u'x')} << warning;
}

// A text longer than a cell holds is cut, the rest of the workbook is written, and the user
// learns which cells were cut.
void TestGridExport::overlongTextIsCut()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, written);
    QFETCH(QString, warning);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    BandedGrid grid;
    grid.setColumns({{"code", "Código", "CODIGO", 0, 0, 50},
                     {"name", "Razão Social", "RAZAO_SOCIAL", 0, 1, 120}});
    auto source = std::make_unique<grid::TableSource>(QStringList{"CODIGO", "RAZAO_SOCIAL"});
    // The grid is not sorted, so row r of the source is sheet row r + 1, below the captions.
    for (int r = 0; r < texts.size(); ++r)
        source->addRow({qint64(r + 1), texts[r]});
    grid.setSource(std::move(source));

    templates::ExportaGridExcel(grid, path);

    // The warning about the cuts comes first, then the usual message, since the export did
    // succeed.
    QCOMPARE(dialogs->shown.size(), 2);
    QCOMPARE(dialogs->shown[0].kind, QString("warning"));
    QCOMPARE(dialogs->shown[0].text, warning);
    QCOMPARE(dialogs->shown[1].text, "Exportação do grid concluída.\nArquivo: " + path);
    // "grade.xlsx" does not end with "xls", so this test is enough to tell the formats apart.
    const auto sheets =
        fileName.endsWith("xls") ? test::readXlsWithXlrd(path) : test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(1));
    const test::CellMap& cells = sheets[0].cells;
    // The codes are checked too: they show that the neighbouring cells survive a cut.
    for (int r = 0; r < written.size(); ++r) {
        QCOMPARE(cells.at({r + 1, 1}).value.toString(), written[r]);
        QCOMPARE(cells.at({r + 1, 0}).value.toDouble(), double(r + 1));
    }
}

void TestGridExport::bandedExportReadsOnItsOwn_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xlsx") << "conciliacao.xlsx";
    QTest::newRow("xls") << "conciliacao.xls";
}

// The consultation's grid as an accountant opens it: bands told apart by their captions and
// colours, amounts in the grid's format, one totals row equal to the footer and to the sum
// of the rows, the captions frozen and filterable, no column narrower than its texts.
void TestGridExport::bandedExportReadsOnItsOwn()
{
    QFETCH(QString, fileName);
    const bool xlsx = fileName.endsWith("xlsx");
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    BandedGrid grid;
    test::setConsultationLayout(grid);
    // Amounts in thousandths: 1234567891 stands for 1234567.891. Column sums computed on these
    // integers are exact. The second column adds up to -5 + 15 + 5 = 15, or 0.015, halfway between
    // two values of two decimals, so rounding is compared as well.
    const QList<QList<qint64>> rows{
        {1234567891, -5, 0, 1005, 1, 2, 3, 4, 5, 6, 7, 8},
        {-99999999995, 15, 25, 35, 45, 55, 65, 75, 85, 95, 105, 115},
        {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, -1234567891},
    };
    grid.setSource(test::consultationRows(rows));

    templates::ExportaGridExcel(grid, path);

    const auto sheets = xlsx ? test::readXlsx(path) : test::readXls(path);
    const auto layouts = test::readLayout(path);
    QCOMPARE(sheets.size(), size_t(1));
    QCOMPARE(layouts.size(), size_t(1));
    const test::CellMap& cells = sheets[0].cells;
    const test::SheetLayout& layout = layouts[0];

    // Row 1: the bands, each caption merged over its four columns in its colour.
    const QStringList bands{"Financeiro", "Contabil", "Diferença"};
    const QStringList colours{"A7F3BA", "94C9FE", "E77471"};
    // Each merge is row, first column, last column. Band b covers columns 2 + 4 * b to 5 + 4 * b,
    // after the two columns that belong to no band.
    QCOMPARE(layout.merges, (QList<test::SheetLayout::Merge>{{0, 2, 5}, {0, 6, 9}, {0, 10, 13}}));
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(cells.at({0, 2 + 4 * b}), (Cell{Cell::Text, bands[b]}));
        // A merged cell shows the look of its first cell.
        QCOMPARE(layout.looks.at({0, 2 + 4 * b}).fill, colours[b]);
        QVERIFY(layout.looks.at({0, 2 + 4 * b}).bold);
        for (int c = 2 + 4 * b; c < 6 + 4 * b; ++c)
            QCOMPARE(layout.looks.at({1, c}).fill, colours[b]);
    }
    // The two columns before the bands have nothing written above their captions.
    QCOMPARE(cells.count({0, 0}) + cells.count({0, 1}), size_t(0));
    // Row 2: the column captions, bold.
    for (int c = 0; c < grid.columns().size(); ++c) {
        QCOMPARE(cells.at({1, c}), (Cell{Cell::Text, grid.columns()[c].caption}));
        QVERIFY(layout.looks.at({1, c}).bold);
    }
    // The rows: amounts as numbers in the grid's format.
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(cells.at({2 + r, 0}), (Cell{Cell::Number, double(1000 + r)}));
        for (int a = 0; a < 12; ++a) {
            QCOMPARE(cells.at({2 + r, 2 + a}), (Cell{Cell::Number, rows[r][a] / 1000.0}));
            QCOMPARE(layout.looks.at({2 + r, 2 + a}).numberFormat, QString("#,##0.00"));
            QVERIFY(!layout.looks.at({2 + r, 2 + a}).bold);
        }
    }
    // The totals: the footer's figures, which are the sums of the rows.
    const int total = 2 + int(rows.size());
    QCOMPARE(cells.at({total, 0}), (Cell{Cell::Number, double(rows.size())}));
    QCOMPARE(cells.at({total, 1}), (Cell{Cell::Text, QString("Total")}));
    QCOMPARE(grid.footerText("DBTVConsultaCodigo"), QString::number(rows.size()));
    // The total is held against three things: the hand-made sum as text, the grid's footer, and
    // the sum of the cells read back.
    for (int a = 0; a < 12; ++a) {
        QList<qint64> column;
        double sumOfCells = 0;
        for (int r = 0; r < rows.size(); ++r) {
            column << rows[r][a];
            sumOfCells += cells.at({2 + r, 2 + a}).value.toDouble();
        }
        const double written = cells.at({total, 2 + a}).value.toDouble();
        QCOMPARE(cells.at({total, 2 + a}).kind, Cell::Number);
        QCOMPARE(report::formatNumber("#,0.00", written, report::FormatSettings::brazilian()),
                 test::handSum(column));
        QCOMPARE(grid.footerText("col_" + test::kAmountFields[a]), test::handSum(column));
        // Adding doubles leaves tiny errors, so the two sums are compared within half a
        // thousandth, less than the smallest step of the data.
        QVERIFY2(qAbs(written - sumOfCells) < 0.0005,
                 qPrintable(QString("%1 against %2").arg(written).arg(sumOfCells)));
        QCOMPARE(layout.looks.at({total, 2 + a}).numberFormat, QString("#,##0.00"));
        QVERIFY(layout.looks.at({total, 2 + a}).bold);
    }
    QCOMPARE(cells.count({total + 1, 0}), size_t(0));

    QCOMPARE(layout.frozenRows, 2);
    // The filter on the captions over the rows, the totals left out of it.
    QCOMPARE(layout.autoFilter, QString("A2:N%1").arg(total));
    for (int c = 0; c < grid.columns().size(); ++c) {
        // Takes the longest of the caption and the texts as the grid formats them, then asks for
        // one character more. A column without a stored width fails too.
        int longest = int(grid.columns()[c].caption.size());
        for (int r = 0; r < rows.size(); ++r)
            longest = std::max(longest, int(grid.cellText(r, grid.columns()[c].name).size()));
        QVERIFY2(layout.widths.count(c) && layout.widths.at(c) >= longest + 1,
                 qPrintable(QString("column %1: %2 for %3 characters")
                                .arg(c)
                                .arg(layout.widths.count(c) ? layout.widths.at(c) : 0)
                                .arg(longest)));
    }
}

// A period that is exactly one calendar month is named by year and month; other periods get both
// dates.
void TestGridExport::proposedFileName_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    QTest::newRow("one month") << 1.0 << QDate(2025, 3, 1) << QDate(2025, 3, 31)
                               << "Conciliacao_01_2025-03.xlsx";
    // The 29th is the last day only in a leap year, so the month's real length has to be used.
    QTest::newRow("February of a leap year")
        << 12.0 << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "Conciliacao_12_2024-02.xlsx";
    // One day short of the whole month, so the short form does not apply.
    QTest::newRow("part of a month") << 3.0 << QDate(2025, 3, 1) << QDate(2025, 3, 30)
                                     << "Conciliacao_03_2025-03-01_2025-03-30.xlsx";
    // The company number is padded to two digits but not cut: 105 keeps its three.
    QTest::newRow("across months") << 105.0 << QDate(2025, 3, 10) << QDate(2025, 4, 9)
                                   << "Conciliacao_105_2025-03-10_2025-04-09.xlsx";
    // Invalid dates leave the period out together with its separator.
    QTest::newRow("no period") << 1.0 << QDate() << QDate() << "Conciliacao_01.xlsx";
}

void TestGridExport::proposedFileName()
{
    QFETCH(double, company);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    QCOMPARE(dbutil::proposedFileName("Conciliacao", company, from, to, "xlsx"), name);
}

// A text of the database that a spreadsheet program would take for a formula is exported as
// a text cell, as it is, in both formats.
void TestGridExport::formulaLikeTextsStayTexts()
{
    QFETCH(QString, fileName);
    QFETCH(bool, legacy);
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    // The texts start with =, +, -, @ and a tab. Losing or adding a leading character would show,
    // because the whole text is compared.
    const QStringList texts{QStringLiteral("=HYPERLINK(\"http://example.com/\",\"clique\")"),
                            QStringLiteral("+55 11 5555-0000"), QStringLiteral("-2+3"),
                            QStringLiteral("@SUM(A1:A2)"), QStringLiteral("\t=1+1")};
    BandedGrid grid;
    grid.setColumns({{"code", "Código", "CODIGO", 0, 0, 50},
                     {"name", "Razão Social", "RAZAO_SOCIAL", 0, 1, 120}});
    auto source = std::make_unique<grid::TableSource>(QStringList{"CODIGO", "RAZAO_SOCIAL"});
    for (int r = 0; r < texts.size(); ++r)
        source->addRow({qint64(r), texts[r]});
    grid.setSource(std::move(source));

    templates::ExportaGridExcel(grid, path);

    const auto sheets = legacy ? test::readXls(path) : test::readXlsx(path);
    QCOMPARE(sheets.size(), size_t(1));
    for (int viewRow = 0; viewRow < grid.rowCount(); ++viewRow) {
        const auto found = sheets[0].cells.find({viewRow + 1, 1});
        QVERIFY(found != sheets[0].cells.end());
        // Comparing the descriptions covers the cell's kind as well as its text, and a failure
        // prints both in readable form.
        QCOMPARE(test::describe(found->second),
                 test::describe({Cell::Text, texts[grid.sourceRow(viewRow)]}));
    }
}

// The grids under test have real views, which need the application object that QTEST_MAIN creates
// before running the slots.
QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
