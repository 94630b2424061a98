// finctb-report: option parsing, the CSV it writes, and how it fails.
#include "CsvWriter.h"
#include "HostWorld.h"
#include "ReportOptions.h"

#include "balance/BalanceStatement.h"
#include "balance/DetailStatement.h"
#include "support/SheetReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace finctb;
using namespace finctb::test;
using finctb::tools::ReportOptions;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool; with fileLimitKiB > 0 under that limit on the size of the files it writes
// (writes beyond it fail as on a full disk), and with the environment changes given.
ToolRun runTool(const QStringList& arguments, int fileLimitKiB = 0,
                const QStringList& environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& assignment : environment)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    p.setProcessEnvironment(env);
    const QString tool =
        qEnvironmentVariable("FINCTB_BINARY_DIR") + QStringLiteral("/tools/finctb-report");
    if (fileLimitKiB > 0)
        p.start(QStringLiteral("bash"),
                QStringList{"-c", QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"")
                                      .arg(fileLimitKiB),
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

// Splits RFC 4180 text into records of fields.
QList<QStringList> parseCsv(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

QStringList baseArguments(const QString& conninfo)
{
    return {"--db", conninfo, "--company",  "1",    "--branches",
            "0,1",  "--from", "2024-03-01", "--to", "2024-03-31"};
}

QList<QStringList> readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(file.readAll());
}

// The workbook's one sheet holds what the CSV holds, in native types: the header and texts
// as text, numbers as numbers, dates (ISO in the CSV) as dates, empty fields as no cell.
void compareWorkbook(const QString& xlsxPath, const QList<QStringList>& csv,
                     const QString& sheetName)
{
    const std::vector<SheetContents> sheets = readXlsx(xlsxPath);
    QCOMPARE(sheets.size(), size_t(1));
    QCOMPARE(sheets[0].name, sheetName);
    CellMap expected;
    for (int r = 0; r < csv.size(); ++r)
        for (int c = 0; c < csv[r].size(); ++c) {
            const QString& field = csv[r][c];
            bool isNumber = false;
            const double number = field.toDouble(&isNumber);
            const QDate date = QDate::fromString(field, Qt::ISODate);
            if (field.isEmpty())
                continue;
            if (r > 0 && isNumber)
                expected[{r, c}] = {Cell::Number, number};
            else if (r > 0 && date.isValid())
                expected[{r, c}] = {Cell::Date, date};
            else
                expected[{r, c}] = {Cell::Text, field};
        }
    for (const auto& [position, cell] : expected) {
        const auto found = sheets[0].cells.find(position);
        const QByteArray where = QStringLiteral("row %1 column %2: %3")
                                     .arg(position.first)
                                     .arg(position.second)
                                     .arg(describe(cell))
                                     .toUtf8();
        QVERIFY2(found != sheets[0].cells.end(), ("missing " + where).constData());
        QVERIFY2(found->second == cell,
                 (where + " read as " + describe(found->second).toUtf8()).constData());
    }
    QCOMPARE(sheets[0].cells.size(), expected.size());
}

// The database the rows of one data-driven test share: the tool only reads it, so the world
// the first row builds serves them all.
class SharedWorld
{
public:
    const TestDatabase& get(const std::function<void(HostWorld&)>& build)
    {
        if (!database_) {
            auto database = std::make_unique<TestDatabase>();
            PgConnPtr conn = database->connect();
            HostWorld w(conn.get());
            build(w);
            database_ = std::move(database);
        }
        return *database_;
    }

private:
    std::unique_ptr<TestDatabase> database_;
};

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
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
    void writesTheDetail();
    void refusedInput_data();
    void refusedInput();
    void printsTheStatement_data();
    void printsTheStatement();
    void outputTargets_data();
    void outputTargets();
    void textInAnyClientEncoding_data();
    void textInAnyClientEncoding();
    void helpKeepsPasswordsOutOfTheCommandLine();

private:
    SharedWorld refusalWorld_;
    SharedWorld targetWorld_;
    SharedWorld encodingWorld_;
};

void TestReportTool::options_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    const QStringList none;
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
    QTest::newRow("all counterparts") << none << "codigoFavorecido" << QVariant(0.0);
    QTest::newRow("--entity") << QStringList{"--entity", "42"} << "codigoFavorecido"
                              << QVariant(42.0);
    QTest::newRow("no accounts") << none << "conta" << QVariant(false);
    QTest::newRow("--accounts switches CONTA on")
        << QStringList{"--accounts", "1001,1002"} << "conta" << QVariant(true);
    QTest::newRow("--kinds switches ESPECIE_TITULO on")
        << QStringList{"--kinds", "3"} << "especieTitulo" << QVariant(true);
    QTest::newRow("--detail names the counterpart")
        << QStringList{"--detail", "42"} << "codigoFavorecido" << QVariant(42.0);
}

void TestReportTool::options()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const ReportOptions o =
        tools::parseReportOptions(baseArguments("dbname=x") + extra + QStringList{"--csv", "-"});
    const balance::BalanceParameters& p = o.parameters;
    const QVariantMap actual{{"dataBase", p.dataBase},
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
    QTest::newRow("tens kept") << "100.00"
                               << "100";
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
    QCOMPARE(records[0].size(), 36);
    for (const QString& name : records[0])
        QCOMPARE(name, name.toUpper());

    // Ordered by name: "CLIENTE \"SETE\"..." sorts before "CLIENTE CEM".
    const QStringList& seven = records[1];
    QCOMPARE(seven[0], QStringLiteral("7"));
    QCOMPARE(seven[1], QStringLiteral("CLIENTE \"SETE\", LTDA"));
    QCOMPARE(seven.mid(2, 4), (QStringList{"0", "30", "100", "-70"}));
    QCOMPARE(seven[19], QStringLiteral("DIF"));
    const QStringList& hundred = records[2];
    QCOMPARE(hundred[0], QStringLiteral("100"));
    QCOMPARE(hundred[4], QStringLiteral("12.34"));

    // The same through standard output, and as a workbook in the same run.
    const QString xlsx = dir.filePath("out.xlsx");
    const ToolRun toStdout =
        runTool(baseArguments(database.conninfo()) + QStringList{"--csv", "-", "--xlsx", xlsx});
    QCOMPARE(toStdout.exitCode, 0);
    QCOMPARE(toStdout.out, text);
    compareWorkbook(xlsx, records, QStringLiteral("Comparação"));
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
    compareWorkbook(xlsx, records, QStringLiteral("Detalhe 100"));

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

    // A failed run leaves both files as they were, and nothing beside them.
    QFile before(xlsx);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray workbook = before.readAll();
    const QStringList broken{"--db", TestDatabase::serverConninfo() + " dbname=postgres"};
    const ToolRun failed = runTool(baseArguments(database.conninfo()) + broken + detail);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains("database error"), failed.err.constData());
    QCOMPARE(readCsv(csv).size(), 3);
    QFile after(xlsx);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), workbook);
    QCOMPARE(filesIn(dir), (QStringList{"detail.csv", "detail.xlsx"}));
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
    QTest::newRow("PDF of a detail")
        << ok + QStringList{"--detail", "7", "--pdf", "@DIR@/out.pdf"} << 2 << "not a --detail";
    QTest::newRow("PDF in a missing folder, before the statement")
        << server + QStringList{"--pdf", "@DIR@/missing/out.pdf"} << 2
        << "cannot write @DIR@/missing/out.pdf: No such file or directory";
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
        << QStringList{"--db", db + " options='-c client_min_messages=debug5'", "--company", "1",
                       "--branches", "0,99", "--from", "2024-03-01", "--to", "2024-03-31"} +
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
    QTest::newRow("CSV in a missing folder, before the statement")
        << server + QStringList{"--csv", "@DIR@/missing/out.csv"} << 2
        << "cannot write @DIR@/missing/out.csv";
    QTest::newRow("workbook in a missing folder, before the statement")
        << server + csv + QStringList{"--xlsx", "@DIR@/missing/out.xlsx"} << 2
        << "cannot write @DIR@/missing/out.xlsx";
    QTest::newRow("workbook named as a folder")
        << server + csv + QStringList{"--xlsx", "@DIR@"} << 2 << "is a folder";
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
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QCOMPARE(filesIn(dir), QStringList());
    QVERIFY(run.out.isEmpty());
}

void TestReportTool::printsTheStatement_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("statement");
    QTest::newRow("comparison") << QStringList{"--print-statement"} << balance::balanceStatement();
    QTest::newRow("detail") << QStringList{"--print-statement", "--detail", "7"}
                            << balance::detailStatement();
}

void TestReportTool::printsTheStatement()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, statement);
    // No database: the text alone, as psql reads it.
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), statement.join(u'\n') + QStringLiteral(";\n"));
}

enum class Target
{
    OldFile,         // a regular file holding kOldBytes
    ReadOnlyOldFile, // the same, writable by nobody
    NamedPipe,       // a FIFO with a reader on the other end
    NullDevice,      // a character device that takes everything
    FullDevice       // a character device whose writes fail with ENOSPC
};
Q_DECLARE_METATYPE(Target)

namespace {

const QByteArray kOldBytes = "OLD CONTENT\n";

// The first bytes of each kind of output.
QByteArray magicOf(const QString& option)
{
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
    QTest::newRow("csv, disk full") << "--csv" << Target::OldFile << 1 << 1 << "File too large";
    QTest::newRow("xlsx, disk full") << "--xlsx" << Target::OldFile << 1 << 1 << "cannot write";
    QTest::newRow("pdf, disk full") << "--pdf" << Target::OldFile << 1 << 1 << "File too large";
    QTest::newRow("csv, read-only target")
        << "--csv" << Target::ReadOnlyOldFile << 0 << 2 << "Permission denied";
    QTest::newRow("csv into a named pipe") << "--csv" << Target::NamedPipe << 0 << 0 << "";
    QTest::newRow("pdf into a named pipe") << "--pdf" << Target::NamedPipe << 0 << 0 << "";
    QTest::newRow("xlsx into a device") << "--xlsx" << Target::NullDevice << 0 << 0 << "";
    QTest::newRow("csv into a full device")
        << "--csv" << Target::FullDevice << 0 << 1 << "No space left on device";
    QTest::newRow("xlsx into a full device")
        << "--xlsx" << Target::FullDevice << 0 << 1 << "No space left on device";
}

// A file is replaced only by a complete one, a failure leaves the old bytes and no temporary,
// and a device or a named pipe is written into, never replaced.
void TestReportTool::outputTargets()
{
    QFETCH(QString, option);
    QFETCH(Target, target);
    QFETCH(int, fileLimitKiB);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const TestDatabase& database = targetWorld_.get([](HostWorld& w) {
        for (int code = 1; code <= 12; ++code) { // a CSV of a few KiB
            w.client(code, QStringLiteral("CLIENTE %1 COM UM NOME BEM COMPRIDO").arg(code));
            w.receivable({{"codigo_cliente", code}, {"valor", 10 * code}});
        }
    });

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    const QByteArray encoded = QFile::encodeName(path);
    const bool isDevice = target == Target::NullDevice || target == Target::FullDevice;
    if (target == Target::OldFile || target == Target::ReadOnlyOldFile) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldBytes) == kOldBytes.size());
        old.close();
        if (target == Target::ReadOnlyOldFile)
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (target == Target::NamedPipe) {
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (::mknod(encoded.constData(), S_IFCHR | 0600,
                       target == Target::NullDevice ? makedev(1, 3) : makedev(1, 7)) != 0) {
        QSKIP("creating a device node needs root");
    }
    // The pipe's reader writes what it reads into a file of its own: into a pipe to this
    // process, which does not read while it waits for the tool, a PDF would fill the pipe
    // and hold the tool up.
    QTemporaryDir readerDir;
    const QString readBack = readerDir.filePath(QStringLiteral("read"));
    QProcess reader;
    if (target == Target::NamedPipe) {
        reader.setStandardOutputFile(readBack);
        reader.start(QStringLiteral("cat"), {path});
    }

    const ToolRun run =
        runTool(baseArguments(database.conninfo()) + QStringList{option, path}, fileLimitKiB);
    if (target == Target::NamedPipe && !reader.waitForFinished(10000))
        reader.kill(); // nobody ever wrote into the pipe

    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    } else {
        // One line of the tool's own (libxlsxwriter reports its failures on stderr too).
        QVERIFY2(run.err.count("finctb-report:") == 1 && run.err.contains(message.toUtf8()),
                 run.err.constData());
    }
    QCOMPARE(filesIn(dir), QStringList{"out"}); // no temporary left beside it
    struct stat node;
    QCOMPARE(::lstat(encoded.constData(), &node), 0);
    if (target == Target::NamedPipe) {
        QVERIFY(S_ISFIFO(node.st_mode));
        QFile read(readBack);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QVERIFY(read.readAll().startsWith(magicOf(option)));
    } else if (isDevice) {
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
    const ToolRun run = runTool(baseArguments(database.conninfo()) + QStringList{"--csv", "-"}, 0,
                                {QStringLiteral("PGCLIENTENCODING=") + encoding});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = parseCsv(run.out);
    QVERIFY(records.size() >= 2);
    QCOMPARE(records[1][1], name);
}

void TestReportTool::helpKeepsPasswordsOutOfTheCommandLine()
{
    const ToolRun run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("PGPASSFILE") && run.out.contains("service="), run.out.constData());
}

QTEST_GUILESS_MAIN(TestReportTool)
#include "test_report_tool.moc"
