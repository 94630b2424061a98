// The comparison run in parts on connections that share one snapshot: when it falls back to
// the single statement on the host's connection, that the parts see one snapshot, that a
// cancel or a failing part stops every part and leaves no connection inside a transaction,
// that part connections the server ended are opened again, and that names travel in the
// host's client encoding either way.
#include "balance/BalanceSearch.h"
#include "balance/BalanceStatement.h"
#include "balance/ComparisonColumns.h"
#include "balance/ComparisonRun.h"
#include "balance/SearchSession.h"
#include "balance/SqlComposer.h"
#include "platform/core/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using namespace finctb::test;

namespace {

// The demo's March 2025 for every branch of company 1.
balance::BalanceSearch demoSearch()
{
    balance::BalanceSearch search;
    search.parameters.codigoEmpresa = 1;
    search.parameters.dataInicial = QDate(2025, 3, 1);
    search.parameters.dataFinal = search.parameters.dataBase = QDate(2025, 3, 31);
    search.parameters.adiantamento = true;
    search.branchIds = {0, 11, 12, 13, 15};
    return search;
}

// Makes client 101's ledger credits of the period 1,000.00 higher.
const QString kRaiseLedgerCredit =
    QStringLiteral("UPDATE talor_fis.saldo_conta SET total_credito = total_credito + 1000"
                   " WHERE id_saldo_conta = (SELECT min(id_saldo_conta) FROM talor_fis.saldo_conta"
                   "  WHERE codigo_analitico = 101 AND origem_analitica = 'DAC'"
                   "    AND data BETWEEN '2025-03-01' AND '2025-03-31')");

// Throws on text that is not a number. So when ledgerCredit finds no row, plus() fails on its "no
// row 101" instead of adding to it.
core::Decimal amount(const QString& text)
{
    return core::Decimal::parse(text).value();
}

// The row's VALOR_CREDITO_CONTABIL.
QString ledgerCredit(const db::Query& rows, qint64 code)
{
    // Cells are read by position, 0 for the client's code and 12 for the credit, so a change in
    // the statement's column order has to be followed here.
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.cell(r, 0).asInteger() == code)
            return rows.cell(r, 12).asString();
    return QStringLiteral("no row %1").arg(code);
}

// The text of `text` plus `raise`, both exact.
QString plus(const QString& text, const char* raise)
{
    return (amount(text) + amount(QString::fromLatin1(raise))).toString();
}

// The row's RAZAO_SOCIAL.
QString nameOf(const db::Query& rows, qint64 code)
{
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.cell(r, 0).asInteger() == code)
            return rows.cell(r, 1).asString();
    return QStringLiteral("no row %1").arg(code);
}

// The cells where `rows` differ from `expected`, at most ten.
QStringList differences(const db::Query& rows, const db::Query& expected)
{
    QStringList found;
    if (rows.recordCount() != expected.recordCount() || rows.fieldCount() != expected.fieldCount())
        return {QStringLiteral("%1 rows of %2 columns, expected %3 of %4")
                    .arg(rows.recordCount())
                    .arg(rows.fieldCount())
                    .arg(expected.recordCount())
                    .arg(expected.fieldCount())};
    for (int r = 0; r < rows.recordCount() && found.size() < 10; ++r)
        for (int c = 0; c < rows.fieldCount(); ++c)
            if (rows.cell(r, c).asString() != expected.cell(r, c).asString())
                found << QStringLiteral("row %1 column %2: '%3', expected '%4'")
                             .arg(r)
                             .arg(c)
                             .arg(rows.cell(r, c).asString(), expected.cell(r, c).asString());
    return found;
}

// The server process ids of open connections.
QStringList backendPids(const std::vector<db::Connection*>& connections)
{
    QStringList pids;
    for (db::Connection* connection : connections)
        pids << QString::number(PQbackendPID(connection->handle()));
    return pids;
}

// Returns the first cell of the first row as text. Only a result with rows is accepted, so
// commands such as BEGIN go through execOrThrow instead. The unique_ptr clears the result on the
// throwing path too.
QString scalar(PGconn* conn, const QString& sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.toUtf8().constData()),
                                                    PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

} // namespace

class TestComparisonRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fallsBackToTheSingleStatement_data();
    void fallsBackToTheSingleStatement();
    void partsShareOneSnapshot();
    void cancelStopsEveryPart();
    void failingPartStopsTheOthers();
    void resultReadsEveryColumn_data();
    void resultReadsEveryColumn();
    void partConnectionsEndedWhileIdle_data();
    void partConnectionsEndedWhileIdle();
    void namesInTheHostsClientEncoding_data();
    void namesInTheHostsClientEncoding();
    void openTitleHalvesTakeEveryCodeOnce_data();
    void openTitleHalvesTakeEveryCodeOnce();
    void causesInPartsAreTheWholeStatements_data();
    void causesInPartsAreTheWholeStatements();
    void leftOutInPartsIsTheWholeStatements();

private:
    // Hands out plain pointers in the order of parts_, which keeps ownership; they must not
    // outlive cleanup().
    std::vector<db::Connection*> parts() const
    {
        std::vector<db::Connection*> list;
        for (const auto& part : parts_)
            list.push_back(part.get());
        return list;
    }
    // The server process ids of the part connections.
    QString partPids() const
    {
        QStringList pids;
        for (const auto& part : parts_)
            pids << QString::number(PQbackendPID(part->handle()));
        return pids.join(u',');
    }
    // Runs `whenWaiting` once `count` part statements wait for a lock, while `run` runs.
    void whenPartsWait(int count, const std::function<void()>& whenWaiting);
    // Each part connection idle outside a transaction, on our side and on the server's.
    void checkPartsIdle();

    std::unique_ptr<TestDatabase> database_;
    PgConnPtr host_;
    PgConnPtr other_; // another user's session: locks, changes, watches
    std::unique_ptr<db::Connection> connection_;
    std::vector<std::unique_ptr<db::Connection>> parts_;
    // Fires only while this thread handles events, so its callback runs from within
    // ComparisonRun::open().
    QTimer watch_;
};

void TestComparisonRun::init()
{
    database_ = std::make_unique<TestDatabase>(TestDatabase::Demo);
    host_ = database_->connect();
    other_ = database_->connect();
    connection_ = std::make_unique<db::Connection>(QStringLiteral("host"));
    connection_->adopt(host_.get());
    parts_.clear();
    for (int i = 0; i < 2; ++i) {
        parts_.push_back(std::make_unique<db::Connection>(QStringLiteral("part")));
        // Each part gets a server session of its own, opened with the host's settings, so a lock
        // can stop it without stopping the host.
        parts_.back()->connectLike(host_.get());
    }
}

void TestComparisonRun::cleanup()
{
    // The timer outlives each test, so it is stopped and its old callback removed before other_,
    // which that callback queries, goes away.
    watch_.stop();
    watch_.disconnect();
    parts_.clear();
    // connection_ works on host_'s PGconn and so goes before it; the database goes last, once its
    // sessions are closed.
    connection_.reset();
    other_.reset();
    host_.reset();
    database_.reset();
}

void TestComparisonRun::fallsBackToTheSingleStatement_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no part connections") << "none";
    QTest::newRow("part connections that cannot be opened") << "refused";
    QTest::newRow("host inside a transaction") << "transaction";
}

// The same rows either way; inside the host's transaction its own uncommitted change counts.
void TestComparisonRun::fallsBackToTheSingleStatement()
{
    QFETCH(QString, situation);
    // The run in parts comes first, on an idle host, and serves as the yardstick for the fallback
    // run below.
    db::Query inParts(*connection_);
    balance::ComparisonRun first(inParts, demoSearch(), parts());
    QVERIFY(first.open());
    QVERIFY(first.ranInParts());
    QVERIFY(inParts.recordCount() > 5);

    std::vector<db::Connection*> available = parts();
    db::ConnectionPool refusing(QStringLiteral("refused"));
    if (situation == QLatin1String("none")) {
        available.clear();
    } else if (situation == QLatin1String("refused")) {
        refusing.setSize(2);
        // Every new connection is made to fail as with a wrong password. The pool then has to
        // return an empty list, not throw, which leaves the run without parts.
        refusing.afterConnect = [](db::Connection&) {
            throw db::DbError(QStringLiteral("senha inválida"), QStringLiteral("28P01"));
        };
        available = refusing.connectionsLike(*connection_);
        QCOMPARE(available.size(), std::size_t(0));
    } else {
        // An uncommitted change is visible only to the session that made it. Part connections
        // would miss it, so the run has to use the host's own connection.
        execOrThrow(host_.get(), QStringLiteral("BEGIN"));
        execOrThrow(host_.get(), kRaiseLedgerCredit);
    }
    // A failed QCOMPARE returns from the test at once, and this still ends the host's transaction.
    // In the other two situations the host is idle and nothing is done.
    auto rollback = qScopeGuard([&] {
        if (PQtransactionStatus(host_.get()) != PQTRANS_IDLE)
            execOrThrow(host_.get(), QStringLiteral("ROLLBACK"));
    });

    db::Query single(*connection_);
    balance::ComparisonRun second(single, demoSearch(), available);
    QVERIFY(second.open());
    QVERIFY(!second.ranInParts());
    QCOMPARE(single.recordCount(), inParts.recordCount());
    // Here the two results must differ, by exactly the 1000 added to client 101, so the
    // cell-by-cell comparison is left to the other situations.
    if (situation == QLatin1String("transaction")) {
        QCOMPARE(ledgerCredit(single, 101), plus(ledgerCredit(inParts, 101), "1000"));
        return;
    }
    for (int r = 0; r < single.recordCount(); ++r)
        for (int c = 0; c < single.fieldCount(); ++c)
            QCOMPARE(single.cell(r, c).asString(), inParts.cell(r, c).asString());
}

void TestComparisonRun::whenPartsWait(int count, const std::function<void()>& whenWaiting)
{
    const QString pids = partPids();
    watch_.setInterval(20);
    // Asks through other_, which holds the lock and so is not waiting itself. A blocked session
    // waits for one lock at a time, so the number of ungranted locks is the number of parts that
    // are stuck.
    connect(&watch_, &QTimer::timeout, this, [this, pids, count, whenWaiting] {
        const QString waiting =
            scalar(other_.get(), QStringLiteral("SELECT count(*) FROM pg_locks"
                                                " WHERE NOT granted AND pid IN (%1)")
                                     .arg(pids));
        if (waiting.toInt() >= count) {
            // Stopped before the callback so that it runs once. partsShareOneSnapshot also reads
            // the stopped timer as proof that the callback ran.
            watch_.stop();
            whenWaiting();
        }
    });
    watch_.start();
}

void TestComparisonRun::checkPartsIdle()
{
    for (const auto& part : parts_) {
        // A part whose server process was ended may be closed by now and has no transaction left
        // to check.
        if (!part->isOpen())
            continue;
        QCOMPARE(PQtransactionStatus(part->handle()), PQTRANS_IDLE);
        // The server reports "idle in transaction" for a session left inside one, so plain "idle"
        // rules that out.
        QCOMPARE(scalar(other_.get(), QStringLiteral("SELECT state FROM pg_stat_activity"
                                                     " WHERE pid = %1")
                                          .arg(PQbackendPID(part->handle()))),
                 QStringLiteral("idle"));
    }
}

// A change committed after the first part began is seen by none of them, not even by a part
// that starts reading after the commit.
void TestComparisonRun::partsShareOneSnapshot()
{
    db::Query before(*connection_);
    QVERIFY(balance::ComparisonRun(before, demoSearch(), parts()).open());

    // ACCESS EXCLUSIVE conflicts even with a plain SELECT, so a part that reads saldo_conta stops
    // until this transaction ends.
    execOrThrow(other_.get(), QStringLiteral("BEGIN"));
    execOrThrow(other_.get(),
                QStringLiteral("LOCK TABLE talor_fis.saldo_conta IN ACCESS EXCLUSIVE MODE"));
    // One waiting part is enough to show that the run has begun. The change is then made and
    // committed, and the commit is also what lets the part go on.
    whenPartsWait(1, [this] {
        execOrThrow(other_.get(), kRaiseLedgerCredit);
        execOrThrow(other_.get(), QStringLiteral("COMMIT"));
    });
    db::Query during(*connection_);
    balance::ComparisonRun run(during, demoSearch(), parts());
    QVERIFY(run.open());
    QVERIFY(run.ranInParts());
    QVERIFY2(!watch_.isActive(), "no part waited for the lock");
    QCOMPARE(ledgerCredit(during, 101), ledgerCredit(before, 101));

    // A new run takes a new snapshot and shows the raised credit. That proves the change was
    // committed and does reach this cell, so the equality above is not an accident.
    db::Query after(*connection_);
    QVERIFY(balance::ComparisonRun(after, demoSearch(), parts()).open());
    QCOMPARE(ledgerCredit(after, 101), plus(ledgerCredit(before, 101), "1000"));
    checkPartsIdle();
}

void TestComparisonRun::cancelStopsEveryPart()
{
    execOrThrow(other_.get(), QStringLiteral("BEGIN"));
    execOrThrow(other_.get(),
                QStringLiteral("LOCK TABLE talor_fis.saldo_conta IN ACCESS EXCLUSIVE MODE"));
    // The lock stays until the test ends, so the parts cannot finish on their own and only the
    // cancel can stop them. Being declared before `run`, the guard acts after it is destroyed.
    auto unlock = qScopeGuard([this] { execOrThrow(other_.get(), QStringLiteral("ROLLBACK")); });
    db::Query rows(*connection_);
    balance::ComparisonRun run(rows, demoSearch(), parts());
    // Waits for both parts, so that the cancel has to reach each of them in mid-statement.
    whenPartsWait(2, [&run] { run.cancel(); });
    // A cancelled open() returns false, whereas a failing part makes it throw, as the next test
    // shows.
    QVERIFY(!run.open());
    QVERIFY(run.ranInParts());
    QVERIFY(!rows.isOpen());
    checkPartsIdle();
}

// One part's server process ends: that failure is reported, the other part is cancelled.
void TestComparisonRun::failingPartStopsTheOthers()
{
    execOrThrow(other_.get(), QStringLiteral("BEGIN"));
    execOrThrow(other_.get(),
                QStringLiteral("LOCK TABLE talor_fis.saldo_conta IN ACCESS EXCLUSIVE MODE"));
    auto unlock = qScopeGuard([this] { execOrThrow(other_.get(), QStringLiteral("ROLLBACK")); });
    const int victim = PQbackendPID(parts_.front()->handle());
    db::Query rows(*connection_);
    balance::ComparisonRun run(rows, demoSearch(), parts());
    whenPartsWait(2, [this, victim] {
        // The second argument makes the server wait up to 5000 ms for the process to be gone, so
        // the loss is real before the run carries on.
        scalar(other_.get(), QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(victim));
    });
    // Stays as it is if open() returns without throwing, which the check below treats as a
    // failure.
    QString state = QStringLiteral("no error");
    try {
        run.open();
    } catch (const db::DbError& e) {
        state = e.sqlState();
    }
    // The lost connection's failure, not the other part's cancellation.
    QVERIFY2(state != QLatin1String("no error") && state != QLatin1String("57014"),
             qPrintable(state));
    QVERIFY(!rows.isOpen());
    checkPartsIdle();
    // The lost connection is the library's to open again; the next run works.
    execOrThrow(other_.get(), QStringLiteral("ROLLBACK"));
    // The ROLLBACK frees the table for the next run; this BEGIN only gives the unlock guard a
    // transaction to end.
    execOrThrow(other_.get(), QStringLiteral("BEGIN"));
    db::Query again(*connection_);
    balance::ComparisonRun next(again, demoSearch(), parts());
    QVERIFY(next.open());
    // The list still includes the lost connection, so running in parts again means it was reopened
    // and not dropped in favour of the single statement.
    QVERIFY(next.ranInParts());
    QVERIFY(again.recordCount() > 5);
}

void TestComparisonRun::resultReadsEveryColumn_data()
{
    QTest::addColumn<bool>("onlyDif");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("withoutMovement");
    QTest::addColumn<bool>("inParts");
    QTest::newRow("every row, in parts") << false << "D" << false << true;
    QTest::newRow("every row, one statement") << false << "D" << false << false;
    QTest::newRow("only DIF, detailed") << true << "D" << false << true;
    QTest::newRow("only DIF by closing balance") << true << "S" << false << false;
    QTest::newRow("counterparts without movement") << false << "D" << true << true;
}

// The typed result gives back every column of the statement, in its order, to the last
// decimal: the views that read it print what the statement computed, totals and signs
// after the final filter included.
void TestComparisonRun::resultReadsEveryColumn()
{
    QFETCH(bool, onlyDif);
    QFETCH(QString, layout);
    QFETCH(bool, withoutMovement);
    QFETCH(bool, inParts);
    balance::BalanceSearch search = demoSearch();
    search.parameters.statusDif = onlyDif;
    search.parameters.layout = layout;
    search.parameters.favorecidoSemSaldo = withoutMovement;
    db::Query rows(*connection_);
    balance::ComparisonRun run(rows, search, inParts ? parts() : std::vector<db::Connection*>{});
    QVERIFY(run.open());
    QCOMPARE(run.ranInParts(), inParts);
    QVERIFY(rows.recordCount() > 2);

    const QList<balance::ResultColumn>& columns = balance::ComparisonColumns::result();
    QStringList names;
    for (const balance::ResultColumn& c : columns)
        names << c.field;
    QCOMPARE(names, balance::balanceColumns());
    QCOMPARE(rows.fieldCount(), int(columns.size()));

    const balance::ComparisonResult result = balance::ComparisonResult::read(rows, search);
    QCOMPARE(result.size(), rows.recordCount());
    QCOMPARE(result.totals().rows, rows.recordCount());
    QStringList problems;
    core::DecimalSum closing;
    for (int r = 0; r < rows.recordCount(); ++r) {
        closing.add(rows.cell(r, 5).asString());
        for (int c = 0; c < columns.size(); ++c) {
            const db::Field cell = rows.cell(r, c);
            const QString ours = balance::cellText(columns[c].cell(result.row(r), result.totals()));
            const bool same = cell.isNull()       ? false
                              : columns[c].number ? core::Decimal::parse(cell.asString()) ==
                                                        core::Decimal::parse(ours)
                                                  : cell.asString() == ours;
            if (!same)
                problems << QStringLiteral("row %1 %2: statement '%3', result '%4'")
                                .arg(r)
                                .arg(columns[c].field,
                                     cell.isNull() ? QStringLiteral("null") : cell.asString(),
                                     ours);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(u'\n')));
    QVERIFY(result.totals().financial.closing == closing.total());
    QCOMPARE(result.search().parameters.statusDif, onlyDif);
}

void TestComparisonRun::partConnectionsEndedWhileIdle_data()
{
    QTest::addColumn<bool>("takenAfter"); // the parts taken from the pool after the ending
    QTest::addColumn<bool>("reopenable");
    QTest::newRow("taken again, opened again") << true << true;
    QTest::newRow("taken again, reopening refused") << true << false;
    QTest::newRow("kept by the search, opened again") << false << true;
    QTest::newRow("kept by the search, reopening refused") << false << false;
}

// The server ends the idle part connections between two searches (an idle-session timeout,
// a DBA's pg_terminate_backend): the next search gives the same rows, in parts on connections
// opened again, or as one statement when the server takes no new connection.
void TestComparisonRun::partConnectionsEndedWhileIdle()
{
    QFETCH(bool, takenAfter);
    QFETCH(bool, reopenable);
    db::ConnectionPool pool(QStringLiteral("parts"));
    pool.setSize(2);
    const std::vector<db::Connection*> kept = pool.connectionsLike(*connection_);
    db::Query before(*connection_);
    balance::ComparisonRun first(before, demoSearch(), kept);
    QVERIFY(first.open());
    QVERIFY(first.ranInParts());

    const QStringList ended = backendPids(pool.openConnections());
    QCOMPARE(ended.size(), 2);
    QCOMPARE(scalar(other_.get(), QStringLiteral("SELECT bool_and(pg_terminate_backend(pid, 5000))"
                                                 " FROM unnest('{%1}'::int[]) pid")
                                      .arg(ended.join(u','))),
             QStringLiteral("t"));
    // The server takes no new connection to the database (from another database: it
    // refuses that change for the one it is connected to).
    PgConnPtr admin;
    const QString allowConnections =
        QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2").arg(database_->name());
    if (!reopenable) {
        const QByteArray conninfo =
            (TestDatabase::serverConninfo() + QStringLiteral(" dbname=postgres")).toUtf8();
        admin.reset(PQconnectdb(conninfo.constData()));
        execOrThrow(admin.get(), allowConnections.arg(QStringLiteral("false")));
    }
    auto allowAgain = qScopeGuard([&] {
        if (admin)
            execOrThrow(admin.get(), allowConnections.arg(QStringLiteral("true")));
    });

    db::Query after(*connection_);
    balance::ComparisonRun second(after, demoSearch(),
                                  takenAfter ? pool.connectionsLike(*connection_) : kept);
    QString failure;
    try {
        QVERIFY(second.open());
    } catch (const Error& e) {
        failure = e.message();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(second.ranInParts(), reopenable);
    const QStringList changed = differences(after, before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    const QStringList now = backendPids(pool.openConnections());
    QCOMPARE(now.size(), reopenable ? 2 : 0);
    for (const QString& pid : now)
        QVERIFY2(!ended.contains(pid), qPrintable(pid));
}

void TestComparisonRun::namesInTheHostsClientEncoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held"); // LATIN1 holds every character of it
    QTest::newRow("accents LATIN1 holds") << QString::fromUtf8("Padaria São João") << true;
    QTest::newRow("a letter outside LATIN1") << QString::fromUtf8("Padaria Ω Pão") << false;
    QTest::newRow("a character beyond 16 bits")
        << QString::fromUtf8("Padaria \xF0\x9F\x8D\x9E Pão") << false;
}

// The host's connection reads text in LATIN1: a name it holds comes back exactly, in parts as
// in one statement; one it cannot hold fails the search with the same error both ways, and
// never reaches the rows changed.
void TestComparisonRun::namesInTheHostsClientEncoding()
{
    QFETCH(QString, name);
    QFETCH(bool, held);
    db::Connection other(QStringLiteral("other"));
    other.adopt(other_.get());
    db::Query rename(other);
    rename.setSql({QStringLiteral("UPDATE talor_fin.cliente SET razao_social = :name"
                                  " WHERE codigo_cliente = 101")});
    rename.bindText(QStringLiteral("name"), name);
    rename.exec();
    QCOMPARE(rename.rowsAffected(), 1);
    execOrThrow(host_.get(), QStringLiteral("SET client_encoding = 'LATIN1'"));

    QStringList outcomes; // the name read, or the failure, in parts and then as one statement
    for (const bool inParts : {true, false}) {
        db::Query rows(*connection_);
        balance::ComparisonRun run(rows, demoSearch(),
                                   inParts ? parts() : std::vector<db::Connection*>{});
        try {
            QVERIFY(run.open());
            QCOMPARE(run.ranInParts(), inParts);
            outcomes << nameOf(rows, 101);
        } catch (const db::DbError& e) {
            outcomes << e.sqlState() + u' ' + e.message();
        }
    }
    QCOMPARE(outcomes.at(0), outcomes.at(1));
    if (held)
        QCOMPARE(outcomes.at(0), name);
    else
        QVERIFY2(outcomes.at(0).startsWith(QLatin1String("22P05 ")), qPrintable(outcomes.at(0)));
    QCOMPARE(QString::fromLatin1(PQparameterStatus(host_.get(), "client_encoding")),
             QStringLiteral("LATIN1"));
}

void TestComparisonRun::openTitleHalvesTakeEveryCodeOnce_data()
{
    QTest::addColumn<QString>("even");
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("column"); // the title's counterpart the halves go by
    QTest::newRow("payables") << "parts/even_payables"
                              << "parts/odd_payables"
                              << "CODIGO_FORNECEDOR";
    QTest::newRow("receivables") << "parts/even_receivables"
                                 << "parts/odd_receivables"
                                 << "CODIGO_CLIENTE";
}

// The two halves of the open titles the parts may read take every title exactly once,
// whatever its counterpart's code: none, negative, even, odd or with a fraction.
void TestComparisonRun::openTitleHalvesTakeEveryCodeOnce()
{
    QFETCH(QString, even);
    QFETCH(QString, odd);
    QFETCH(QString, column);
    const auto titlesIn = [&](const QString& half) {
        return QStringLiteral("(SELECT count(*) FROM (SELECT C.CODIGO %1) T WHERE TRUE\n%2\n)")
            .arg(column, balance::sql::compose(half, balance::sql::Purpose::Comparison));
    };
    const QString counts =
        scalar(other_.get(), QStringLiteral("SELECT string_agg(%1 + %2 || '', ',' ORDER BY n)"
                                            "  FROM (VALUES (1, NULL::numeric), (2, -3), (3, -2),"
                                            " (4, 0), (5, 1), (6, 2), (7, 1000017), (8, 2.5))"
                                            " C(n, CODIGO)")
                                 .arg(titlesIn(even), titlesIn(odd)));
    QCOMPARE(counts, QStringLiteral("1,1,1,1,1,1,1,1"));
}

void TestComparisonRun::causesInPartsAreTheWholeStatements_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<bool>("withoutMovement");
    QTest::addColumn<int>("dated");
    // March: 203's advance gives a date, a posting, a break.
    QTest::newRow("march") << QDate(2025, 3, 1) << false << 0;
    // April lists the counterparts without movement: 104's and 202's opening differences,
    // dated (101's is a break of its ledger balance).
    QTest::newRow("april, without movement") << QDate(2025, 4, 1) << true << 2;
}

// The whole search's causes, run as the clients' and the suppliers' on the part connections
// and a snapshot of their own, and their opening differences dated with the codes shared out
// among those connections, are those of the one statement on the host's connection, and
// every part connection is left idle outside a transaction.
void TestComparisonRun::causesInPartsAreTheWholeStatements()
{
    QFETCH(QDate, from);
    QFETCH(bool, withoutMovement);
    QFETCH(int, dated);
    balance::BalanceSearch search = demoSearch();
    search.parameters.adiantamento = true;
    search.parameters.dataInicial = from;
    search.parameters.dataFinal = search.parameters.dataBase = from.addMonths(1).addDays(-1);
    search.parameters.favorecidoSemSaldo = withoutMovement;
    const auto causesOf = [&](std::vector<db::Connection*> parts) {
        balance::SearchSession session(*connection_, search, std::move(parts));
        db::Query rows(*connection_);
        const std::optional<balance::ComparisonResult> result = session.compare(rows);
        if (!result)
            return QStringList{QStringLiteral("cancelled")};
        const std::optional<balance::CauseTables> tables = session.explain(*result, true);
        QStringList lines;
        for (const balance::RowCauses& row : tables->rows())
            for (const balance::CausePart& part : row.parts)
                lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                             .arg(row.row.code)
                             .arg(balance::causeText(part.cause), part.amounts.opening.toString(),
                                  part.amounts.debits.toString(), part.amounts.credits.toString(),
                                  part.amounts.closing.toString(), balance::causePartNote(part));
        for (const balance::CauseDocument& d : tables->documents())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(d.code)
                         .arg(d.document, d.date.toString(Qt::ISODate), balance::causeNote(d));
        lines.sort();
        return lines;
    };
    const QStringList alone = causesOf({});
    const QStringList inParts = causesOf(parts());
    QVERIFY(alone.size() > 2);
    QCOMPARE(alone.filter(QStringLiteral("desde")).size(), dated);
    QCOMPARE(inParts, alone);
    checkPartsIdle();
}

// What the listing leaves out, read over the parts' rows beside the outer levels, is what
// the statement of its own finds on the host's connection: April, whose counterparts have
// no movement, and client 103's ledger balance with no title behind it.
void TestComparisonRun::leftOutInPartsIsTheWholeStatements()
{
    balance::BalanceSearch search = demoSearch();
    search.parameters.dataInicial = QDate(2025, 4, 1);
    search.parameters.dataFinal = search.parameters.dataBase = QDate(2025, 4, 30);
    const auto leftOutOf = [&](std::vector<db::Connection*> parts, bool& ranInParts) {
        balance::SearchSession session(*connection_, search, std::move(parts));
        db::Query rows(*connection_);
        const std::optional<balance::ComparisonResult> result = session.compare(rows);
        ranInParts = session.ranInParts();
        QStringList lines;
        if (!result)
            return lines;
        const auto add = [&lines](const char* why, const QList<balance::ComparisonRow>& of) {
            for (const balance::ComparisonRow& row : of)
                lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(QString::fromLatin1(why))
                             .arg(row.code)
                             .arg(row.kind, row.name, row.financial.closing.toString(),
                                  row.ledger.closing.toString());
        };
        add("sem movimento", result->leftOut().withoutMovement);
        add("sem titulo", result->leftOut().ledgerOnly);
        lines.sort();
        return lines;
    };
    bool alone = true, inParts = false;
    const QStringList whole = leftOutOf({}, alone);
    const QStringList overParts = leftOutOf(parts(), inParts);
    QVERIFY(!alone && inParts);
    QVERIFY2(whole.size() == 4 && whole.filter(QStringLiteral("sem titulo 103 ")).size() == 1,
             qPrintable(whole.join(u'\n')));
    QCOMPARE(overParts, whole);
    checkPartsIdle();
}

// No window is needed, but the QTimer does need the event handling of the application object this
// main creates.
QTEST_GUILESS_MAIN(TestComparisonRun)
#include "test_comparison_run.moc"
