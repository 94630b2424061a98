// finctb-report: option parsing, the CSV it writes, and how it fails.
#include "CsvWriter.h"
#include "DivergenceWorld.h"
#include "ReportOptions.h"
#include "WorldSession.h"

#include "balance/BalanceStatement.h"
#include "balance/ComparisonParts.h"
#include "balance/ComparisonResult.h"
#include "balance/DetailStatement.h"
#include "balance/StatementRegistry.h"
#include "platform/core/Decimal.h"
#include "support/AmountFields.h"
#include "support/SheetReaders.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace finctb;
using namespace finctb::test;
using finctb::tools::ReportOptions;

namespace {

// What one run of the tool left behind. An exit code of -1 stands for a run that crashed or was
// killed; a process that ends by itself cannot return it, so it never matches an expected status.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool; with fileLimitKiB > 0 under that limit on the size of the files it writes
// (writes beyond it fail as on a full disk), with the environment changes given, and with
// stdoutFile its standard output appended to that file.
ToolRun runTool(const QStringList& arguments, int fileLimitKiB = 0,
                const QStringList& environment = {}, const QString& stdoutFile = {})
{
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile, QIODevice::Append);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& assignment : environment)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    p.setProcessEnvironment(env);
    const QString tool =
        qEnvironmentVariable("FINCTB_BINARY_DIR") + QStringLiteral("/tools/finctb-report");
    if (fileLimitKiB > 0)
        p.start(
            QStringLiteral("bash"),
            QStringList{
                "-c",
                QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(fileLimitKiB),
                tool} +
                arguments);
    else
        p.start(tool, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill(); // a run that hangs fails as a crash, not with the status it had before
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QStringList baseArguments(const QString& conninfo)
{
    // A valid search without an output option, which callers append. An option repeated after
    // these takes effect in place of the one here: options() gives --from a second time that way,
    // and writesTheDetail gives --db.
    return {"--db", conninfo, "--company",  "1",    "--branches",
            "0,1",  "--from", "2024-03-01", "--to", "2024-03-31"};
}

QList<QStringList> readCsv(const QString& path)
{
    QFile file(path);
    // A missing file reads as no records, so a caller should check the count, or use value(),
    // before indexing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(file.readAll());
}

// A workbook for people, as the consultation's export reads: the search's lines (if any), a
// band row, the captions (`captions`) frozen with filter buttons over the rows, amounts as
// numbers in "#,##0.00", rows of sums whose last is the total (the result's `resultRows`,
// then each amount column's sum to the cent of the rows above them), and the sheet
// "Parâmetros". Gives the data rows' cells, by row from
// 0, for the caller's own checks.
std::map<int, std::map<int, Cell>>
checkReadableWorkbook(const QString& path, const QString& sheetName, const QStringList& captions,
                      int resultRows, QMap<QString, Cell>* parameters = nullptr)
{
    std::map<int, std::map<int, Cell>> rows;
    const std::vector<SheetContents> sheets = readXlsx(path);
    const std::vector<SheetLayout> layouts = readLayout(path);
    if (sheets.size() != 2 || sheets[0].name != sheetName ||
        sheets[1].name != QStringLiteral("Parâmetros")) {
        qWarning("sheets: %d, %s", int(sheets.size()),
                 sheets.empty() ? "" : qPrintable(sheets[0].name));
        return {};
    }
    const CellMap& cells = sheets[0].cells;
    int last = 1;
    for (const auto& [position, cell] : cells)
        last = std::max(last, position.first);
    // The captions' row, under the search's lines and the bands.
    int top = -1;
    for (int r = 0; r <= last && top < 0; ++r) {
        bool all = true;
        for (int c = 0; c < captions.size() && all; ++c) {
            const auto found = cells.find({r, c});
            all = found != cells.end() && found->second == Cell{Cell::Text, captions[c]};
        }
        if (all)
            top = r;
    }
    if (top < 0) {
        const auto found = cells.find({1, 0});
        qWarning("no row of captions; row 2 starts with %s",
                 found == cells.end() ? "none" : qPrintable(describe(found->second)));
        return {};
    }
    // The sums under the rows: each kind's subtotal, then the total.
    const QStringList sumCaptions{"Total", balance::netTotalCaption(), "Clientes", "Fornecedores",
                                  "Ambos"};
    int firstSum = last;
    for (const auto& [position, cell] : cells)
        if (position.first > top && position.first < firstSum && cell.kind == Cell::Text &&
            sumCaptions.contains(cell.value.toString()))
            firstSum = position.first;
    std::vector<core::DecimalSum> sums(size_t(captions.size()));
    std::set<int> amountColumns;
    const SheetLayout& layout = layouts[0];
    for (const auto& [position, cell] : cells) {
        if (position.first <= top)
            continue;
        if (position.first < firstSum) {
            rows[position.first - top - 1][position.second] = cell;
            if (cell.kind == Cell::Number &&
                layout.looks.at(position).numberFormat == QLatin1String("#,##0.00")) {
                sums[size_t(position.second)].add(QString::number(cell.value.toDouble(), 'f', 2));
                amountColumns.insert(position.second);
            }
        }
    }
    const auto problem = [&](const QString& what) {
        qWarning("%s: %s", qPrintable(path), qPrintable(what));
        rows.clear();
    };
    if (layout.frozenRows != top + 1)
        problem(QStringLiteral("frozen rows %1").arg(layout.frozenRows));
    if (layout.autoFilter.isEmpty())
        problem(QStringLiteral("no filter"));
    if (cells.count({last, 0}) == 0 || cells.at({last, 0}).value.toInt() != resultRows)
        problem(QStringLiteral("the totals row does not count %1 rows").arg(resultRows));
    for (int c : amountColumns) {
        const auto total = cells.find({last, c});
        if (total == cells.end() || total->second.kind != Cell::Number ||
            QString::number(total->second.value.toDouble(), 'f', 2) !=
                sums[size_t(c)].total().rounded(2).toString())
            problem(QStringLiteral("column %1: the total is not the sum of its rows").arg(c));
    }
    if (parameters)
        for (const auto& [position, cell] : sheets[1].cells)
            if (position.second == 1)
                (*parameters)[sheets[1].cells.at({position.first, 0}).value.toString()] = cell;
    return rows;
}

// The spreadsheet CSV of a result: captions instead of the statement's names, and for each
// shown field the machine CSV's value with a decimal comma.
void compareSpreadsheetCsv(const QByteArray& excel, const QList<QStringList>& machine,
                           const QStringList& fields, const QStringList& captions)
{
    QVERIFY(excel.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = parseCsv(excel.mid(3), u';');
    QCOMPARE(records.value(0), captions);
    QCOMPARE(records.size(), machine.size());
    for (int r = 1; r < records.size(); ++r)
        for (int c = 0; c < fields.size(); ++c) {
            const qsizetype from = machine[0].indexOf(fields[c]);
            QVERIFY2(from >= 0, qPrintable(fields[c]));
            QCOMPARE(records[r][c], QString(machine[r][from]).replace(u'.', u','));
        }
}

const QStringList kComparisonCaptions{"Código",
                                      "Razão Social",
                                      "Tipo",
                                      "Status",
                                      "Financeiro Inicio",
                                      "Financeiro Débito",
                                      "Financeiro Crédito",
                                      "Financeiro Final",
                                      "Contabil Inicio",
                                      "Contabil Débito",
                                      "Contabil Crédito",
                                      "Contabil Final",
                                      "Diferença Inicio",
                                      "Diferença Débito",
                                      "Diferença Crédito",
                                      "Diferença Final"};
// A function: test::kAmountFields is another file's, not yet there when this one starts.
QStringList comparisonFields()
{
    return QStringList{"CODIGO", "RAZAO_SOCIAL", "TIPO", "STATUS"} + test::kAmountFields;
}

// The comparison's workbook holds what the CSV holds, as the consultation's export lays it
// out: the search's lines, band captions over column captions, the grid's columns of each
// row (amounts as numbers in "#,##0.00"), a row per kind's subtotal and one totals row with
// the row counts and the exact sums, printed landscape one page wide; then the sheet
// "Parâmetros". None of the statement's own column names shows.
void compareComparisonWorkbook(const QString& xlsxPath, const QList<QStringList>& csv)
{
    const std::vector<SheetContents> sheets = readXlsx(xlsxPath);
    const std::vector<SheetLayout> layouts = readLayout(xlsxPath);
    QCOMPARE(sheets.size(), size_t(2));
    QCOMPARE(sheets[0].name, QStringLiteral("Comparação"));
    QCOMPARE(sheets[1].name, QStringLiteral("Parâmetros"));
    const CellMap& cells = sheets[0].cells;
    const QStringList fields =
        QStringList{"CODIGO", "RAZAO_SOCIAL", "TIPO", "STATUS"} + test::kAmountFields;
    const QStringList captions{"Código",  "Razão Social", "Tipo",    "Status", "Inicio",  "Débito",
                               "Crédito", "Final",        "Inicio",  "Débito", "Crédito", "Final",
                               "Inicio",  "Débito",       "Crédito", "Final"};
    // Above the table, the search it is the result of, then an empty row.
    int top = 0;
    while (cells.count({top, 4}) == 0 && top < 40)
        ++top;
    QVERIFY2(top >= 8, "no lines above the table");
    CellMap expected;
    for (int r = 0; r < top - 1; ++r) {
        QCOMPARE(cells.at({r, 0}).kind, Cell::Text);
        expected[{r, 0}] = cells.at({r, 0});
    }
    QVERIFY(cells.at({0, 0}).value.toString().startsWith("Empresa: 01 - "));
    QVERIFY(std::any_of(expected.begin(), expected.end(), [](const auto& line) {
        return line.second.value.toString().startsWith("Pesquisado em ");
    }));
    expected[{top, 4}] = {Cell::Text, QStringLiteral("Financeiro")};
    expected[{top, 8}] = {Cell::Text, QStringLiteral("Contabil")};
    expected[{top, 12}] = {Cell::Text, QStringLiteral("Diferença")};
    for (int c = 0; c < captions.size(); ++c)
        expected[{top + 1, c}] = {Cell::Text, captions[c]};
    // The sums of all rows and of each kind's (clients, suppliers, both when any).
    const QStringList kinds{"Cliente", "Fornecedor", "Ambos"};
    std::vector<core::DecimalSum> sums(size_t(fields.size()));
    std::map<QString, std::vector<core::DecimalSum>> kindSums;
    std::map<QString, int> kindRows;
    const int kindColumn = int(csv[0].indexOf("TIPO"));
    for (int r = 1; r < csv.size(); ++r) {
        const QString kind = csv[r][kindColumn];
        ++kindRows[kind];
        kindSums[kind].resize(size_t(fields.size()));
        for (int c = 0; c < fields.size(); ++c) {
            const QString& field = csv[r][int(csv[0].indexOf(fields[c]))];
            if (field.isEmpty())
                continue;
            bool isNumber = false;
            const double number = field.toDouble(&isNumber);
            expected[{top + r + 1, c}] =
                isNumber ? Cell{Cell::Number, number} : Cell{Cell::Text, field};
            if (c >= 4) {
                sums[size_t(c)].add(field);
                kindSums[kind][size_t(c)].add(field);
            }
        }
    }
    int line = top + int(csv.size()) + 1;
    const QStringList kindCaptions{"Clientes", "Fornecedores", "Ambos"};
    for (int k = 0; k < kinds.size(); ++k) {
        if (k == 2 && kindRows[kinds[k]] == 0)
            continue;
        kindSums[kinds[k]].resize(size_t(fields.size()));
        expected[{line, 0}] = {Cell::Number, double(kindRows[kinds[k]])};
        expected[{line, 1}] = {Cell::Text, kindCaptions[k]};
        for (int c = 4; c < 16; ++c)
            expected[{line, c}] = {Cell::Number,
                                   kindSums[kinds[k]][size_t(c)].total().toString().toDouble()};
        ++line;
    }
    const int total = line;
    expected[{total, 0}] = {Cell::Number, double(csv.size() - 1)};
    expected[{total, 1}] = {Cell::Text, balance::netTotalCaption()};
    for (int c = 4; c < 16; ++c)
        expected[{total, c}] = {Cell::Number, sums[size_t(c)].total().toString().toDouble()};
    for (const auto& [position, cell] : expected) {
        const auto found = cells.find(position);
        const QByteArray where = QStringLiteral("row %1 column %2: %3")
                                     .arg(position.first)
                                     .arg(position.second)
                                     .arg(describe(cell))
                                     .toUtf8();
        QVERIFY2(found != cells.end(), ("missing " + where).constData());
        QVERIFY2(found->second == cell,
                 (where + " read as " + describe(found->second).toUtf8()).constData());
    }
    QCOMPARE(cells.size(), expected.size());
    const SheetLayout& layout = layouts[0];
    QCOMPARE(layout.frozenRows, top + 2);
    QCOMPARE(layout.autoFilter,
             QStringLiteral("A%1:P%2").arg(top + 2).arg(top + 2 + int(csv.size()) - 1));
    QCOMPARE(layout.merges.size(), 3);
    for (int r = top + 2; r <= total; ++r)
        QCOMPARE(layout.looks.at({r, 4}).numberFormat, QStringLiteral("#,##0.00"));
    QVERIFY(layout.landscape);
    QCOMPARE(layout.fitToWidth, 1);
    // What produced the sheet, by name.
    QMap<QString, Cell> parameters;
    for (const auto& [position, cell] : sheets[1].cells)
        if (position.second == 1)
            parameters[sheets[1].cells.at({position.first, 0}).value.toString()] = cell;
    QCOMPARE(parameters.value("Linhas"), (Cell{Cell::Number, double(csv.size() - 1)}));
    QCOMPARE(parameters.value("Clientes").value.toString(), QStringLiteral("Sim"));
    QCOMPARE(parameters.value("Data inicial").kind, Cell::Date);
    QCOMPARE(parameters.value("Gerado em").kind, Cell::DateTime);
}

// The database the rows of one data-driven test share: the tool only reads it, so the world
// the first row builds serves them all.
class SharedWorld
{
public:
    const TestDatabase& get(const std::function<void(HostWorld&)>& build)
    {
        // Only the first call builds; a later call gets the existing database and its build
        // function is ignored. Rows that share a world must therefore pass the same function and
        // change nothing in it.
        if (!database_) {
            auto database = std::make_unique<TestDatabase>();
            PgConnPtr conn = database->connect();
            HostWorld w(conn.get());
            build(w);
            // Stored only when build has returned. If it throws, the half-built database is
            // dropped with the local pointer and the next call starts afresh.
            database_ = std::move(database);
        }
        return *database_;
    }

private:
    std::unique_ptr<TestDatabase> database_;
};

QStringList filesIn(const QTemporaryDir& dir)
{
    // Hidden lets temporaries with a leading dot show. System adds named pipes, device nodes and
    // dangling links, which QDir otherwise leaves out.
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The demo data's company 1 with its own branch and branches 1 to 4, March 2025.
QStringList demoArguments(const QString& conninfo)
{
    return {"--db",      conninfo, "--company",  "1",    "--branches",
            "0,1,2,3,4", "--from", "2025-03-01", "--to", "2025-03-31"};
}

struct PsqlRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a script in psql as a database administrator would, with CSV output.
PsqlRun runPsql(const QString& conninfo, const QByteArray& script)
{
    QProcess p;
    // -X skips a personal psqlrc that could change the output, -q drops messages that are not
    // rows, and "-f -" reads the script from standard input.
    p.start(QStringLiteral("psql"), {"-X", "-q", "--csv", "-d", conninfo, "-f", "-"});
    p.write(script);
    // Tells psql that the script has ended; without it psql would wait for more input until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// psql writes a numeric with its scale ("300.00"), the tool's CSV without trailing zeros.
QList<QStringList> withPlainNumbers(QList<QStringList> records)
{
    // Matches a whole field with digits on both sides of one point, so "300.00" becomes "300"
    // while integers, dates and texts stay as they are. Applying it to the tool's own CSV changes
    // nothing in numbers already plain, so both sides can go through it.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    for (QStringList& record : records)
        for (QString& field : record)
            if (decimal.match(field).hasMatch())
                field = tools::CsvWriter::number(field);
    return records;
}

} // namespace

class TestReportTool : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void numbers_data();
    void numbers();
    void writesTheComparison();
    void saysWhatTheListingLeavesOut_data();
    void saysWhatTheListingLeavesOut();
    void writesTheDetail();
    void writesTheCauses();
    void causesDateTheOpeningDifference();
    void refusedInput_data();
    void refusedInput();
    void printedScriptRunsInPsql_data();
    void printedScriptRunsInPsql();
    void explainedScriptShowsThePlan_data();
    void explainedScriptShowsThePlan();
    void everyRegisteredStatementRunsInPsql_data();
    void everyRegisteredStatementRunsInPsql();
    void cleanupTestCase() { demo_.reset(); }
    void outputTargets_data();
    void outputTargets();
    void textInAnyClientEncoding_data();
    void textInAnyClientEncoding();
    void helpTellsPasswordFilesAndTheScript();
    void helpListsEveryExitStatus();
    void outputsNamingOneFile_data();
    void outputsNamingOneFile();
    void fileNamesKeepTheirBytes();
    void emptyResult_data();
    void emptyResult();
    void overlongTextInTheWorkbook();
    void stopsOnSignal_data();
    void stopsOnSignal();
    void timeoutEndsAStalledRun_data();
    void timeoutEndsAStalledRun();
    void detailOfASharedCode_data();
    void detailOfASharedCode();
    void namedPipeWithoutReader_data();
    void namedPipeWithoutReader();
    void pipeNobodyReads_data();
    void pipeNobodyReads();
    void longFileNames_data();
    void longFileNames();
    void killedRunLeftoverIsRemoved_data();
    void killedRunLeftoverIsRemoved();
    void formulaLikeTexts();

private:
    // One database with the demo data for the tests that only read it.
    const TestDatabase& demo()
    {
        if (!demo_)
            demo_ = std::make_unique<TestDatabase>(TestDatabase::Demo);
        return *demo_;
    }
    std::unique_ptr<TestDatabase> demo_;
    SharedWorld refusalWorld_;
    SharedWorld targetWorld_;
    SharedWorld encodingWorld_;
    SharedWorld fileWorld_;
    // A small comparison for the tests of file names.
    const TestDatabase& fileWorld()
    {
        return fileWorld_.get([](HostWorld& w) {
            w.client(7, QStringLiteral("CLIENTE SETE"));
            w.receivable({{"codigo_cliente", 7}});
        });
    }
};

void TestReportTool::options_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    const QStringList none;
    // baseArguments gives no --base, so the end of its period, 31 March, must appear.
    QTest::newRow("base date defaults to the end date")
        << none << "dataBase" << QVariant(QDate(2024, 3, 31));
    QTest::newRow("base date given")
        << QStringList{"--base", "2024-03-20"} << "dataBase" << QVariant(QDate(2024, 3, 20));
    QTest::newRow("clients on") << none << "cliente" << QVariant(true);
    QTest::newRow("--no-clients") << QStringList{"--no-clients"} << "cliente" << QVariant(false);
    QTest::newRow("--no-suppliers")
        << QStringList{"--no-suppliers"} << "fornecedor" << QVariant(false);
    QTest::newRow("advances N") << none << "adiantamento" << QVariant(false);
    QTest::newRow("--advance") << QStringList{"--advance"} << "adiantamento" << QVariant(true);
    QTest::newRow("without movement N") << none << "favorecidoSemSaldo" << QVariant(false);
    QTest::newRow("--without-movement")
        << QStringList{"--without-movement"} << "favorecidoSemSaldo" << QVariant(true);
    QTest::newRow("--only-dif") << QStringList{"--only-dif"} << "statusDif" << QVariant(true);
    QTest::newRow("layout D") << none << "layout" << QVariant(QStringLiteral("D"));
    QTest::newRow("--layout S") << QStringList{"--layout", "S"} << "layout"
                                << QVariant(QStringLiteral("S"));
    QTest::newRow("freight on") << none << "contaCorrenteEntidade" << QVariant(true);
    QTest::newRow("--no-freight") << QStringList{"--no-freight"} << "contaCorrenteEntidade"
                                  << QVariant(false);
    // Without --entity the code is 0, which stands for all counterparts; refusedInput shows that 0
    // is therefore refused as a code for --detail.
    QTest::newRow("all counterparts") << none << "codigoFavorecido" << QVariant(0.0);
    QTest::newRow("--entity") << QStringList{"--entity", "42"} << "codigoFavorecido"
                              << QVariant(42.0);
    QTest::newRow("no accounts") << none << "conta" << QVariant(false);
    // The list also turns its own switch on. A caller never sets conta or especieTitulo
    // separately.
    QTest::newRow("--accounts switches CONTA on")
        << QStringList{"--accounts", "1001,1002"} << "conta" << QVariant(true);
    QTest::newRow("--kinds switches ESPECIE_TITULO on")
        << QStringList{"--kinds", "3"} << "especieTitulo" << QVariant(true);
    QTest::newRow("--detail names the counterpart")
        << QStringList{"--detail", "42"} << "codigoFavorecido" << QVariant(42.0);
    // 05/03 must read as 5 March; taken month first it would be 3 May. The --from given here
    // replaces the one in baseArguments.
    QTest::newRow("--from as DD/MM/YYYY")
        << QStringList{"--from", "05/03/2024"} << "dataInicial" << QVariant(QDate(2024, 3, 5));
    QTest::newRow("--to as DD/MM/YYYY")
        << QStringList{"--to", "29/03/2024"} << "dataFinal" << QVariant(QDate(2024, 3, 29));
    QTest::newRow("--base as DD/MM/YYYY")
        << QStringList{"--base", "20/03/2024"} << "dataBase" << QVariant(QDate(2024, 3, 20));
    // The row looks at the side switched off, the next one at the side that stays on.
    QTest::newRow("--kind C: the client side only")
        << QStringList{"--detail", "42", "--kind", "C"} << "fornecedor" << QVariant(false);
    QTest::newRow("--kind C keeps the clients")
        << QStringList{"--detail", "42", "--kind", "C"} << "cliente" << QVariant(true);
    QTest::newRow("--kind F: the supplier side only")
        << QStringList{"--detail", "42", "--kind", "F"} << "cliente" << QVariant(false);
}

void TestReportTool::options()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // An option is given once: extra's --from or --to stands for the base arguments' one.
    QStringList arguments = baseArguments("dbname=x");
    for (qsizetype i = 0; i + 1 < arguments.size();)
        if (extra.contains(arguments[i]))
            arguments.remove(i, 2);
        else
            i += 2;
    const ReportOptions o =
        tools::parseReportOptions(arguments + extra + QStringList{"--csv", "-"});
    const balance::BalanceParameters& p = o.parameters;
    const QVariantMap actual{{"dataInicial", p.dataInicial},
                             {"dataFinal", p.dataFinal},
                             {"dataBase", p.dataBase},
                             {"cliente", p.cliente},
                             {"fornecedor", p.fornecedor},
                             {"adiantamento", p.adiantamento},
                             {"favorecidoSemSaldo", p.favorecidoSemSaldo},
                             {"statusDif", p.statusDif},
                             {"layout", p.layout},
                             {"contaCorrenteEntidade", p.contaCorrenteEntidade},
                             {"codigoFavorecido", p.codigoFavorecido},
                             {"conta", p.conta},
                             {"especieTitulo", p.especieTitulo}};
    QCOMPARE(actual.value(field), value);
    QCOMPARE(o.branchCodes, (QStringList{"0", "1"}));
}

void TestReportTool::numbers_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("csv");
    QTest::newRow("scale zeros") << "-70.0000"
                                 << "-70";
    QTest::newRow("fraction kept") << "12.340"
                                   << "12.34";
    QTest::newRow("integer") << "100"
                             << "100";
    // Zeros are dropped after the decimal point alone; those of 100 itself must stay.
    QTest::newRow("tens kept") << "100.00"
                               << "100";
    // No bare point or empty text is left when all the decimals go.
    QTest::newRow("zero") << "0.00"
                          << "0";
    QTest::newRow("small") << "-0.0100"
                           << "-0.01";
}

void TestReportTool::numbers()
{
    QFETCH(QString, server);
    QFETCH(QString, csv);
    QCOMPARE(tools::CsvWriter::number(server), csv);
}

void TestReportTool::writesTheComparison()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    // The worked example, for a client whose name needs quoting.
    w.client(7, QStringLiteral("CLIENTE \"SETE\", LTDA"));
    const qint64 t = w.receivable({{"codigo_cliente", 7}});
    w.add("talor_fin.recebimento_titulo",
          {{"sequencial_titulo_receber", t}, {"data", HostWorld::day(3, 15)}, {"valor_bruto", 30}});
    w.receivable({{"valor", 12.34}, {"data_baixa", HostWorld::day(3, 10)}});

    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    const ToolRun run = runTool(baseArguments(database.conninfo()) + QStringList{"--csv", path});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.endsWith("\r\n"));
    const QList<QStringList> records = parseCsv(text);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], balance::balanceColumns());
    QCOMPARE(records[0].size(), 37);
    for (const QString& name : records[0])
        QCOMPARE(name, name.toUpper());

    // Ordered by name: "CLIENTE \"SETE\"..." sorts before "CLIENTE CEM".
    const QStringList& seven = records[1];
    QCOMPARE(seven[0], QStringLiteral("7"));
    QCOMPARE(seven[1], QStringLiteral("CLIENTE \"SETE\", LTDA"));
    QCOMPARE(seven.mid(2, 4), (QStringList{"0", "30", "100", "-70"}));
    QCOMPARE(seven[19], QStringLiteral("DIF"));
    QCOMPARE(seven[36], QStringLiteral("Cliente"));
    const QStringList& hundred = records[2];
    QCOMPARE(hundred[0], QStringLiteral("100"));
    QCOMPARE(hundred[4], QStringLiteral("12.34"));

    // The same through standard output, and as a workbook in the same run.
    const QString xlsx = dir.filePath("out.xlsx");
    const ToolRun toStdout =
        runTool(baseArguments(database.conninfo()) + QStringList{"--csv", "-", "--xlsx", xlsx});
    QCOMPARE(toStdout.exitCode, 0);
    QCOMPARE(toStdout.out, text);
    compareComparisonWorkbook(xlsx, records);
    const std::vector<SheetContents> sheets = readXlsx(xlsx);
    const CellMap& about = sheets[1].cells;
    QCOMPARE(about.at({1, 0}).value.toString(), QStringLiteral("Empresa"));
    QVERIFY2(about.at({1, 1}).value.toString().startsWith("01 - "),
             qPrintable(about.at({1, 1}).value.toString()));
    QCOMPARE(about.at({2, 1}).value.toString(), QStringLiteral("0, 1"));
    QCOMPARE(about.at({3, 1}), (Cell{Cell::Date, QDate(2024, 3, 1)}));
    QCOMPARE(about.at({4, 1}), (Cell{Cell::Date, QDate(2024, 3, 31)}));
    QCOMPARE(about.at({5, 1}), (Cell{Cell::Date, QDate(2024, 3, 31)}));

    // For a spreadsheet program set to Portuguese: the same fields, semicolons, decimal
    // commas, a byte-order mark.
    const QString excel = dir.filePath("excel.csv");
    const ToolRun forExcel =
        runTool(baseArguments(database.conninfo()) + QStringList{"--csv", excel, "--csv-excel"});
    QVERIFY2(forExcel.exitCode == 0, forExcel.err.constData());
    QFile excelFile(excel);
    QVERIFY(excelFile.open(QIODevice::ReadOnly));
    const QByteArray excelText = excelFile.readAll();
    // Read by people: the consultation's captions and columns.
    compareSpreadsheetCsv(excelText, records, comparisonFields(), kComparisonCaptions);
    const QList<QStringList> excelRecords = parseCsv(excelText.mid(3), u';');
    QCOMPARE(excelRecords[1][1], QStringLiteral("CLIENTE \"SETE\", LTDA"));
    QCOMPARE(excelRecords[2][5], QStringLiteral("12,34"));
}

void TestReportTool::saysWhatTheListingLeavesOut_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("divergentCodes"); // listed, in order
    QTest::addColumn<QStringList>("notices");        // on stderr and in "Parâmetros"
    const QString threeLeftOut = QString::fromUtf8(
        "3 contrapartes com saldos divergentes não listadas (sem movimento no período)");
    const QString ledgerOnly =
        QString::fromUtf8("1 saldo contábil sem título financeiro: 800,00 D");
    QTest::newRow("default") << QStringList{} << QStringList{}
                             << QStringList{threeLeftOut, ledgerOnly};
    QTest::newRow("without movement")
        << QStringList{"--without-movement"} << QStringList{"202", "101", "104"}
        << QStringList{ledgerOnly};
    QTest::newRow("ledger-only balances")
        << QStringList{"--ledger-only-balances"} << QStringList{"103"} << QStringList{threeLeftOut};
    QTest::newRow("both") << QStringList{"--without-movement", "--ledger-only-balances"}
                          << QStringList{"202", "101", "104", "103"} << QStringList{};
}

// April of the demo: nothing moves, and the differences of March carry on: three counterparts
// whose balances differ, and client 103, whose receipt of March was never booked, is left
// with a ledger balance (800,00 D) and no open title at all. The default listing shows none of
// them and says so; each option lists its own kind, after the other rows, the ledger-only
// balance with zero financial figures and its own cause.
void TestReportTool::saysWhatTheListingLeavesOut()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, divergentCodes);
    QFETCH(QStringList, notices);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("april.csv");
    const QString xlsxPath = dir.filePath("april.xlsx");
    QStringList arguments = demoArguments(demo().conninfo()).mid(0, 6) +
                            QStringList{"--from", "2025-04-01", "--to", "2025-04-30",
                                        // advance titles as ordinary ones, as the consultation
                                        "--advance"} +
                            options;
    const ToolRun run = runTool(arguments + QStringList{"--csv", csvPath, "--causes"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QString expectedErr;
    for (const QString& notice : std::as_const(notices))
        expectedErr += QStringLiteral("finctb-report: ") + notice + u'\n';
    QCOMPARE(QString::fromUtf8(run.err), expectedErr);

    const QList<QStringList> csv = readCsv(csvPath);
    QVERIFY(!csv.isEmpty());
    const QStringList& header = csv.first();
    const auto column = [&](const char* name) { return int(header.indexOf(QLatin1String(name))); };
    QStringList divergent;
    for (const QStringList& record : csv.mid(1))
        if (record[column("STATUS")] == QLatin1String("DIF") &&
            !divergent.contains(record[column("CODIGO")]))
            divergent << record[column("CODIGO")];
    QCOMPARE(divergent, divergentCodes);
    for (const QStringList& record : csv.mid(1)) {
        if (record[column("CODIGO")] != QLatin1String("103"))
            continue;
        QCOMPARE(record, csv.last()); // after the comparison's rows
        QCOMPARE(record[column("TIPO")], QStringLiteral("Cliente"));
        QCOMPARE(record[column("RAZAO_SOCIAL")], QStringLiteral("Supermercado Central S.A."));
        const auto amount = [&](const char* name) {
            return core::Decimal::parse(record[column(name)])
                .value_or(core::Decimal::fromInteger(-1));
        };
        for (const char* zero :
             {"VALOR_ANTERIOR_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO", "VALOR_CREDITO_FINANCEIRO",
              "VALOR_ATUAL_FINANCEIRO", "VALOR_DEBITO_CONTABIL", "VALOR_CREDITO_CONTABIL"})
            QCOMPARE(amount(zero), core::Decimal());
        QCOMPARE(amount("VALOR_ANTERIOR_CONTABIL"), core::Decimal::fromInteger(-800));
        QCOMPARE(amount("VALOR_ATUAL_CONTABIL"), core::Decimal::fromInteger(-800));
        QCOMPARE(record[column("CAUSA")],
                 QString::fromUtf8("Saldo contábil sem título financeiro"));
        QCOMPARE(amount("CAUSA_ATUAL"), core::Decimal::fromInteger(800));
    }

    // The workbook's "Parâmetros" say it too, one line each, and whether each option was on.
    const ToolRun workbook = runTool(arguments + QStringList{"--xlsx", xlsxPath});
    QVERIFY2(workbook.exitCode == 0, workbook.err.constData());
    QCOMPARE(workbook.err, run.err);
    const std::vector<SheetContents> sheets = readXlsx(xlsxPath);
    QStringList leftOut;
    QMap<QString, QString> about;
    for (const auto& [position, cell] : sheets.back().cells) {
        if (position.second != 1 || position.first == 0)
            continue;
        const QString name = sheets.back().cells.at({position.first, 0}).value.toString();
        if (name == QString::fromUtf8("Não listado"))
            leftOut << cell.value.toString();
        about[name] = cell.value.toString();
    }
    QCOMPARE(leftOut, notices);
    QCOMPARE(about.value(QString::fromUtf8("Incluir saldos contábeis sem título financeiro")),
             options.contains("--ledger-only-balances") ? QStringLiteral("Sim")
                                                        : QString::fromUtf8("Não"));
}

void TestReportTool::writesTheDetail()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    w.account(1120, "C");
    w.receivable(
        {{"numero_titulo", "DP-1"}, {"valor", 100.5}, {"data_baixa", HostWorld::day(3, 10)}});
    w.ledgerEntry(HostWorld::day(3, 10), "DP-1", {{1120, "D", 100.5, 100}});
    w.ledgerEntry(HostWorld::day(3, 12), "X-9", {{1120, "C", 40, 100}});
    w.receivable({{"codigo_cliente", 7}, {"numero_titulo", "OUTRO"}}); // another client's

    QTemporaryDir dir;
    const QString csv = dir.filePath("detail.csv");
    const QString xlsx = dir.filePath("detail.xlsx");
    const QStringList detail{"--detail", "100", "--csv", csv, "--xlsx", xlsx};
    const ToolRun run = runTool(baseArguments(database.conninfo()) + detail);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QList<QStringList> records = readCsv(csv);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], balance::detailColumns());
    // The workbook reads as the window: captions, the documents by date, totals.
    QMap<QString, Cell> about;
    const auto sheet = checkReadableWorkbook(xlsx, QStringLiteral("Detalhe 100"),
                                             {"Data", "Título", "Documento", "Origem", "O",
                                              "Conta Débito", "Conta Crédito", "Débito", "Crédito",
                                              "Débito", "Crédito", "Débito", "Crédito"},
                                             2, &about);
    QCOMPARE(int(sheet.size()), 2);
    QCOMPARE(sheet.at(0).at(0), (Cell{Cell::Date, QDate(2024, 3, 10)}));
    QCOMPARE(sheet.at(0).at(2), (Cell{Cell::Text, QStringLiteral("DP-1")}));
    QCOMPARE(sheet.at(0).at(3), (Cell{Cell::Text, QStringLiteral("Títulos a Receber")}));
    QCOMPARE(sheet.at(0).at(7), (Cell{Cell::Number, 100.5}));
    QCOMPARE(sheet.at(1).at(2), (Cell{Cell::Text, QStringLiteral("X-9")}));
    QCOMPARE(sheet.at(1).at(12), (Cell{Cell::Number, -40.0}));
    QCOMPARE(about.value("Código"), (Cell{Cell::Number, 100.0}));
    QCOMPARE(about.value("Documentos"), (Cell{Cell::Number, 2.0}));

    std::sort(records.begin() + 1, records.end());
    const int document = 0, date = 1, label = 4, finDebit = 8, ledgerDebit = 10, difCredit = 11,
              difDebit = 12;
    QCOMPARE(records[1][document], QStringLiteral("DP-1"));
    QCOMPARE(records[1][date], QStringLiteral("2024-03-10"));
    QCOMPARE(records[1][label], QStringLiteral("Títulos a Receber"));
    QCOMPARE(records[1][finDebit], QStringLiteral("100.5"));
    QCOMPARE(records[1][ledgerDebit], QStringLiteral("100.5"));
    QCOMPARE(records[1][difDebit], QStringLiteral("0"));
    QCOMPARE(records[2][document], QStringLiteral("X-9"));
    QCOMPARE(records[2][label], QString());
    QCOMPARE(records[2][difCredit], QStringLiteral("-40"));

    // For a spreadsheet program set to Portuguese: the window's captions, dates as it reads
    // them, the documents by date.
    const QString excel = dir.filePath("detail-excel.csv");
    const ToolRun forExcel = runTool(baseArguments(database.conninfo()) +
                                     QStringList{"--detail", "100", "--csv", excel, "--csv-excel"});
    QVERIFY2(forExcel.exitCode == 0, forExcel.err.constData());
    QFile excelFile(excel);
    QVERIFY(excelFile.open(QIODevice::ReadOnly));
    QList<QStringList> excelRecords = parseCsv(excelFile.readAll().mid(3), u';');
    QCOMPARE(excelRecords.value(0).mid(0, 3), (QStringList{"Data", "Título", "Documento"}));
    QCOMPARE(excelRecords.value(0).value(7), QStringLiteral("Financeiro Débito"));
    QCOMPARE(excelRecords[1][0], QStringLiteral("10/03/2024"));
    QCOMPARE(excelRecords[1][7], QStringLiteral("100,5"));
    QCOMPARE(excelRecords[2][2], QStringLiteral("X-9"));
    QVERIFY(QFile::remove(excel));

    // A failed run leaves both files as they were, and nothing beside them.
    QFile before(xlsx);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray workbook = before.readAll();
    const ToolRun failed =
        runTool(baseArguments(TestDatabase::serverConninfo() + " dbname=postgres") + detail);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains("database error"), failed.err.constData());
    QCOMPARE(readCsv(csv).size(), 3);
    QFile after(xlsx);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), workbook);
    QCOMPARE(filesIn(dir), (QStringList{"detail.csv", "detail.xlsx"}));
}

void TestReportTool::writesTheCauses()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    w.account(1120, "C");
    // Client 100: a title of 100 posted as 90, a posting of 40 without a movement, and a
    // balance moved by 5 that no posting explains.
    w.receivable({{"numero_titulo", "DP-1"}});
    w.ledgerEntry(HostWorld::day(3, 10), "DP-1", {{1120, "D", 90, 100}});
    w.ledgerEntry(HostWorld::day(3, 12), "X-9", {{1120, "C", 40, 100}});
    w.balance(1120, "DAC", 100, HostWorld::day(3, 10), 0, 90, 90);
    w.balance(1120, "DAC", 100, HostWorld::day(3, 12), 40, 0, 50);
    w.balance(1120, "DAC", 100, HostWorld::day(3, 20), 5, 0, 45);
    // Client 7 agrees.
    w.client(7, QStringLiteral("CLIENTE SETE"));
    w.receivable({{"codigo_cliente", 7}, {"numero_titulo", "DP-7"}, {"valor", 12.5}});
    w.ledgerEntry(HostWorld::day(3, 10), "DP-7", {{1120, "D", 12.5, 7}});
    w.balance(1120, "DAC", 7, HostWorld::day(3, 10), 0, 12.5, 12.5);

    QTemporaryDir dir;
    const QString csv = dir.filePath("causes.csv");
    const QString xlsx = dir.filePath("causes.xlsx");
    const ToolRun run = runTool(baseArguments(database.conninfo()) +
                                QStringList{"--causes", "--csv", csv, "--xlsx", xlsx});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = readCsv(csv);
    const QStringList causeColumns{"CAUSA",         "CAUSA_ANTERIOR", "CAUSA_DEBITO",
                                   "CAUSA_CREDITO", "CAUSA_ATUAL",    "OBSERVACAO"};
    QCOMPARE(records.value(0), balance::balanceColumns() + causeColumns);
    // The workbook: a row's figures once, each further cause on a line of its own under it,
    // so that the totals are the rows' and the causes' parts add up to the differences.
    const auto sheet = checkReadableWorkbook(
        xlsx, QStringLiteral("Comparação"),
        kComparisonCaptions.mid(0, 4) +
            QStringList{"Inicio", "Débito", "Crédito", "Final", "Inicio", "Débito", "Crédito",
                        "Final", "Inicio", "Débito", "Crédito", "Final", "Causa", "Inicio",
                        "Débito", "Crédito", "Final", "Observação"},
        2);
    QCOMPARE(int(sheet.size()), 4);
    QCOMPARE(sheet.at(0).at(16),
             (Cell{Cell::Text, QStringLiteral("Lançamento contábil sem movimento financeiro")}));
    QCOMPARE(sheet.at(0).at(15), (Cell{Cell::Number, -55.0}));
    QCOMPARE(sheet.at(1).at(0), (Cell{Cell::Number, 100.0}));
    QVERIFY(!sheet.at(1).count(15)); // the row's figures are not repeated
    QCOMPARE(sheet.at(2).at(16), (Cell{Cell::Text, QStringLiteral("Não explicado")}));
    QCOMPARE(sheet.at(2).at(19), (Cell{Cell::Number, -5.0}));
    QVERIFY(!sheet.at(3).count(16)); // client 7 agrees: no cause
    QStringList rows;
    for (const QStringList& r : records.mid(1))
        rows << QStringList{r[0], r[32], r[31], r[30], r[33], r[36]}.join(u' ') + u'|' +
                    r.mid(37).join(u'|');
    // Differences: opening, debits, credits, closing; each cause's parts add up to them.
    QCOMPARE(
        rows,
        (QStringList{
            "100 0 10 -45 -55 Cliente|Lançamento contábil sem movimento financeiro|0|0|-40|-40|",
            "100 0 10 -45 -55 Cliente|Valor divergente|0|10|0|-10|",
            "100 0 10 -45 -55 Cliente|Não explicado|0|0|-5|-5|",
            "7 0 0 0 0 Cliente||||||",
        }));

    const QString detail = dir.filePath("detail.csv");
    const ToolRun detailRun = runTool(baseArguments(database.conninfo()) +
                                      QStringList{"--detail", "100", "--causes", "--csv", detail});
    QVERIFY2(detailRun.exitCode == 0, detailRun.err.constData());
    QList<QStringList> documents = readCsv(detail);
    const QStringList documentColumns{"CAUSA", "OBSERVACAO"};
    QCOMPARE(documents.value(0), balance::detailColumns() + documentColumns);
    std::sort(documents.begin() + 1, documents.end());
    QCOMPARE(documents.size(), 3);
    QCOMPARE(documents[1].first(), QStringLiteral("DP-1"));
    QCOMPARE(documents[1].mid(15),
             (QStringList{"Valor divergente", "financeiro 100,00, contábil 90,00"}));
    QCOMPARE(documents[2].first(), QStringLiteral("X-9"));
    QCOMPARE(documents[2].mid(15),
             (QStringList{"Lançamento contábil sem movimento financeiro", QString()}));
}

// An opening difference says since when it has been there; a row whose opening balances
// agree says nothing of the kind.
void TestReportTool::causesDateTheOpeningDifference()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    DivergenceWorld fixture(w);

    QTemporaryDir dir;
    const QString csv = dir.filePath("causes.csv");
    const ToolRun run =
        runTool(baseArguments(database.conninfo()) + QStringList{"--causes", "--csv", csv});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = readCsv(csv);
    const qsizetype cause = records.value(0).indexOf("CAUSA");
    const qsizetype note = records.value(0).indexOf("OBSERVACAO");
    // indexOf gives -1 for a missing column. As the cause must be above 0 and the note behind it,
    // this one check proves that both exist.
    QVERIFY(cause > 0 && note > cause);
    QMap<QString, QStringList> notes;
    // Collected as a list for each code, so a second cause for one client would fail the
    // comparisons below and not overwrite the first.
    for (const QStringList& r : records.mid(1))
        notes[r[0]] << r[cause] + u'|' + r[note];
    QCOMPARE(notes.value("100"), QStringList{"Saldo inicial divergente|diverge desde 20/02/2024"});
    QCOMPARE(notes.value("8"), QStringList{"Lançamento contábil sem movimento financeiro|"});
}

void TestReportTool::refusedInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // @DB@: the test's database; @SERVER@: a database without the host's objects, so that
    // a refusal that comes only after running the statement shows as a database error;
    // @DIR@: an empty folder of the test's own, which every refusal must leave empty.
    const QString db = QStringLiteral("@DB@");
    const QStringList csv{"--csv", "@DIR@/out.csv"};
    const QStringList ok{"--db", db,       "--company",  "1",    "--branches",
                         "0",    "--from", "2024-03-01", "--to", "2024-03-31"};
    QStringList server = ok;
    server[1] = QStringLiteral("@SERVER@");
    QTest::newRow("unknown option") << ok + QStringList{"--colour"} + csv << 2 << "--colour";
    QTest::newRow("bad date") << QStringList{"--db", db,       "--company",  "1",    "--branches",
                                             "0",    "--from", "2024-02-30", "--to", "2024-03-31"} +
                                     csv
                              << 2 << "2024-02-30";
    QTest::newRow("non-numeric branch")
        << QStringList{"--db", db,       "--company",  "1",    "--branches",
                       "0,x1", "--from", "2024-03-01", "--to", "2024-03-31"} +
               csv
        << 2 << "x1";
    QTest::newRow("non-numeric account")
        << ok + QStringList{"--accounts", "1001,abc"} + csv << 2 << "abc";
    QTest::newRow("layout") << ok + QStringList{"--layout", "X"} + csv << 2 << "X";
    QTest::newRow("missing value") << csv + ok + QStringList{"--entity"} << 2 << "--entity";
    QTest::newRow("unknown branch")
        << QStringList{"--db", db,       "--company",  "1",    "--branches",
                       "0,99", "--from", "2024-03-01", "--to", "2024-03-31"} +
               csv
        << 2 << "99";
    QTest::newRow("unreachable database")
        << QStringList{"--db",       "host=/nonexistent-dir port=1 connect_timeout=2",
                       "--company",  "1",
                       "--branches", "0",
                       "--from",     "2024-03-01",
                       "--to",       "2024-03-31"} +
               csv
        << 1 << "connect";
    QTest::newRow("database error, both outputs")
        << server + csv + QStringList{"--xlsx", "@DIR@/out.xlsx"} << 1 << "database error";
    QTest::newRow("no output") << ok << 2 << "--csv, --xlsx or --pdf";
    QTest::newRow("csv-excel without csv")
        << ok + QStringList{"--csv-excel", "--xlsx", "@DIR@/out.xlsx"} << 2
        << "--csv-excel goes with --csv";
    QTest::newRow("PDF of a detail")
        << ok + QStringList{"--detail", "7", "--pdf", "@DIR@/out.pdf"} << 2 << "not a --detail";
    QTest::newRow("PDF in a missing folder, before the statement")
        << server + QStringList{"--pdf", "@DIR@/missing/out.pdf"} << 2
        << "cannot write @DIR@/missing/out.pdf: arquivo ou pasta inexistente";
    QTest::newRow("period ending before it starts")
        << QStringList{"--db", db,       "--company",  "1",    "--branches",
                       "0",    "--from", "2024-03-31", "--to", "2024-03-01"} +
               csv
        << 2 << "--to 2024-03-01 is before --from 2024-03-31";
    QStringList company = ok;
    company[3] = QStringLiteral("1234567");
    QTest::newRow("company that does not exist")
        << company + csv << 2 << "company 1234567 does not exist";
    company[3] = QStringLiteral("5"); // exists, not permitted to the user (see refusedInput)
    QTest::newRow("company the user may not see")
        << company + csv << 2 << "company 5 is not permitted";
    QTest::newRow("server notices leave one line")
        << QStringList{"--db",       db + " options='-c client_min_messages=debug5'",
                       "--company",  "1",
                       "--branches", "0,99",
                       "--from",     "2024-03-01",
                       "--to",       "2024-03-31"} +
               csv
        << 2 << "branch 99 is not an active branch of company 1";
    QTest::newRow("workbook to standard output")
        << ok + QStringList{"--xlsx", "-"} << 2 << "--xlsx needs a file name";
    QTest::newRow("one file for both outputs")
        << ok + csv + QStringList{"--xlsx", "@DIR@/out.csv"} << 2 << "same file";
    QTest::newRow("non-numeric detail") << ok + QStringList{"--detail", "x7"} + csv << 2 << "x7";
    QTest::newRow("detail of code 0")
        << ok + QStringList{"--detail", "0"} + csv << 2 << "0 names no client or supplier";
    QTest::newRow("detail and entity")
        << ok + QStringList{"--detail", "7", "--entity", "7"} + csv << 2 << "exclude each other";
    QTest::newRow("kind without a detail")
        << ok + QStringList{"--kind", "C"} + csv << 2 << "--kind goes with --detail";
    QTest::newRow("kind neither C nor F") << ok + QStringList{"--detail", "7", "--kind", "A"} + csv
                                          << 2 << "--kind: 'A' is neither C nor F";
    QTest::newRow("the client side of a search without clients")
        << ok + QStringList{"--detail", "7", "--kind", "C", "--no-clients"} + csv << 2
        << "--kind C and --no-clients exclude each other";
    QTest::newRow("CSV in a missing folder, before the statement")
        << server + QStringList{"--csv", "@DIR@/missing/out.csv"} << 2
        << "cannot write @DIR@/missing/out.csv";
    QTest::newRow("workbook in a missing folder, before the statement")
        << server + csv + QStringList{"--xlsx", "@DIR@/missing/out.xlsx"} << 2
        << "cannot write @DIR@/missing/out.xlsx";
    QTest::newRow("workbook named as a folder")
        << server + csv + QStringList{"--xlsx", "@DIR@"} << 2 << "is a folder";
    // The script is printed whole or not at all.
    QTest::newRow("script of a branch the company lacks")
        << QStringList{"--db", db,       "--company",  "1",    "--branches",
                       "0,99", "--from", "2024-03-01", "--to", "2024-03-31"} +
               QStringList{"--print-statement"}
        << 2 << "branch 99 is not an active branch of company 1";
    QTest::newRow("script without a database")
        << ok.mid(2) + QStringList{"--print-statement"} << 2 << "--db is required";
    QTest::newRow("script and an output")
        << ok + csv + QStringList{"--print-statement"} << 2 << "without --csv, --xlsx or --pdf";
    QTest::newRow("explain without the script")
        << ok + csv + QStringList{"--explain"} << 2 << "--explain goes with --print-statement";
    QTest::newRow("script of a statement not registered")
        << ok + QStringList{"--print-statement=comparisons"} << 2
        << "--print-statement: no statement 'comparisons'; the statements: comparison, "
           "code_kinds, detail, causes, continuity, divergence, history, "
           "unlisted, "
           "part.payables_open, part.payables_open_even, part.payables_open_odd, "
           "part.payables_issued, part.payables_settled, part.ledger, part.receivables_open, "
           "part.receivables_open_even, part.receivables_open_odd, part.receivables_issued, "
           "part.receivables_received, outer";
    QTest::newRow("date as DD/MM/YYYY that does not exist")
        << QStringList{"--db", db,       "--company",  "1",    "--branches",
                       "0",    "--from", "30/02/2024", "--to", "31/03/2024"} +
               csv
        << 2 << "30/02/2024";
    QTest::newRow("detail of a code that is no client or supplier")
        << ok + QStringList{"--detail", "999"} + csv << 2
        << "--detail 999 names no client or supplier";
    QTest::newRow("entity that is no client or supplier")
        << ok + QStringList{"--entity", "999"} + csv << 2
        << "--entity 999 names no client or supplier";
    QTest::newRow("timeout of no time") << ok + QStringList{"--timeout", "0"} + csv << 2
                                        << "--timeout: '0' is not a number of seconds";
    // A value is echoed cut short and with its control characters escaped.
    QStringList escaped = ok;
    escaped[3] = QStringLiteral("1\x1b[2J");
    QTest::newRow("escape sequence in a value")
        << escaped + csv << 2 << "--company: '1\\x1b[2J' is not a whole number";
    QStringList overlong = ok;
    overlong[3] = QString(10000, u'9');
    QTest::newRow("overlong value")
        << overlong + csv << 2 << "--company: '" + QString(79, u'9') + "…' is not a whole number";
    QTest::newRow("overlong unknown option")
        << ok + QStringList{"--" + QString(10000, u'x')} + csv << 2
        << "unknown option '--" + QString(77, u'x') + "…'";
    QTest::newRow("overlong value libpq echoes")
        << QStringList{"--db",       "host=" + QString(10000, u'h') + " connect_timeout=2",
                       "--company",  "1",
                       "--branches", "0",
                       "--from",     "2024-03-01",
                       "--to",       "2024-03-31"} +
               csv
        << 1 << "cannot connect to the database: ";
    QTest::newRow("escape sequence in a file name")
        << server + QStringList{"--csv", "@DIR@/missing/\x1b]0;title\x07out.csv"} << 2
        << "cannot write @DIR@/missing/\\x1b]0;title\\x07out.csv";
    // Decided rather than left by accident.
    QTest::newRow("output named like an option")
        << ok + QStringList{"--csv", "--no-clients"} << 2
        << "--csv: '--no-clients' is an option, not a file name";
    QTest::newRow("option given twice")
        << ok + csv + QStringList{"--company", "2"} << 2 << "--company is given twice";
    QTest::newRow("switch given twice") << ok + csv + QStringList{"--no-clients", "--no-clients"}
                                        << 2 << "--no-clients is given twice";
    QTest::newRow("output given twice")
        << ok + csv + QStringList{"--csv", "@DIR@/other.csv"} << 2 << "--csv is given twice";
    QStringList readOnly = ok;
    readOnly[1] = db + " options='-c default_transaction_read_only=on'";
    QTest::newRow("read-only server")
        << readOnly + csv << 1
        << "the database server only reads (read_only_sql_transaction): the comparison writes "
           "its key sets";
}

void TestReportTool::refusedInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TestDatabase& database = refusalWorld_.get([](HostWorld& w) {
        w.add("talor_fis.empresa",
              {{"codigo_empresa", 5}, {"razao_social", "EMPRESA DE OUTROS USUARIOS"}});
    });
    QTemporaryDir dir;
    for (QString& a : arguments) {
        a.replace("@DB@", database.conninfo());
        // A database without the host's objects.
        a.replace("@SERVER@", TestDatabase::serverConninfo() + " dbname=postgres");
        a.replace("@DIR@", dir.path());
    }
    message.replace("@DIR@", dir.path());
    const ToolRun run = runTool(arguments);
    QFile::remove(QStringLiteral("--no-clients")); // what a run before the refusal wrote
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // No control character of the input reaches the terminal, nor a value of any length.
    QVERIFY2(!run.err.contains('\x1b') && !run.err.contains('\x07'), run.err.constData());
    QVERIFY2(run.err.size() < 600, run.err.left(600).constData());
    QCOMPARE(filesIn(dir), QStringList());
    QVERIFY(run.out.isEmpty());
}

enum class Target
{
    OldFile,         // a regular file holding kOldBytes
    ReadOnlyOldFile, // the same, writable by nobody
    NamedPipe,       // a FIFO with a reader on the other end
    NullDevice,      // a character device that takes everything
    FullDevice,      // a character device whose writes fail with ENOSPC
    LinkToOldFile,   // a symbolic link to a regular file holding kOldBytes, in another folder
    DanglingLink     // a symbolic link to a file that does not exist yet
};
// Lets the enum travel in a test data column. The macro has to stand outside any namespace, which
// is why the enum is not in the anonymous one.
Q_DECLARE_METATYPE(Target)

namespace {

const QByteArray kOldBytes = "OLD CONTENT\n";

// The first bytes of each kind of output.
QByteArray magicOf(const QString& option)
{
    // A workbook is a zip archive, whose first bytes are PK; a plain CSV begins with its first
    // column name, without a byte-order mark.
    if (option == QLatin1String("--xlsx"))
        return "PK";
    if (option == QLatin1String("--pdf"))
        return "%PDF";
    return "CODIGO";
}

} // namespace

void TestReportTool::outputTargets_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("fileLimitKiB"); // 0: none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on stderr when the run fails
    QTest::newRow("csv replaces an old file") << "--csv" << Target::OldFile << 0 << 0 << "";
    QTest::newRow("csv, disk full")
        << "--csv" << Target::OldFile << 1 << 1 << "o arquivo passa do tamanho permitido";
    QTest::newRow("xlsx, disk full") << "--xlsx" << Target::OldFile << 1 << 1 << "cannot write";
    QTest::newRow("pdf, disk full")
        << "--pdf" << Target::OldFile << 1 << 1 << "o arquivo passa do tamanho permitido";
    QTest::newRow("csv, read-only target")
        << "--csv" << Target::ReadOnlyOldFile << 0 << 2 << "permissão negada";
    QTest::newRow("csv into a named pipe") << "--csv" << Target::NamedPipe << 0 << 0 << "";
    QTest::newRow("pdf into a named pipe") << "--pdf" << Target::NamedPipe << 0 << 0 << "";
    QTest::newRow("xlsx into a device") << "--xlsx" << Target::NullDevice << 0 << 0 << "";
    QTest::newRow("csv into a full device")
        << "--csv" << Target::FullDevice << 0 << 1 << "não há espaço livre no disco";
    QTest::newRow("xlsx into a full device")
        << "--xlsx" << Target::FullDevice << 0 << 1 << "não há espaço livre no disco";
    QTest::newRow("csv through a link") << "--csv" << Target::LinkToOldFile << 0 << 0 << "";
    QTest::newRow("pdf through a link") << "--pdf" << Target::LinkToOldFile << 0 << 0 << "";
    QTest::newRow("xlsx through a dangling link")
        << "--xlsx" << Target::DanglingLink << 0 << 0 << "";
    QTest::newRow("csv through a link, disk full")
        << "--csv" << Target::LinkToOldFile << 1 << 1 << "o arquivo passa do tamanho permitido";
}

// A file is replaced only by a complete one, a failure leaves the old bytes and no temporary,
// a device or a named pipe is written into, never replaced, and a symbolic link is written
// through to its target (created when the link dangles), staying a link.
void TestReportTool::outputTargets()
{
    QFETCH(QString, option);
    QFETCH(Target, target);
    QFETCH(int, fileLimitKiB);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TestDatabase& database = targetWorld_.get([](HostWorld& w) {
        // Twelve long names go beyond the 1 KiB limit of the disk-full rows.
        for (int code = 1; code <= 12; ++code) { // a CSV of a few KiB
            w.client(code, QStringLiteral("CLIENTE %1 COM UM NOME BEM COMPRIDO").arg(code));
            w.receivable({{"codigo_cliente", code}, {"valor", 10 * code}});
        }
    });

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    const QByteArray encoded = QFile::encodeName(path);
    const bool isDevice = target == Target::NullDevice || target == Target::FullDevice;
    const bool isLink = target == Target::LinkToOldFile || target == Target::DanglingLink;
    // The file a link points to, relative to the link's folder.
    const QByteArray linked = target == Target::LinkToOldFile ? "alvo/antigo" : "alvo/novo";
    const QString linkedPath = dir.filePath(QString::fromLatin1(linked));
    if (isLink) {
        QVERIFY(QDir(dir.path()).mkdir("alvo"));
        QCOMPARE(::symlink(linked.constData(), encoded.constData()), 0);
        if (target == Target::LinkToOldFile) {
            QFile old(linkedPath);
            // The size check makes the setup fail here if the old bytes are not all accepted;
            // later checks depend on them.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldBytes) == kOldBytes.size());
        }
    } else if (target == Target::OldFile || target == Target::ReadOnlyOldFile) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldBytes) == kOldBytes.size());
        // Closed before the run so that the bytes are on disk and not in this process's buffer.
        old.close();
        if (target == Target::ReadOnlyOldFile)
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (target == Target::NamedPipe) {
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (::mknod(encoded.constData(), S_IFCHR | 0600,
                       target == Target::NullDevice ? makedev(1, 3) : makedev(1, 7)) != 0) {
        // Reached when mknod fails for either device. The node is made in the test's folder, so a
        // tool that replaces its target would harm this copy and not the system's own device.
        QSKIP("creating a device node needs root");
    }
    // The pipe's reader writes what it reads into a file of its own: into a pipe to this
    // process, which does not read while it waits for the tool, a PDF would fill the pipe
    // and hold the tool up.
    QTemporaryDir readerDir;
    const QString readBack = readerDir.filePath(QStringLiteral("read"));
    QProcess reader;
    if (target == Target::NamedPipe) {
        // cat opens the pipe for reading, which blocks until a writer opens it; the tool's open
        // waits for cat in turn. Starting cat first and not waiting for it lets the two meet.
        reader.setStandardOutputFile(readBack);
        reader.start(QStringLiteral("cat"), {path});
    }

    const ToolRun run =
        runTool(baseArguments(database.conninfo()) + QStringList{option, path}, fileLimitKiB);
    // The reader ends by itself when the writer closes the pipe. If the tool failed before opening
    // it, cat would wait forever, hence the limit.
    if (target == Target::NamedPipe && !reader.waitForFinished(10000))
        reader.kill(); // nobody ever wrote into the pipe

    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        // A successful run is silent, so a warning also fails the row.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    } else {
        // One line of the tool's own (libxlsxwriter reports its failures on stderr too).
        QVERIFY2(run.err.count("finctb-report:") == 1 && run.err.contains(message.toUtf8()),
                 run.err.constData());
    }
    // No temporary left beside it (nor beside a link's target).
    QCOMPARE(filesIn(dir), isLink ? QStringList({"alvo", "out"}) : QStringList{"out"});
    struct stat node;
    // lstat looks at the link itself; stat would follow it and report the target's type.
    QCOMPARE(::lstat(encoded.constData(), &node), 0);
    if (isLink) {
        QVERIFY(S_ISLNK(node.st_mode));
        QCOMPARE(QFile::symLinkTarget(path), linkedPath);
        const QStringList inTarget =
            QDir(dir.filePath("alvo"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QFile file(linkedPath);
        if (exitCode == 0) {
            // "antigo" for the replaced file, "novo" for the one created behind the dangling link,
            // with no temporary beside either.
            QCOMPARE(inTarget, QStringList{QFileInfo(linkedPath).fileName()});
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith(magicOf(option)));
        } else {
            // The failing link row has an existing target, so "antigo" is the name to expect here.
            QCOMPARE(inTarget, QStringList{"antigo"});
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kOldBytes);
        }
    } else if (target == Target::NamedPipe) {
        QVERIFY(S_ISFIFO(node.st_mode));
        QFile read(readBack);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QVERIFY(read.readAll().startsWith(magicOf(option)));
    } else if (isDevice) {
        // Still a character device, so the tool wrote into it and did not put a regular file in
        // its place.
        QVERIFY(S_ISCHR(node.st_mode));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (exitCode == 0)
            QVERIFY(bytes.startsWith(magicOf(option)));
        else
            QCOMPARE(bytes, kOldBytes);
    }
}

void TestReportTool::textInAnyClientEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("LATIN1") << "LATIN1";
    QTest::newRow("WIN1252") << "WIN1252";
}

// The CSV is UTF-8 whatever client encoding the environment asks for.
void TestReportTool::textInAnyClientEncoding()
{
    QFETCH(QString, encoding);
    const QString name = QString::fromUtf8("ALIANÇA COMÉRCIO");
    const TestDatabase& database = encodingWorld_.get([&name](HostWorld& w) {
        w.client(7, name);
        w.receivable({{"codigo_cliente", 7}});
    });
    // The 0 means no limit on file size. libpq takes PGCLIENTENCODING from the environment, so
    // under LATIN1 the server would send Ç as the single byte C7, which is not valid UTF-8, unless
    // the tool sets the encoding itself.
    const ToolRun run = runTool(baseArguments(database.conninfo()) + QStringList{"--csv", "-"}, 0,
                                {QStringLiteral("PGCLIENTENCODING=") + encoding});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = parseCsv(run.out);
    // Guards the access to records[1] below.
    QVERIFY(records.size() >= 2);
    QCOMPARE(records[1][1], name);
}

void TestReportTool::helpTellsPasswordFilesAndTheScript()
{
    const ToolRun run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("PGPASSFILE") && run.out.contains("service="), run.out.constData());
    QVERIFY2(run.out.contains("--print-statement") && run.out.contains("--explain"),
             run.out.constData());
    QVERIFY2(run.out.contains("--kind C|F"), run.out.constData());
    // The decisions a user would otherwise find out by accident.
    QVERIFY2(run.out.contains("--entity 0"), run.out.constData());
    QVERIFY2(run.out.contains("given twice"), run.out.constData());
    QVERIFY2(run.out.contains("read-only"), run.out.constData());
    QVERIFY2(run.out.contains("formula"), run.out.constData());
}

void TestReportTool::printedScriptRunsInPsql_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("detail"); // the detail's rows come in no order
    QTest::newRow("comparison") << QStringList{} << false;
    QTest::newRow("comparison, accounts and kinds listed, balance differences only")
        << QStringList{"--accounts", "2110102,1120101", "--kinds", "1,2",
                       "--only-dif", "--layout",        "S"}
        << false;
    QTest::newRow("suppliers, advances ordinary, no freight, base inside, without movement")
        << QStringList{"--no-clients", "--advance",  "--no-freight",
                       "--base",       "2025-03-15", "--without-movement"}
        << false;
    QTest::newRow("comparison as one statement") << QStringList{"--connections", "0"} << false;
    QTest::newRow("comparison in parts with the open titles in halves")
        << QStringList{"--connections", "8"} << false;
    QTest::newRow("detail of a client") << QStringList{"--detail", "101"} << true;
    QTest::newRow("detail of a supplier") << QStringList{"--detail", "201"} << true;
}

// The printed script, run by psql on its own, returns the rows the tool writes for the same
// options, and the statement in it is the composed text the tool sends.
void TestReportTool::printedScriptRunsInPsql()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, detail);
    const QString conninfo = demo().conninfo();
    const ToolRun csv = runTool(demoArguments(conninfo) + extra + QStringList{"--csv", "-"});
    QVERIFY2(csv.exitCode == 0, csv.err.constData());
    const ToolRun script =
        runTool(demoArguments(conninfo) + extra + QStringList{"--print-statement"});
    QVERIFY2(script.exitCode == 0, script.err.constData());
    QVERIFY(script.err.isEmpty());
    // What the tool runs: with parts (the default) the parts, then the outer statement over
    // their rows.
    const qsizetype connectionsAt = extra.indexOf(QStringLiteral("--connections"));
    const int connections = connectionsAt < 0 ? 2 : extra.at(connectionsAt + 1).toInt();
    const bool inParts = !detail && connections > 0;
    const QStringList& statement =
        detail ? balance::detailStatement()
               : balance::registeredStatement(inParts ? QStringLiteral("outer")
                                                      : QStringLiteral("comparison"));
    QVERIFY(script.out.endsWith("\n" + (statement.join(u'\n') + QStringLiteral(";\n")).toUtf8() +
                                (inParts ? QByteArray("COMMIT;\n") : QByteArray())));
    for (const balance::ComparisonPart& part : balance::comparisonParts(std::max(connections, 1)))
        QCOMPARE(script.out.contains(" AS\n" + part.statement.join(u'\n').toUtf8() + ";\n"),
                 inParts);

    const PsqlRun psql = runPsql(conninfo, script.out);
    QVERIFY2(psql.exitCode == 0 && psql.err.isEmpty(), psql.err.constData());
    QList<QStringList> expected = withPlainNumbers(parseCsv(csv.out));
    QList<QStringList> actual = withPlainNumbers(parseCsv(psql.out));
    QVERIFY2(expected.size() > 2, "the case should reach more than one row");
    if (detail) {
        std::sort(expected.begin() + 1, expected.end());
        std::sort(actual.begin() + 1, actual.end());
    }
    QCOMPARE(actual, expected);
}

void TestReportTool::explainedScriptShowsThePlan_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("statement"); // the last one the script runs
    QTest::addColumn<int>("plans");
    QTest::newRow("detail") << QStringList{"--detail", "101"} << "detail" << 1;
    QTest::newRow("comparison in parts: each part and the outer statement")
        << QStringList{} << "outer" << int(balance::comparisonParts(2).size()) + 1;
}

void TestReportTool::explainedScriptShowsThePlan()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, statement);
    QFETCH(int, plans);
    const QString conninfo = demo().conninfo();
    const ToolRun script =
        runTool(demoArguments(conninfo) + extra + QStringList{"--print-statement", "--explain"});
    QVERIFY2(script.exitCode == 0, script.err.constData());
    QVERIFY(script.out.contains("\nEXPLAIN (ANALYZE, BUFFERS)\n" +
                                balance::registeredStatement(statement).join(u'\n').toUtf8() +
                                ";\n"));
    const PsqlRun psql = runPsql(conninfo, script.out);
    QVERIFY2(psql.exitCode == 0, psql.err.constData());
    // Executed, not only planned, with the buffers it read.
    QCOMPARE(psql.out.count("Execution Time:"), plans);
    QVERIFY2(psql.out.contains("Buffers: shared"), psql.out.constData());
}

void TestReportTool::everyRegisteredStatementRunsInPsql_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : balance::statementNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Each registered statement's script runs in psql as it stands, for a client that moves in
// the period (the detail, the causes, the dating and the history read one counterpart), and
// says what it returns: a CSV header of the statement's columns at least.
void TestReportTool::everyRegisteredStatementRunsInPsql()
{
    QFETCH(QString, name);
    const QString conninfo = demo().conninfo();
    const ToolRun script = runTool(demoArguments(conninfo) +
                                   QStringList{"--entity", "101", "--print-statement=" + name});
    QVERIFY2(script.exitCode == 0, script.err.constData());
    QVERIFY(script.err.isEmpty());
    QVERIFY(script.out.startsWith("-- finctb-report: the statement " + name.toUtf8() + ","));
    QVERIFY(script.out.contains(balance::registeredStatement(name).join(u'\n').toUtf8() + ";\n"));
    // No statement takes its codes in key set 5 any more: the continuity and the dating
    // take them as array parameters.
    QVERIFY(!script.out.contains("INSERT INTO TALOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 101);"));
    QCOMPARE(script.out.contains("\\set DATAR_CODIGO '''{101}'''\n"),
             name == QLatin1String("divergence"));
    QCOMPARE(script.out.contains("\\set CODIGOS '''{101}'''\n"),
             name == QLatin1String("continuity"));

    const PsqlRun psql = runPsql(conninfo, script.out);
    QVERIFY2(psql.exitCode == 0 && psql.err.isEmpty(), psql.err.constData());
    const QList<QStringList> records = parseCsv(psql.out);
    QVERIFY2(!records.isEmpty() && !records.first().isEmpty(), psql.out.constData());
    if (name == QLatin1String("comparison") || name == QLatin1String("outer")) {
        QCOMPARE(records.first(), balance::balanceColumns());
        QCOMPARE(records.size(), 2); // client 101's row
    }
}

namespace {

QString toolPath()
{
    return qEnvironmentVariable("FINCTB_BINARY_DIR") + QStringLiteral("/tools/finctb-report");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The placeholder differs from the old bytes that the tests write, so a file that has vanished
    // fails the comparison and is named in its output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Splits a command line as a shell would, for the quoting the help's examples use.
QStringList shellWords(const QString& line)
{
    // Quotes group and are then dropped: --db "host=a dbname=b" gives the two words --db and
    // host=a dbname=b. Escapes and single quotes get no special treatment.
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            // Set at the quote itself, so that "" counts as an empty word and is not lost.
            inWord = true;
        } else if (c == u' ' && !quoted) {
            // Several spaces in a row end a word once and add no empty ones.
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it. An unclosed quote also ends here, with
    // everything after it in one word.
    if (inWord)
        words << word;
    return words;
}

} // namespace

// Every exit status the tool gives is in its help, with what it means, and the help's
// examples are commands the tool accepts.
void TestReportTool::helpListsEveryExitStatus()
{
    const ToolRun run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    const QString help = QString::fromUtf8(run.out);
    const QStringList lines = help.split(u'\n');
    const qsizetype statusAt = lines.indexOf("Exit status:");
    const qsizetype examplesAt = lines.indexOf("Examples:");
    // indexOf gives -1 for a missing heading, so this also proves that both are there, in the
    // order that the slice below needs.
    QVERIFY2(statusAt > 0 && examplesAt > statusAt, qPrintable(help));
    const QStringList statusLines = lines.mid(statusAt + 1, examplesAt - statusAt - 1);
    // The statuses the other cases of this suite see the tool give, each with its cause.
    const QList<std::pair<int, QString>> statuses{{0, "done"},
                                                  {1, "could not be written"},
                                                  {1, "--timeout"},
                                                  {2, "refused"},
                                                  {2, "cannot be created"},
                                                  {2, "client or supplier"},
                                                  {3, "nothing to print"},
                                                  {129, "SIGHUP"},
                                                  {130, "SIGINT"},
                                                  {143, "SIGTERM"}};
    for (const auto& [status, cause] : statuses) {
        const QString code = QString::number(status);
        const bool listed =
            std::any_of(statusLines.begin(), statusLines.end(), [&](const QString& line) {
                const QString l = line.trimmed();
                // A space must follow the code, so 1 does not match in "130 SIGINT". The second
                // form finds a code further along in a line that lists several. The cause has to
                // be in the same line.
                return (l.startsWith(code + u' ') || l.contains(u' ' + code + u' ')) &&
                       l.contains(cause);
            });
        QVERIFY2(listed, qPrintable(code + " " + cause + " missing in:\n" + help));
    }
    QVERIFY(!help.contains("1 database or write error"));
    int examples = 0;
    for (qsizetype i = examplesAt + 1; i < lines.size(); ++i) {
        // The examples are the unbroken run of such lines after the heading. The count checked at
        // the end shows that the loop did not stop early or find none.
        if (!lines[i].startsWith("  finctb-report "))
            break;
        // mid(1) takes off the program's name, which parseReportOptions does not expect.
        const QStringList words = shellWords(lines[i].trimmed()).mid(1);
        try {
            tools::parseReportOptions(words);
        } catch (const tools::UsageError& e) {
            // Caught so that the failure names the example line; an exception leaving the test
            // would not say which one it was.
            QFAIL(qPrintable(lines[i] + ": " + e.what()));
        }
        ++examples;
    }
    QCOMPARE(examples, 2);
}

void TestReportTool::outputsNamingOneFile_data()
{
    QTest::addColumn<QStringList>("outputs"); // @DIR@: the test's folder
    QTest::addColumn<QString>("link");        // made first: "NAME -> TARGET", "" for none
    QTest::addColumn<bool>("stdoutToOut");    // standard output appended to @DIR@/out
    QTest::newRow("csv and pdf, one name")
        << QStringList{"--csv", "@DIR@/out", "--pdf", "@DIR@/out"} << "" << false;
    QTest::newRow("csv and xlsx, spelled apart")
        << QStringList{"--csv", "@DIR@/out", "--xlsx", "@DIR@/./out"} << "" << false;
    QTest::newRow("pdf through a link to the csv")
        << QStringList{"--csv", "@DIR@/out", "--pdf", "@DIR@/link"} << "link -> out" << false;
    QTest::newRow("xlsx through a dangling link to the pdf")
        << QStringList{"--pdf", "@DIR@/novo.pdf", "--xlsx", "@DIR@/link"} << "link -> novo.pdf"
        << false;
    QTest::newRow("through a linked folder")
        << QStringList{"--csv", "@DIR@/out", "--xlsx", "@DIR@/pasta/out"} << "pasta -> ." << false;
    QTest::newRow("csv and pdf, both standard output")
        << QStringList{"--csv", "-", "--pdf", "-"} << "" << false;
    QTest::newRow("standard output redirected to the csv")
        << QStringList{"--csv", "@DIR@/out", "--pdf", "-"} << "" << true;
    QTest::newRow("/dev/stdout and standard output, a pipe")
        << QStringList{"--csv", "/dev/stdout", "--pdf", "-"} << "" << false;
    QTest::newRow("/dev/stdout and standard output, a file")
        << QStringList{"--pdf", "-", "--csv", "/dev/stdout"} << "" << true;
}

// Two outputs that end in one file are refused before the statement runs, and the file that
// was there stays as it was.
void TestReportTool::outputsNamingOneFile()
{
    QFETCH(QStringList, outputs);
    QFETCH(QString, link);
    QFETCH(bool, stdoutToOut);
    QTemporaryDir dir;
    const QString old = dir.filePath("out");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kOldBytes) == kOldBytes.size());
    file.close();
    if (!link.isEmpty())
        QCOMPARE(::symlink(link.section(" -> ", 1).toUtf8().constData(),
                           QFile::encodeName(dir.filePath(link.section(" -> ", 0, 0))).constData()),
                 0);
    const QStringList before = filesIn(dir);
    for (QString& o : outputs)
        o.replace("@DIR@", dir.path());
    // The database is never reached: the refusal comes first.
    const ToolRun run =
        runTool(baseArguments("host=/nonexistent-dir port=1 connect_timeout=1") + outputs, 0, {},
                stdoutToOut ? old : QString());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("name the same file") && run.err.count('\n') == 1,
             run.err.constData());
    QVERIFY(run.out.isEmpty());
    QCOMPARE(filesIn(dir), before);
    QCOMPARE(readFile(old), kOldBytes);
}

// A file name that is not UTF-8 (Latin-1, as an older system writes them) is used as given.
void TestReportTool::fileNamesKeepTheirBytes()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    // One title with default values, enough to give the PDF something to print.
    w.receivable({});
    QTemporaryDir dir;
    // "relatório" in Latin-1, through the shell so the bytes reach the tool as they are.
    const QString script =
        QStringLiteral("exec \"$0\" \"$@\" --csv \"$(printf '%1/relat\\363rio.csv')\" "
                       "--xlsx \"$(printf '%1/relat\\363rio.xlsx')\" --pdf \"$(printf "
                       "'%1/relat\\363rio.pdf')\"")
            .arg(dir.path());
    QProcess p;
    p.start("bash", QStringList{"-c", script, toolPath()} + baseArguments(database.conninfo()));
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QList<QByteArray> names;
    // The names are read as raw bytes with readdir, because QDir would decode them and an invalid
    // byte might not survive.
    DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(folder);
    while (dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            names << QByteArray(entry->d_name);
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    QCOMPARE(names,
             (QList<QByteArray>{"relat\xf3rio.csv", "relat\xf3rio.pdf", "relat\xf3rio.xlsx"}));
}

void TestReportTool::emptyResult_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("csv") << "--csv" << 0;
    QTest::newRow("xlsx") << "--xlsx" << 0;
    QTest::newRow("pdf") << "--pdf" << 3;
    // The plus sign joins two options, which the test splits again: the PDF's refusal must stop
    // the CSV as well.
    QTest::newRow("csv and pdf") << "--csv+--pdf" << 3;
}

// A period without movement: a CSV or a workbook is a valid file with its header, a PDF is
// refused as the window refuses it, and then nothing is written.
void TestReportTool::emptyResult()
{
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    QTemporaryDir dir;
    QStringList arguments{
        "--db",   database.conninfo(), "--company", "1",         "--branches", "0",
        "--from", "1990-01-01",        "--to",      "1990-01-31"};
    QStringList paths;
    for (const QString& o : option.split(u'+')) {
        // mid(2) drops the dashes, so --csv writes to old.csv. The files exist before the run,
        // which lets the test tell kept from replaced.
        paths << dir.filePath("old." + o.mid(2));
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kOldBytes) == kOldBytes.size());
        arguments << o << paths.last();
    }
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 3) {
        // The whole of standard error is compared, so this message is the single line written.
        QCOMPARE(run.err, QByteArray("finctb-report: Não existem dados a serem impressos!\n"));
        for (const QString& path : std::as_const(paths))
            QCOMPARE(readFile(path), kOldBytes);
    } else if (option == "--csv") {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // Exactly one record: the header without data rows.
        QCOMPARE(readCsv(paths[0]), QList<QStringList>{balance::balanceColumns()});
    } else {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // Passing the header alone expects both heading rows and a totals row with a count of 0.
        compareComparisonWorkbook(paths[0], {balance::balanceColumns()});
    }
    QCOMPARE(filesIn(dir).size(), paths.size());
}

// A name longer than a spreadsheet cell holds is cut in the workbook only, with one warning
// naming its row and column; the run succeeds.
void TestReportTool::overlongTextInTheWorkbook()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    const QString name = QString(40000, u'N');
    w.client(7, name);
    w.receivable({});
    w.receivable({{"codigo_cliente", 7}});
    QTemporaryDir dir;
    const QString csv = dir.filePath("out.csv"), xlsx = dir.filePath("out.xlsx");
    const ToolRun run =
        runTool(baseArguments(database.conninfo()) + QStringList{"--csv", csv, "--xlsx", xlsx});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The row as the spreadsheet program numbers it: the search's lines come above the table.
    int cutRow = -1;
    const std::vector<SheetContents> written = readXlsx(xlsx);
    for (const auto& [at, cell] : written[0].cells)
        if (at.second == 1 && cell.value.toString().size() == 32767)
            cutRow = at.first + 1;
    QVERIFY(cutRow > 4);
    QCOMPARE(run.err, QStringLiteral("finctb-report: warning: %1: row %2, column B (Razão Social): "
                                     "a text of 40000 characters was cut to the 32767 a cell "
                                     "holds\n")
                          .arg(xlsx)
                          .arg(cutRow)
                          .toUtf8());
    const QList<QStringList> records = readCsv(csv);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[2][1], name); // the CSV keeps it whole
    QCOMPARE(written[0].cells.at({cutRow - 1, 1}).value.toString(), name.left(32767));
    QCOMPARE(written[0].cells.at({cutRow - 1, 0}).value.toDouble(), 7.0);
}

namespace {

// The pid of a backend of database `name` that waits for a lock (the comparison's parts may
// wait in two), 0 while there is none.
int blockedBackend(PGconn* conn, const QString& name)
{
    PGresult* r = PQexec(conn, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE "
                                              "datname = '%1' AND wait_event_type = 'Lock'")
                                   .arg(name)
                                   .toUtf8()
                                   .constData());
    const int pid = PQntuples(r) >= 1 ? atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    return pid;
}

int backendsOf(PGconn* conn, const QString& name)
{
    // The asking session is left out, so a caller counts the others: the tool's backends and the
    // lock holder.
    PGresult* r = PQexec(conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                              "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                   .arg(name)
                                   .toUtf8()
                                   .constData());
    const int n = atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    return n;
}

// A world whose comparison waits, as long as `holder` keeps its transaction, for a lock on
// the receivable titles; with old files the run must leave as they were.
struct BlockedRun
{
    explicit BlockedRun(const TestDatabase& database)
        : conn(database.connect()), holder(database.connect())
    {
        HostWorld w(conn.get());
        // The title is inserted before the lock is taken. The other way round this insert would
        // wait for the lock itself, and the test would never get further.
        w.receivable({});
        // A table lock lasts until its transaction ends, so the transaction stays open and is
        // never committed; closing holder releases it.
        execOrThrow(holder.get(), "BEGIN");
        // The one mode that also conflicts with plain reading, so that the tool's SELECT waits.
        execOrThrow(holder.get(), "LOCK TABLE talor_fin.titulo_receber IN ACCESS EXCLUSIVE MODE");
        for (const char* name : {"out.csv", "out.xlsx", "out.pdf"}) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(kOldBytes);
        }
    }
    QStringList outputs() const
    {
        return {"--csv", dir.filePath("out.csv"), "--xlsx", dir.filePath("out.xlsx"),
                "--pdf", dir.filePath("out.pdf")};
    }
    // The old files, and nothing beside them.
    void checkUntouched() const
    {
        // In name order, as the listing returns them: csv, pdf, xlsx.
        QCOMPARE(filesIn(dir), (QStringList{"out.csv", "out.pdf", "out.xlsx"}));
        for (const char* name : {"out.csv", "out.xlsx", "out.pdf"})
            QCOMPARE(readFile(dir.filePath(name)), kOldBytes);
    }
    PgConnPtr conn;
    // A test declares its BlockedRun after the database, so these connections close, and the lock
    // goes, before the database is dropped.
    PgConnPtr holder;
    QTemporaryDir dir;
};

} // namespace

void TestReportTool::stopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("name");
    // 128 plus the signal's number, as a shell reports it: SIGINT is 2 and gives 130, SIGTERM 15
    // gives 143, SIGHUP 1 gives 129.
    QTest::newRow("SIGINT") << int(SIGINT) << 130 << "SIGINT";
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "SIGTERM";
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129 << "SIGHUP";
}

// A signal during the statement cancels it on the server (a backend waiting for a lock would
// otherwise wait on after the tool is gone), removes the temporaries and keeps the old files.
void TestReportTool::stopsOnSignal()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QString, name);
    TestDatabase database;
    BlockedRun world(database);
    QProcess tool;
    tool.start(toolPath(), baseArguments(database.conninfo()) + world.outputs());
    QVERIFY(tool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(blockedBackend(world.conn.get(), database.name()) != 0, 60000);
    QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    const QByteArray err = tool.readAllStandardError();
    QVERIFY2(err.count('\n') == 1 && err.contains("stopped by " + name.toUtf8()), err.constData());
    world.checkUntouched();
    // The lock is still held: only a cancelled statement has left the server.
    QTRY_COMPARE_WITH_TIMEOUT(backendsOf(world.conn.get(), database.name()), 1,
                              10000); // the lock holder
}

void TestReportTool::timeoutEndsAStalledRun_data()
{
    QTest::addColumn<bool>("stopServer"); // the tool's server process stopped (SIGSTOP)
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<QString>("message");
    // The server is alive and cuts the statement off itself, so the message names the statement.
    // One second is enough because the lock is never released.
    QTest::newRow("statement over the limit")
        << false << "1"
        << "a statement ran longer than --timeout 1 s and was cancelled by the server";
    // Stopped well before the server would cut the statement short.
    QTest::newRow("server that stopped answering")
        << true << "4"
        << "the database server did not answer within --timeout 4 s";
}

// --timeout ends a run that waits too long with one line and status 1, the old files kept.
void TestReportTool::timeoutEndsAStalledRun()
{
    QFETCH(bool, stopServer);
    QFETCH(QString, timeout);
    QFETCH(QString, message);
    TestDatabase database;
    BlockedRun world(database);
    QProcess tool;
    tool.start(toolPath(), baseArguments(database.conninfo()) + world.outputs() +
                               QStringList{"--timeout", timeout});
    QVERIFY(tool.waitForStarted());
    int backend = 0;
    if (stopServer) {
        QTRY_VERIFY_WITH_TIMEOUT((backend = blockedBackend(world.conn.get(), database.name())) != 0,
                                 60000);
        if (::kill(backend, SIGSTOP) != 0)
            QSKIP("the test may not stop the server's processes");
    }
    const auto resume = qScopeGuard([&] {
        if (backend)
            ::kill(backend, SIGCONT);
    });
    const bool finished = tool.waitForFinished(30000);
    if (!finished)
        tool.kill();
    QVERIFY(finished);
    QCOMPARE(tool.exitCode(), 1);
    const QByteArray err = tool.readAllStandardError();
    QVERIFY2(err.count('\n') == 1 && err.contains(message.toUtf8()), err.constData());
    world.checkUntouched();
}

void TestReportTool::detailOfASharedCode_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("documents"); // the detail's, sorted
    // Demo code 150: client Distribuidora Aliança's DP-5040 and supplier Aliança
    // Transportes' NF-7012, two counterparts.
    QTest::newRow("without --kind: refused") << QStringList{} << 2 << QStringList{};
    QTest::newRow("--kind C: the client's")
        << QStringList{"--kind", "C"} << 0 << QStringList{"DP-5040"};
    QTest::newRow("--kind F: the supplier's")
        << QStringList{"--kind", "F"} << 0 << QStringList{"NF-7012"};
}

void TestReportTool::detailOfASharedCode()
{
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QStringList, documents);
    const QString conninfo = demo().conninfo();
    const QStringList detail = demoArguments(conninfo) + QStringList{"--detail", "150"} + extra;
    QTemporaryDir dir;
    // Both ways of running the search are tried with the same arguments, since they must agree on
    // what they refuse.
    const ToolRun run = runTool(detail + QStringList{"--csv", dir.filePath("out.csv")});
    const ToolRun script = runTool(detail + QStringList{"--print-statement"});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(script.exitCode, exitCode);
    if (exitCode != 0) {
        for (const ToolRun* refused : {&run, &script}) {
            QCOMPARE(refused->err.count('\n'), 1);
            QVERIFY2(refused->err.contains("code 150 names a client and a different supplier: "
                                           "choose one with --kind C or --kind F"),
                     refused->err.constData());
            QVERIFY(refused->out.isEmpty());
        }
        // The refusal comes before the CSV is created.
        QCOMPARE(filesIn(dir), QStringList());
        return;
    }
    QList<QStringList> records = readCsv(dir.filePath("out.csv"));
    QStringList actual;
    // Starts behind the header; column 0 is the document number.
    for (qsizetype r = 1; r < records.size(); ++r)
        actual << records[r][0];
    actual.sort();
    QCOMPARE(actual, documents);
    // The printed script binds the same side.
    const PsqlRun psql = runPsql(conninfo, script.out);
    QVERIFY2(psql.exitCode == 0 && psql.err.isEmpty(), psql.err.constData());
    QList<QStringList> printed = withPlainNumbers(parseCsv(psql.out));
    records = withPlainNumbers(records);
    // Both lists are sorted behind their header because the detail has no fixed order. Equal lists
    // show that the script selects the same rows in full, not only the same document numbers.
    std::sort(records.begin() + 1, records.end());
    std::sort(printed.begin() + 1, printed.end());
    QCOMPARE(printed, records);
}

void TestReportTool::namedPipeWithoutReader_data()
{
    QTest::addColumn<int>("signal"); // 0: none, --timeout 3 ends the wait
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "stopped by SIGTERM";
    QTest::newRow("SIGINT") << int(SIGINT) << 130 << "stopped by SIGINT";
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129 << "stopped by SIGHUP";
    QTest::newRow("--timeout") << 0 << 1
                               << "nobody opened @DIR@/p.pdf for reading within --timeout 3 s";
}

// A named pipe nobody reads holds the run up only until a stopping signal or --timeout: the
// output opened before it (a temporary beside out.csv) goes, and the old file stays.
void TestReportTool::namedPipeWithoutReader()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    message.replace("@DIR@", dir.path());
    const QString pipe = dir.filePath("p.pdf");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString old = dir.filePath("out.csv");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kOldBytes) == kOldBytes.size());
    file.close();
    QStringList arguments = baseArguments("host=/nonexistent-dir port=1 connect_timeout=1") +
                            QStringList{"--csv", old, "--pdf", pipe};
    if (!signal)
        arguments << "--timeout"
                  << "3";
    QProcess tool;
    tool.start(toolPath(), arguments);
    QVERIFY(tool.waitForStarted());
    // The CSV's temporary is there once the tool waits for the pipe's reader.
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(dir).size(), 3, 10000);
    // A signal that comes before the wait begins waits for it in the signal descriptor.
    if (signal)
        QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
    const bool finished = tool.waitForFinished(15000);
    if (!finished) {
        tool.kill();
        tool.waitForFinished();
    }
    QVERIFY(finished);
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    const QByteArray err = tool.readAllStandardError();
    QVERIFY2(err.count('\n') == 1 && err.contains(message.toUtf8()), err.constData());
    QCOMPARE(filesIn(dir), (QStringList{"out.csv", "p.pdf"}));
    QCOMPARE(readFile(old), kOldBytes);
    struct stat node;
    QVERIFY(::lstat(QFile::encodeName(pipe).constData(), &node) == 0 && S_ISFIFO(node.st_mode));
}

void TestReportTool::pipeNobodyReads_data()
{
    QTest::addColumn<int>("signal"); // 0: none, --timeout 2 ends the wait
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "stopped by SIGTERM";
    QTest::newRow("--timeout") << 0 << 1
                               << "cannot write @DIR@/p.pdf: its reader took nothing for "
                                  "--timeout 2 s";
}

// A reader that opened the pipe and reads nothing holds the run up only until a stopping
// signal or --timeout.
void TestReportTool::pipeNobodyReads()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    message.replace("@DIR@", dir.path());
    const QString pipe = dir.filePath("p.pdf");
    const QByteArray encoded = QFile::encodeName(pipe);
    QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    const int reader = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([reader] { ::close(reader); });
    const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096); // less than the PDF
    QVERIFY(capacity > 0);
    QStringList arguments = baseArguments(fileWorld().conninfo()) + QStringList{"--pdf", pipe};
    if (!signal)
        arguments << "--timeout"
                  << "2";
    QProcess tool;
    tool.start(toolPath(), arguments);
    QVERIFY(tool.waitForStarted());
    if (signal) {
        // The pipe is full: the tool waits for its reader.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int queued = 0;
                return ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity;
            }(),
            30000);
        QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
    }
    const bool finished = tool.waitForFinished(30000);
    if (!finished) {
        tool.kill();
        tool.waitForFinished();
    }
    QVERIFY(finished);
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    const QByteArray err = tool.readAllStandardError();
    QVERIFY2(err.count('\n') == 1 && err.contains(message.toUtf8()), err.constData());
    QCOMPARE(filesIn(dir), QStringList{"p.pdf"});
}

void TestReportTool::longFileNames_data()
{
    QTest::addColumn<int>("length"); // of each file's name, in bytes
    QTest::newRow("241") << 241;
    QTest::newRow("242") << 242;
    QTest::newRow("250") << 250;
    QTest::newRow("255, the most a name holds") << 255;
}

// Every name the file system takes is a name the tool writes, replacing an old file too; its
// temporary stays within the file system's limit and goes.
void TestReportTool::longFileNames()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    QStringList arguments = baseArguments(fileWorld().conninfo());
    QStringList names;
    for (const QString& option :
         {QStringLiteral("--csv"), QStringLiteral("--xlsx"), QStringLiteral("--pdf")}) {
        const QString suffix = u'.' + option.mid(2);
        // Accented letters: two bytes each, so that a cut falls in the middle of one.
        QString name = QString((length - int(suffix.size())) / 2, u'ã');
        if ((length - suffix.size()) % 2)
            name += u'a';
        name += suffix;
        QCOMPARE(QFile::encodeName(name).size(), qsizetype(length));
        names << name;
        arguments << option << dir.filePath(name);
    }
    QFile old(dir.filePath(names[0]));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldBytes) == kOldBytes.size());
    old.close();
    const ToolRun run = runTool(arguments);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(filesIn(dir), sorted);
    QVERIFY(readFile(dir.filePath(names[0])).startsWith("CODIGO"));
    QVERIFY(readFile(dir.filePath(names[1])).startsWith("PK"));
    QVERIFY(readFile(dir.filePath(names[2])).startsWith("%PDF"));
}

void TestReportTool::killedRunLeftoverIsRemoved_data()
{
    QTest::addColumn<int>("length"); // of the output's name
    QTest::newRow("short name") << 7;
    QTest::newRow("name of 250 bytes") << 250;
}

// A run killed with SIGKILL leaves its temporary beside the output; the next run of the same
// output removes it, and nothing else: not another output's, not a file of another shape, not
// the temporary of a run still writing (which holds a lock on it).
void TestReportTool::killedRunLeftoverIsRemoved()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    const QString name = QString(length - 4, u'r') + QStringLiteral(".csv");
    const QString path = dir.filePath(name);
    const QString pipe = dir.filePath("p.pdf");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        QProcess killed;
        killed.start(toolPath(), baseArguments(fileWorld().conninfo()) +
                                     QStringList{"--csv", path, "--pdf", pipe});
        QVERIFY(killed.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(dir).size(), 2, 10000);
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
    }
    QStringList leftover = filesIn(dir);
    leftover.removeOne("p.pdf");
    QCOMPARE(leftover.size(), 1);
    QVERIFY2(leftover[0].startsWith(u'.') && leftover[0].endsWith(".tmp"), qPrintable(leftover[0]));
    QVERIFY(QFile::remove(pipe));
    // Files of other shapes, and of other names, stay.
    QStringList others{QStringLiteral(".outro.csv.0123abcd.tmp"),
                       QStringLiteral(".r.csv.0123abcd.tmp")};
    if (length < 100)
        others << name + QStringLiteral(".0123abcd.tmp")
               << QStringLiteral(".") + name + QStringLiteral(".0123abc.tmp")
               << QStringLiteral(".") + name + QStringLiteral(".0123abcd.tmp.old")
               << QStringLiteral(".") + name + QStringLiteral(".0123ABCD.tmp");
    for (const QString& other : std::as_const(others)) {
        QFile file(dir.filePath(other));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The temporary of a run still writing: its name as the killed run's, another number.
    QString running = leftover[0];
    running.replace(running.size() - 12, 8, QStringLiteral("fedcba98"));
    QVERIFY(running != leftover[0]);
    const int held = ::open(QFile::encodeName(dir.filePath(running)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    QVERIFY(held >= 0);
    const auto closeHeld = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    const ToolRun run = runTool(baseArguments(fileWorld().conninfo()) + QStringList{"--csv", path});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QStringList expected = others + QStringList{name, running};
    expected.sort();
    QStringList actual = filesIn(dir);
    actual.sort();
    QCOMPARE(actual, expected);
    QVERIFY(readFile(path).startsWith("CODIGO"));
}

// A text that a spreadsheet program would run as a formula: --csv-excel writes it with a
// leading apostrophe (shown as text), numbers stay numbers; the machine CSV keeps it as it
// is; the workbook has it as a text cell, never a formula.
void TestReportTool::formulaLikeTexts()
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    const QMap<int, QString> names{
        {7, QStringLiteral("=HYPERLINK(\"http://example.com/\",\"clique\")")},
        {8, QStringLiteral("@SUM(1+1)")},
        {9, QStringLiteral("+55 11 5555-0000")},
        {10, QStringLiteral("-2+3")},
        {11, QStringLiteral("\tTAB")},
        {12, QStringLiteral("\r=1+1")},
        {13, QStringLiteral("COMÉRCIO = IGUAL")}};
    for (auto it = names.begin(); it != names.end(); ++it) {
        w.client(it.key(), it.value());
        w.receivable({{"codigo_cliente", it.key()}, {"valor", 10 * it.key()}});
    }
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.csv"), excel = dir.filePath("excel.csv"),
                  xlsx = dir.filePath("out.xlsx");
    ToolRun run =
        runTool(baseArguments(database.conninfo()) + QStringList{"--csv", plain, "--xlsx", xlsx});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    run = runTool(baseArguments(database.conninfo()) + QStringList{"--csv", excel, "--csv-excel"});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QList<QStringList> machine = readCsv(plain);
    QByteArray excelBytes = readFile(excel);
    QVERIFY(excelBytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY2(excelBytes.contains(";\"'=HYPERLINK(\"\"http://example.com/\"\",\"\"clique\"\")\";"),
             excelBytes.constData());
    const QList<QStringList> spreadsheet = parseCsv(excelBytes.mid(3), u';');
    QCOMPARE(spreadsheet.size(), machine.size());
    const qsizetype nameAt = machine[0].indexOf("RAZAO_SOCIAL");
    QVERIFY(nameAt >= 0);
    int seen = 0;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    int numbers = 0;
    for (qsizetype r = 1; r < machine.size(); ++r) {
        const int code = machine[r][0].toInt();
        if (!names.contains(code))
            continue;
        ++seen;
        const QString& name = names[code];
        QCOMPARE(machine[r][nameAt], name);
        const bool risky = QStringLiteral("=+-@\t\r").contains(name[0]);
        QCOMPARE(spreadsheet[r][1], risky ? u'\'' + name : name);
        // Numbers, negative ones included, stay numbers.
        for (qsizetype c = 0; c < comparisonFields().size(); ++c) {
            const QString& value = machine[r][machine[0].indexOf(comparisonFields()[c])];
            if (number.match(value).hasMatch()) {
                QCOMPARE(spreadsheet[r][c], QString(value).replace(u'.', u','));
                numbers += value.startsWith(u'-') ? 1 : 0;
            }
        }
    }
    QCOMPARE(seen, int(names.size()));
    QVERIFY(numbers > 0); // the differences of rows without a posting
    // The workbook: the name column as text.
    const std::vector<SheetContents> sheets = readXlsx(xlsx);
    QSet<QString> texts;
    for (const auto& [position, cell] : sheets[0].cells) {
        QVERIFY2(cell.kind != Cell::Formula, qPrintable(describe(cell)));
        if (position.second == 1 && cell.kind == Cell::Text)
            texts.insert(cell.value.toString());
    }
    for (const QString& name : names)
        QVERIFY2(texts.contains(name), qPrintable(name));
}

// Runs without a GUI application: the tests start processes and read files, so no display is
// needed.
QTEST_GUILESS_MAIN(TestReportTool)
#include "test_report_tool.moc"
