// finctb-report and the month's close: the evidence of a kept close as a PDF, read back with
// a PDF reader against the close's rows, and the comparison marked against the last close.
#include "CloseFixture.h"
#include "DivergenceWorld.h"

#include "balance/BalanceSearch.h"
#include "balance/ComparisonResult.h"
#include "balance/DifferenceCauses.h"
#include "close/CarriedForward.h"
#include "close/CloseStore.h"
#include "platform/core/Decimal.h"
#include "platform/report/DisplayFormat.h"
#include "support/PdfProbe.h"
#include "support/SheetReaders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace finctb;
using namespace finctb::test;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runReport(const QStringList& arguments)
{
    QProcess p;
    p.start(qEnvironmentVariable("FINCTB_BINARY_DIR") + QStringLiteral("/tools/finctb-report"),
            arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The PDF's text line by line as pdftotext lays it out, each line's spaces collapsed.
QStringList pdfLines(const QString& path)
{
    QStringList lines;
    const QString text = runTool(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    for (const QString& line : text.split(u'\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

QString amount(const core::Decimal& value)
{
    return report::formatNumber(QStringLiteral("#,0.00;-#,0.00"), value.rounded(2),
                                report::FormatSettings::brazilian());
}

QString title(const balance::ComparisonRow& row)
{
    return QStringLiteral("%1 - %2 (%3)").arg(row.code).arg(row.name, row.kind);
}

// The line holding all of `parts` in their order, or an empty text.
QString lineWith(const QStringList& lines, const QStringList& parts)
{
    for (const QString& line : lines) {
        qsizetype at = 0;
        bool all = true;
        for (const QString& part : parts) {
            at = line.indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all)
            return line;
    }
    return {};
}

QStringList demoTool(const QString& conninfo, const QDate& month)
{
    return {"--db", conninfo, "--company", "1", "--branches", "0,1,2,3,4", "--from",
            month.toString(Qt::ISODate), "--to",
            month.addMonths(1).addDays(-1).toString(Qt::ISODate), "--advance", "--without-movement",
            // Nothing left out: whatever still differs is a row of the files.
            "--ledger-only-balances"};
}

} // namespace

class TestCloseTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void evidenceOfTheClose();
    void evidenceOfAReopenedClose();
    void refusals_data();
    void refusals();
    void comparisonBesideTheLastClose();
    void withoutAnEarlierClose();
    void newAndKnownDifferences();
    void helpNamesTheCloseOptions();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<close::CloseStore> store_;
    std::unique_ptr<TestLogin> reviewer_;
    close::CloseHeader march_;
    balance::RowKey noted_;
    QString preparer_;
};

void TestCloseTool::initTestCase()
{
    database_ = std::make_unique<TestDatabase>(TestDatabase::Demo);
    session_ = std::make_unique<Session>(database_->connect());
    store_ = std::make_unique<close::CloseStore>(*session_->connection);
    preparer_ = scalar(session_->host.get(), QStringLiteral("SELECT session_user"));
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    march_ = store_->save(march.result, march.causes);
    for (const balance::ComparisonRow& row : march.result.rows())
        if (row.divergent()) {
            noted_ = row.key();
            break;
        }
    QVERIFY2(!noted_.second.isEmpty(), "the demo's March has no divergent row");
    store_->annotate(march_.id, noted_, close::Disposition::UnderReview,
                     QStringLiteral("Lançamento manual em conferência"));
    store_->annotate(march_.id, noted_, close::Disposition::Justified,
                     QStringLiteral("Estorno previsto para abril"));
    store_->signOff(march_.id, close::SignOffRole::Preparer);
    reviewer_ = std::make_unique<TestLogin>(*database_, QStringLiteral("revisor"), QList<int>{1});
    Session reviewing(reviewer_->connect());
    close::CloseStore(*reviewing.connection).signOff(march_.id, close::SignOffRole::Reviewer);
}

void TestCloseTool::evidenceOfTheClose()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("marco.pdf");
    const ToolRun run =
        runReport({"--close-report", "1", "03/2025", "--db", database_->conninfo(), "--pdf", pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(pdfPageCount(pdf) >= 1);
    const QStringList lines = pdfLines(pdf);
    const QString all = lines.join(u'\n');

    // The summary: company, period, version, who closed it.
    QVERIFY2(lineWith(lines, {"Empresa: 01 - "}).size() > 0, qPrintable(all.left(2000)));
    QVERIFY(!lineWith(lines, {"Período: 03/2025 (01/03/2025 a 31/03/2025); data base 31/03/2025"})
                 .isEmpty());
    // A long line wraps: read as one text.
    const QString flat = lines.join(u' ');
    QVERIFY2(flat.contains(QStringLiteral("adiantamento: sim; conta corrente de frete: sim; sem "
                                          "movimento: sim; somente diferenças: não")),
             qPrintable(flat.left(1500)));
    QVERIFY(
        !lineWith(lines, {QStringLiteral("Versão 1, fechada por %1 em").arg(preparer_)}).isEmpty());
    QVERIFY(!lineWith(lines, {"Fechamento de 03/2025 - versão 1"}).isEmpty());

    // The totals per kind, from the close's rows as kept.
    const QList<close::ClosedRow> rows = store_->rows(march_.id);
    QList<balance::ComparisonRow> shown;
    int divergent = 0;
    for (const close::ClosedRow& r : rows)
        if (r.origin == close::RowOrigin::Result) {
            shown << r.row;
            divergent += r.row.divergent() ? 1 : 0;
        }
    QCOMPARE(shown.size(), march_.rows);
    QVERIFY(
        !lineWith(lines,
                  {QStringLiteral("Linhas: %1 (%2 divergentes)").arg(shown.size()).arg(divergent)})
             .isEmpty());
    const balance::ComparisonResult kept(balance::BalanceSearch{}, shown);
    for (const balance::KindTotals& kind : kept.totals().byKind) {
        const QString line =
            lineWith(lines, {kind.caption + u' ' + QString::number(kind.rows),
                             amount(kind.financial.closing), amount(kind.ledger.closing),
                             amount(kind.difference().closing)});
        QVERIFY2(!line.isEmpty(), qPrintable(kind.caption));
    }
    QVERIFY(
        !lineWith(lines, {balance::netTotalCaption(), amount(kept.totals().difference().closing)})
             .isEmpty());

    // The sign-offs, in their order.
    QVERIFY(!lineWith(lines, {QStringLiteral("Preparador: %1 em").arg(preparer_)}).isEmpty());
    QVERIFY(!lineWith(lines, {QStringLiteral("Revisor: %1 em").arg(reviewer_->name())}).isEmpty());

    // Every divergent counterpart with its differences and each cause with its parts; the
    // noted one with its history, the latest disposition as its standing.
    int documents = 0;
    for (const close::ClosedRow& r : rows) {
        if (r.origin != close::RowOrigin::Result || !r.row.divergent())
            continue;
        const balance::Amounts d = r.row.difference();
        QVERIFY2(!lineWith(lines, {title(r.row), amount(d.opening), amount(d.debits),
                                   amount(d.credits), amount(d.closing)})
                      .isEmpty(),
                 qPrintable(title(r.row)));
        for (const close::ClosedCause& cause : r.causes)
            QVERIFY2(
                !lineWith(lines, {QStringLiteral("Causa: ") + balance::causeText(cause.cause),
                                  amount(cause.amounts.opening), amount(cause.amounts.debits),
                                  amount(cause.amounts.credits), amount(cause.amounts.closing)})
                     .isEmpty(),
                qPrintable(title(r.row) + balance::causeText(cause.cause)));
        // The documents behind each cause, with their parts of the differences.
        for (const close::ClosedCause& cause : r.causes)
            for (const close::ClosedDocument& document : cause.documents) {
                ++documents;
                QVERIFY2(!lineWith(lines,
                                   {document.movement ? QStringLiteral("Movimento")
                                                      : QStringLiteral("Lançamento"),
                                    document.document + QStringLiteral(" de ") +
                                        document.date.toString("dd/MM/yyyy"),
                                    amount(document.parts.opening), amount(document.parts.debits),
                                    amount(document.parts.credits), amount(document.parts.closing)})
                              .isEmpty(),
                         qPrintable(title(r.row) + u' ' + document.document));
            }
    }
    QVERIFY2(documents > 0, "March's close keeps no document behind its causes");
    const qsizetype history = all.indexOf(QStringLiteral("Situação: Justificada"));
    QVERIFY(history > 0);
    const qsizetype first =
        all.indexOf(QStringLiteral("Em análise: Lançamento manual em conferência"));
    const qsizetype second =
        all.indexOf(QStringLiteral("Justificada: Estorno previsto para abril"));
    QVERIFY2(first > history && second > first, qPrintable(all.mid(history, 600)));
    QVERIFY(all.contains(QStringLiteral("Sem notas: situação não registrada.")) == (divergent > 1));

    // What the listing left out: the kept rows of that origin, or the sentence that none was.
    QVERIFY(all.contains(QStringLiteral("O que a listagem deixou de fora")));
    int leftOut = 0;
    for (const close::ClosedRow& r : rows)
        if (r.origin != close::RowOrigin::Result) {
            ++leftOut;
            QVERIFY(!lineWith(lines, {title(r.row), amount(r.row.closingDifference())}).isEmpty());
        }
    QCOMPARE(all.contains(QStringLiteral("Nada: a listagem tem todas")), leftOut == 0);

    // The period written the other way prints the same close.
    const QString iso = dir.filePath("iso.pdf");
    const ToolRun again =
        runReport({"--close-report", "1", "2025-03", "--db", database_->conninfo(), "--pdf", iso});
    QVERIFY2(again.exitCode == 0, again.err.constData());
    QCOMPARE(pdfPageCount(iso), pdfPageCount(pdf));
}

void TestCloseTool::evidenceOfAReopenedClose()
{
    // On a database of its own: the other cases read the first version.
    TestDatabase database(TestDatabase::Demo);
    Session session(database.connect());
    close::CloseStore store(*session.connection);
    const Shown march = runSearch(*session.connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader first = store.save(march.result, march.causes);
    store.signOff(first.id, close::SignOffRole::Preparer);
    const close::CloseHeader second =
        store.reopen(march.result, march.causes, QStringLiteral("Lançamentos de ajuste tardios"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("v2.pdf");
    const ToolRun run =
        runReport({"--close-report", "1", "03/2025", "--db", database.conninfo(), "--pdf", pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList lines = pdfLines(pdf);
    QVERIFY(!lineWith(lines, {QStringLiteral("Versão 2, fechada por"),
                              QStringLiteral("reabre o fechamento nº %1").arg(first.id)})
                 .isEmpty());
    QVERIFY(!lineWith(lines, {"Motivo da reabertura: Lançamentos de ajuste tardios"}).isEmpty());
    // The sign-off was the first version's: the second has none yet.
    QVERIFY(!lineWith(lines, {"Preparador: pendente"}).isEmpty());
    QVERIFY(!lineWith(lines, {"Revisor: pendente"}).isEmpty());
    QCOMPARE(second.version, 2);
}

void TestCloseTool::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withoutSchema");
    QTest::addColumn<QString>("message");
    QTest::newRow("a month never closed")
        << QStringList{"--close-report", "1", "04/2025"} << false
        << QStringLiteral("a empresa 1 não tem fechamento de 04/2025");
    QTest::newRow("a company never closed")
        << QStringList{"--close-report", "2", "03/2025"} << false
        << QStringLiteral("a empresa 2 não tem fechamento de 03/2025");
    QTest::newRow("no month 13") << QStringList{"--close-report", "1", "13/2025"} << false
                                 << QStringLiteral("not a month MM/AAAA or AAAA-MM");
    QTest::newRow("a day is no month") << QStringList{"--close-report", "1", "2025-03-01"} << false
                                       << QStringLiteral("not a month MM/AAAA or AAAA-MM");
    QTest::newRow("no period") << QStringList{"--close-report", "1"} << false
                               << QStringLiteral("'--db' is an option, not a period");
    QTest::newRow("with a search's option")
        << QStringList{"--close-report", "1", "03/2025", "--company", "1"} << false
        << QStringLiteral("takes only --db, --pdf and --timeout, not --company");
    QTest::newRow("schema missing") << QStringList{"--close-report", "1", "03/2025"} << true
                                    << QStringLiteral("não tem o esquema finctb");
    QTest::newRow("comparing without the schema")
        << QStringList{"--company", "1",          "--branches",
                       "0",         "--from",     "2025-04-01",
                       "--to",      "2025-04-30", "--compare-with-last-close",
                       "--csv",     "-"}
        << true << QStringLiteral("--compare-with-last-close: este banco de dados não tem");
    QTest::newRow("comparing for the PDF only")
        << QStringList{"--company", "1",          "--branches",
                       "0",         "--from",     "2025-04-01",
                       "--to",      "2025-04-30", "--compare-with-last-close",
                       "--pdf",     "-"}
        << false << QStringLiteral("--compare-with-last-close goes with");
}

void TestCloseTool::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withoutSchema);
    QFETCH(QString, message);
    std::unique_ptr<TestDatabase> bare;
    if (withoutSchema) {
        bare = std::make_unique<TestDatabase>(TestDatabase::Demo);
        bare->execute(QStringLiteral("DROP SCHEMA finctb CASCADE"));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("nada.pdf");
    const QString conninfo = bare ? bare->conninfo() : database_->conninfo();
    const bool comparing = !arguments.contains(QStringLiteral("--close-report"));
    const ToolRun run = runReport(arguments + QStringList{"--db", conninfo} +
                                  (comparing ? QStringList{} : QStringList{"--pdf", pdf}));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(run.out.isEmpty());
}

void TestCloseTool::comparisonBesideTheLastClose()
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath("abril.csv");
    const QString xlsxPath = dir.filePath("abril.xlsx");
    const QDate april(2025, 4, 1);
    const ToolRun run = runReport(
        demoTool(database_->conninfo(), april) +
        QStringList{"--compare-with-last-close", "--causes", "--csv", csvPath, "--xlsx", xlsxPath});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QFile file(csvPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = parseCsv(file.readAll());
    const QStringList& header = records.first();
    const int code = int(header.indexOf("CODIGO"));
    const int kind = int(header.indexOf("TIPO"));
    const int status = int(header.indexOf("STATUS"));
    const int carried = int(header.indexOf("FECHAMENTO_ANTERIOR"));
    const int disposition = int(header.indexOf("SITUACAO"));
    const int days = int(header.indexOf("DIAS_EM_ABERTO"));
    QVERIFY(code >= 0 && kind >= 0 && status >= 0 && header.contains("CAUSA"));
    QCOMPARE(header.mid(header.size() - 3),
             (QStringList{"FECHAMENTO_ANTERIOR", "SITUACAO", "DIAS_EM_ABERTO"}));

    // What March's close says of each counterpart, read from the store.
    QHash<balance::RowKey, QDate> divergedInMarch;
    for (const close::ClosedRow& r : store_->rows(march_.id))
        if (r.origin == close::RowOrigin::Result && r.row.divergent())
            divergedInMarch.insert(r.row.key(), r.divergingSince);
    QVERIFY(!divergedInMarch.isEmpty());

    QSet<balance::RowKey> divergentInApril, cleared;
    int known = 0, fresh = 0;
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        const balance::RowKey key{r[code].toLongLong(), r[kind]};
        if (r[carried] == close::clearedText()) {
            // After every row of the comparison, its figures empty.
            QVERIFY(r[status].isEmpty());
            QVERIFY(divergedInMarch.contains(key));
            QCOMPARE(r[disposition], key == noted_ ? QStringLiteral("Justificada") : QString());
            cleared.insert(key);
            continue;
        }
        QVERIFY2(cleared.isEmpty(), "a cleared difference before a row of the comparison");
        if (r[status] != QLatin1String("DIF")) {
            // A further cause's line, or a row that agrees: nothing to carry.
            QVERIFY(r[carried].isEmpty() && r[days].isEmpty());
            continue;
        }
        divergentInApril.insert(key);
        if (divergedInMarch.contains(key)) {
            ++known;
            const QDate since = divergedInMarch.value(key);
            QCOMPARE(r[carried], close::knownSinceText(since));
            QCOMPARE(r[days].toLongLong(), since.daysTo(QDate(2025, 4, 30)));
            QCOMPARE(r[disposition], key == noted_ ? QStringLiteral("Justificada") : QString());
        } else {
            ++fresh;
            QCOMPARE(r[carried], close::newDifferenceText());
            QCOMPARE(r[days], QStringLiteral("0"));
        }
    }
    // Cleared: exactly March's differences that April no longer shows.
    for (auto it = divergedInMarch.cbegin(); it != divergedInMarch.cend(); ++it)
        QCOMPARE(cleared.contains(it.key()), !divergentInApril.contains(it.key()));
    QVERIFY2(known > 0, "no difference of March's close shows again in April");
    const QString said = QString::fromUtf8(run.err);
    QVERIFY2(said.contains(QStringLiteral("Diferenças novas: %1").arg(fresh)) &&
                 said.contains(QStringLiteral("Diferenças conhecidas: %1").arg(known)) &&
                 said.contains(QStringLiteral("Diferenças regularizadas: %1").arg(cleared.size())),
             run.err.constData());

    // The workbook marks the same rows the same way.
    const std::vector<SheetContents> sheets = readXlsx(xlsxPath);
    QCOMPARE(int(sheets.size()), 2);
    const CellMap& cells = sheets[0].cells;
    int top = -1, marker = -1;
    for (const auto& [position, cell] : cells)
        if (cell.value.toString() == QStringLiteral("Fechamento anterior")) {
            top = position.first;
            marker = position.second;
        }
    QVERIFY(top >= 0);
    QCOMPARE(cells.at({top, marker + 1}).value.toString(), QStringLiteral("Situação"));
    QCOMPARE(cells.at({top, marker + 2}).value.toString(), QStringLiteral("Dias em aberto"));
    QMap<QString, int> marks;
    for (const auto& [position, cell] : cells)
        if (position.first > top && position.second == marker)
            ++marks[cell.value.toString().startsWith(QStringLiteral("Conhecida desde"))
                        ? QStringLiteral("Conhecida")
                        : cell.value.toString()];
    QCOMPARE(marks.value(close::newDifferenceText()), fresh);
    QCOMPARE(marks.value(QStringLiteral("Conhecida")), known);
    QCOMPARE(marks.value(close::clearedText()), int(cleared.size()));
    QMap<QString, QString> parameters;
    for (const auto& [position, cell] : sheets[1].cells)
        if (position.second == 1)
            parameters[sheets[1].cells.at({position.first, 0}).value.toString()] =
                cell.value.toString();
    QVERIFY2(parameters.value(QStringLiteral("Último fechamento"))
                 .startsWith(QStringLiteral("03/2025, versão 1, fechado por %1").arg(preparer_)),
             qPrintable(parameters.value(QStringLiteral("Último fechamento"))));
}

void TestCloseTool::withoutAnEarlierClose()
{
    // March is the first close: February's comparison has none before it.
    const ToolRun run = runReport(demoTool(database_->conninfo(), QDate(2025, 2, 1)) +
                                  QStringList{"--compare-with-last-close", "--csv", "-"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = parseCsv(run.out);
    const int status = int(records.first().indexOf("STATUS"));
    const int carried = int(records.first().indexOf("FECHAMENTO_ANTERIOR"));
    int divergent = 0;
    for (qsizetype i = 1; i < records.size(); ++i) {
        const bool dif = records[i][status] == QLatin1String("DIF");
        divergent += dif ? 1 : 0;
        QCOMPARE(records[i][carried], dif ? close::newDifferenceText() : QString());
    }
    QVERIFY(QString::fromUtf8(run.err).contains(
        QStringLiteral("nenhum antes de 02/2025: toda diferença é nova")));
    QVERIFY(
        QString::fromUtf8(run.err).contains(QStringLiteral("Diferenças novas: %1").arg(divergent)));
}

void TestCloseTool::newAndKnownDifferences()
{
    // Client 100 parts from its ledger in February and still differs in March; client 8
    // agrees until a posting of 12/03.
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    DivergenceWorld world(w);
    Session session(database.connect());
    balance::BalanceSearch february;
    february.parameters.codigoEmpresa = 1;
    february.parameters.dataInicial = QDate(2024, 2, 1);
    february.parameters.dataFinal = february.parameters.dataBase = QDate(2024, 2, 29);
    balance::resolveBranches(*session.connection, february, {"0", "1"});
    const Shown shown = runSearch(*session.connection, february);
    close::CloseStore store(*session.connection);
    const close::CloseHeader closed = store.save(shown.result, shown.causes);
    const balance::RowKey parted{DivergenceWorld::kParted, QStringLiteral("Cliente")};
    store.annotate(closed.id, parted, close::Disposition::AdjustmentRequested,
                   QStringLiteral("Lançamento manual MAN-1 a estornar"));

    const ToolRun run =
        runReport({"--db", database.conninfo(), "--company", "1", "--branches", "0,1", "--from",
                   "2024-03-01", "--to", "2024-03-31", "--compare-with-last-close", "--csv", "-"});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QList<QStringList> records = parseCsv(run.out);
    const QStringList& header = records.first();
    const int code = int(header.indexOf("CODIGO"));
    const int carried = int(header.indexOf("FECHAMENTO_ANTERIOR"));
    const int disposition = int(header.indexOf("SITUACAO"));
    const int days = int(header.indexOf("DIAS_EM_ABERTO"));
    QMap<qint64, QStringList> byCode;
    for (qsizetype i = 1; i < records.size(); ++i)
        byCode[records[i][code].toLongLong()] =
            QStringList{records[i][carried], records[i][disposition], records[i][days]};
    QCOMPARE(byCode.value(DivergenceWorld::kParted),
             (QStringList{"Conhecida desde 02/2024", "Ajuste solicitado",
                          QString::number(QDate(2024, 2, 1).daysTo(QDate(2024, 3, 31)))}));
    QCOMPARE(byCode.value(DivergenceWorld::kPartedInMarch), (QStringList{"Nova", "", "0"}));
    QVERIFY(QString::fromUtf8(run.err).contains(
        QStringLiteral("Diferenças novas: 1; Diferenças conhecidas: 1; Diferenças "
                       "regularizadas: 0")));
}

void TestCloseTool::helpNamesTheCloseOptions()
{
    const ToolRun run = runReport({"--help"});
    QCOMPARE(run.exitCode, 0);
    const QString help = QString::fromUtf8(run.out).simplified();
    for (const char* text :
         {"finctb-report --close-report COMPANY PERIOD --db CONNINFO --pdf FILE|-",
          "(MM/AAAA or AAAA-MM)", "[--compare-with-last-close]", "FECHAMENTO_ANTERIOR", "SITUACAO",
          "DIAS_EM_ABERTO", "\"Regularizada\"",
          "a database without the schema finctb for --compare-with-last-close or --close-report"})
        QVERIFY2(help.contains(QString::fromUtf8(text)), text);
}

QTEST_GUILESS_MAIN(TestCloseTool)
#include "test_close_tool.moc"
