// What the database itself enforces about closes, whatever the client: the install script
// applies each version once; closes and their rows cannot be changed or removed; each user
// reaches only the closes of its companies; of two users closing one search at the same
// time one wins and the other is told who; an interrupted close leaves nothing.
#include "CloseFixture.h"

#include "close/CloseKey.h"
#include "close/CloseStore.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <functional>
#include <future>
#include <libpq-fe.h>

using namespace finctb;
using namespace finctb::test;

namespace {

// Everything of the schema that an install could change, one line each.
const QString kSchemaShape = QStringLiteral(
    "SELECT string_agg(line, E'\\n' ORDER BY line) FROM ("
    " SELECT 'column ' || table_name || '.' || column_name || ' ' || data_type line"
    "   FROM information_schema.columns WHERE table_schema = 'finctb'"
    " UNION ALL SELECT 'trigger ' || tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
    "   JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'finctb' AND NOT "
    "tgisinternal"
    " UNION ALL SELECT 'policy ' || tablename || '.' || policyname FROM pg_policies"
    "   WHERE schemaname = 'finctb'"
    " UNION ALL SELECT 'index ' || indexname FROM pg_indexes WHERE schemaname = 'finctb'"
    " UNION ALL SELECT 'grant ' || table_name || ' ' || grantee || ' ' || privilege_type"
    "   FROM information_schema.role_table_grants WHERE table_schema = 'finctb'"
    " UNION ALL SELECT 'version ' || versao || ' ' || nome || ' ' || aplicada_em"
    "   FROM finctb.versao_esquema) s");

// Gives an empty string on success and the script's output otherwise, so that a QCOMPARE against
// QString() prints what the script said when it fails. Standard error is merged in for the same
// reason.
QString runScript(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("FINCTB_SOURCE_DIR") + script, arguments);
    // The limit is three minutes; a process still running then is killed when `process` is
    // destroyed on return.
    if (!process.waitForFinished(180000))
        return QStringLiteral("timed out");
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAll());
}

// Waits until the backend `pid` waits on a lock.
bool waitsOnLock(PGconn* watcher, int pid)
{
    // Looks up to 500 times, 10 ms apart, so about five seconds at the least before giving up. The
    // watcher has to be another connection, because the one being watched is busy inside its
    // blocked statement.
    for (int i = 0; i < 500; ++i) {
        if (scalar(watcher, QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND "
                                           "pid = %1")
                                .arg(pid)) != QLatin1String("0"))
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

// Each test builds databases of its own and there is no shared state between them: a saved close
// cannot be deleted again, so a database that has one is of no use to a test that counts closes.
class TestCloseSchema : public QObject
{
    Q_OBJECT

private slots:
    void installAppliesEachVersionOnce();
    void availableOnlyWithTheSchemaAndRights_data();
    void availableOnlyWithTheSchemaAndRights();
    void closesCannotChange_data();
    void closesCannotChange();
    void usersReachOnlyTheirCompanies();
    void noteTextIsCheckedByTheDatabase_data();
    void noteTextIsCheckedByTheDatabase();
    void ofTwoConcurrentClosesOneWins();
    void anInterruptedCloseLeavesNothing_data();
    void anInterruptedCloseLeavesNothing();
};

// On a host database loaded without it, the schema is absent; the first install creates
// it, a second one changes nothing (not even the recorded time of the version).
void TestCloseSchema::installAppliesEachVersionOnce()
{
    const QString name =
        QStringLiteral("t_close_install_%1").arg(QCoreApplication::applicationPid());
    // The database is created and dropped from a session on `postgres`, since PostgreSQL does not
    // let a session drop the database it is connected to.
    PgConnPtr admin(PQconnectdb((TestDatabase::serverConninfo() + " dbname=postgres").toUtf8()));
    execOrThrow(admin.get(), QStringLiteral("CREATE DATABASE %1").arg(name));
    // Runs on a failing QCOMPARE too, which returns from the function. `conn` is declared later
    // and so closes before it; FORCE ends whatever other sessions are left.
    auto drop = qScopeGuard([&] {
        execOrThrow(admin.get(), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    });
    const QString conninfo = TestDatabase::serverConninfo() + " dbname=" + name;
    QCOMPARE(
        runScript(QStringLiteral("/db/host/load"), {conninfo, QStringLiteral("--without-close")}),
        QString());
    PgConnPtr conn(PQconnectdb(conninfo.toUtf8()));
    QCOMPARE(scalar(conn.get(), "SELECT count(*) FROM pg_namespace WHERE nspname = 'finctb'"),
             QStringLiteral("0"));
    {
        db::Connection connection(QStringLiteral("bare"));
        connection.adopt(conn.get());
        QVERIFY(!close::CloseStore(connection).available());
        // `conn` is used again after this block, so the wrapper gives the handle back before it
        // goes.
        connection.releaseHandle();
    }

    QCOMPARE(runScript(QStringLiteral("/db/finctb/install"), {conninfo}), QString());
    const QString first = scalar(conn.get(), kSchemaShape);
    // These two checks make the later comparison mean something: string_agg over no rows is NULL,
    // which scalar reads as an empty string, and two empty shapes would compare equal.
    QVERIFY(first.contains(QLatin1String("version 1 001_fechamento")));
    QVERIFY(first.contains(QLatin1String("policy fechamento_nota.empresa_permitida")));
    QCOMPARE(runScript(QStringLiteral("/db/finctb/install"), {conninfo}), QString());
    QCOMPARE(scalar(conn.get(), kSchemaShape), first);
    {
        db::Connection connection(QStringLiteral("installed"));
        connection.adopt(conn.get());
        QVERIFY(close::CloseStore(connection).available());
        connection.releaseHandle();
    }
}

void TestCloseSchema::availableOnlyWithTheSchemaAndRights_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("available");
    // An empty change leaves the database as it was loaded, the control for the rows below.
    QTest::newRow("installed") << QString() << true;
    QTest::newRow("schema dropped") << "DROP SCHEMA finctb CASCADE" << false;
    // The schema and its tables are still there in this case; the missing right to insert alone
    // has to make the store unavailable.
    QTest::newRow("no insert on the notes")
        << "REVOKE INSERT ON finctb.fechamento_nota FROM talor_user" << false;
    QTest::newRow("no usage of the schema")
        << "REVOKE USAGE ON SCHEMA finctb FROM talor_user" << false;
    // The triggers are switched off first so that none of them can refuse the DELETE. What is left
    // is a schema with all its tables but no recorded version.
    QTest::newRow("version table emptied")
        << "ALTER TABLE finctb.versao_esquema DISABLE TRIGGER ALL; DELETE FROM "
           "finctb.versao_esquema"
        << false;
}

// As the host's ordinary login.
void TestCloseSchema::availableOnlyWithTheSchemaAndRights()
{
    QFETCH(QString, change);
    QFETCH(bool, available);
    TestDatabase database(TestDatabase::HostSchema);
    // The change is made before the login connects, so the store meets the altered database from
    // its first query on.
    if (!change.isEmpty())
        database.execute(change);
    Session session(database.connectAsOrdinaryLogin());
    QCOMPARE(close::CloseStore(*session.connection).available(), available);
}

void TestCloseSchema::closesCannotChange_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("asOwner"); // the SQLSTATE for the schema's owner: the triggers
    QTest::addColumn<QString>("asLogin"); // for the ordinary login: no privilege
    // The two codes tell which barrier answered: FC001 is the one expected from the schema's
    // triggers, 42501 is PostgreSQL's own code for insufficient privilege.
    const QString trigger = QStringLiteral("FC001");
    const QString privilege = QStringLiteral("42501");
    QTest::newRow("update a close")
        << "UPDATE finctb.fechamento SET motivo = 'x'" << trigger << privilege;
    QTest::newRow("delete a close") << "DELETE FROM finctb.fechamento" << trigger << privilege;
    // CASCADE takes the referencing tables along. Without it PostgreSQL refuses to truncate a
    // table that foreign keys point at, with an error of its own instead of the trigger's.
    QTest::newRow("truncate the closes")
        << "TRUNCATE finctb.fechamento CASCADE" << trigger << privilege;
    // The statements have no WHERE, so they hit whatever the table holds. A row trigger fires just
    // for rows that exist, which is why the test fills the tables before it tries them.
    QTest::newRow("update a row") << "UPDATE finctb.fechamento_linha SET fin_final = 0" << trigger
                                  << privilege;
    QTest::newRow("delete a row") << "DELETE FROM finctb.fechamento_linha" << trigger << privilege;
    QTest::newRow("update a cause")
        << "UPDATE finctb.fechamento_causa SET final = 0" << trigger << privilege;
    QTest::newRow("delete a cause")
        << "DELETE FROM finctb.fechamento_causa" << trigger << privilege;
    QTest::newRow("update a document")
        << "UPDATE finctb.fechamento_documento SET final = 0" << trigger << privilege;
    QTest::newRow("delete a document")
        << "DELETE FROM finctb.fechamento_documento" << trigger << privilege;
    QTest::newRow("update a note")
        << "UPDATE finctb.fechamento_nota SET texto = 'x'" << trigger << privilege;
    QTest::newRow("delete a note") << "DELETE FROM finctb.fechamento_nota" << trigger << privilege;
    QTest::newRow("update a sign-off")
        << "UPDATE finctb.fechamento_assinatura SET usuario = 'x'" << trigger << privilege;
    QTest::newRow("delete a sign-off")
        << "DELETE FROM finctb.fechamento_assinatura" << trigger << privilege;
}

// A close of the demo's March with a note and a sign-off, then each change tried by the
// owner (a superuser: only the triggers stand in the way) and by the ordinary login.
void TestCloseSchema::closesCannotChange()
{
    QFETCH(QString, statement);
    QFETCH(QString, asOwner);
    QFETCH(QString, asLogin);
    TestDatabase database(TestDatabase::Demo);
    Session login(database.connectAsOrdinaryLogin());
    close::CloseStore store(*login.connection);
    const Shown march = runSearch(*login.connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader header = store.save(march.result, march.causes);
    // A note is accepted on a divergent row only, so the first such row is looked up for it.
    const balance::ComparisonRow* divergent = nullptr;
    for (const balance::ComparisonRow& row : march.result.rows())
        if (row.divergent() && !divergent)
            divergent = &row;
    QVERIFY(divergent);
    store.annotate(header.id, divergent->key(), close::Disposition::UnderReview,
                   QStringLiteral("a ver"));
    store.signOff(header.id, close::SignOffRole::Preparer);
    // Joins the six counts with spaces into one value, for instance "1 40 6 4 1 1", so that one
    // comparison covers all the tables.
    const QString counts =
        QStringLiteral("SELECT (SELECT count(*) FROM finctb.fechamento) || ' ' ||"
                       " (SELECT count(*) FROM finctb.fechamento_linha) || ' ' ||"
                       " (SELECT count(*) FROM finctb.fechamento_causa) || ' ' ||"
                       " (SELECT count(*) FROM finctb.fechamento_documento) || ' ' ||"
                       " (SELECT count(*) FROM finctb.fechamento_nota) || ' ' ||"
                       " (SELECT count(*) FROM finctb.fechamento_assinatura)");
    PgConnPtr owner = database.connect();
    const QString before = scalar(owner.get(), counts);
    // No table may be empty, or a statement on it would prove nothing. A count has no leading
    // zero, so " 0" matches an empty table and not the 10 in "1 10 3"; the first count has no
    // space before it, but the close just saved is in it.
    QVERIFY(!before.contains(QLatin1String(" 0")));

    QCOMPARE(failure(owner.get(), statement), asOwner);
    // PostgreSQL checks the privilege before it runs the statement, so the login is turned away
    // before a trigger can fire.
    QCOMPARE(failure(login.host.get(), statement), asLogin);
    QCOMPARE(scalar(owner.get(), counts), before);
}

// A user who may see company 5 only: nothing of company 1's close shows, and it can neither
// close company 1 nor write into its close.
void TestCloseSchema::usersReachOnlyTheirCompanies()
{
    TestDatabase database(TestDatabase::Demo);
    // Declared after `database` and before `other`: the stranger's session closes first, then the
    // role is dropped, and the database it is dropped through goes last.
    TestLogin stranger(database, QStringLiteral("stranger"), {5});
    Session login(database.connectAsOrdinaryLogin());
    close::CloseStore own(*login.connection);
    const Shown march = runSearch(*login.connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader header = own.save(march.result, march.causes);
    // The first divergent row's key, since a note on an agreeing row would be refused for that and
    // not for the company.
    const balance::RowKey key = [&] {
        for (const balance::ComparisonRow& row : march.result.rows())
            if (row.divergent())
                return row.key();
        return balance::RowKey{};
    }();
    own.annotate(header.id, key, close::Disposition::Justified, QStringLiteral("ok"));

    Session other(stranger.connect());
    close::CloseStore theirs(*other.connection);
    // The stranger has the schema and the rights on it, so the empty answers below come from the
    // company rule and not from a store that is unavailable.
    QVERIFY(theirs.available());
    const close::CloseKey closeKey = close::CloseKey::of(march.result.search());
    QVERIFY(!theirs.current(closeKey));
    QVERIFY(!theirs.lastBefore(1, QDate(2025, 4, 1)));
    QVERIFY(theirs.rows(header.id).isEmpty());
    QVERIFY(theirs.notes(header.id).isEmpty());
    // The same question put to the tables directly, without the store's own conditions. The hidden
    // rows are left out silently: the count is 0 and not an error.
    for (const char* table : {"fechamento", "fechamento_linha", "fechamento_causa",
                              "fechamento_nota", "fechamento_assinatura", "fechamento_documento"})
        QCOMPARE(scalar(other.host.get(),
                        QStringLiteral("SELECT count(*) FROM finctb.%1").arg(QLatin1String(table))),
                 QStringLiteral("0"));

    // Catches just the store's refusals; an error of another kind leaves the lambda and fails the
    // test.
    const auto refusal = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const close::CloseRefused& e) {
            return e.reason();
        }
        return close::CloseRefusal::SchemaMissing; // stands for "not refused"
    };
    QCOMPARE(refusal([&] {
                 theirs.annotate(header.id, key, close::Disposition::Corrected,
                                 QStringLiteral("x"));
             }),
             close::CloseRefusal::NotPermitted);
    QCOMPARE(refusal([&] { theirs.signOff(header.id, close::SignOffRole::Preparer); }),
             close::CloseRefusal::NotPermitted);
    // Company 1's result saved by the stranger, as a version of its own.
    QCOMPARE(refusal([&] { theirs.save(march.result, march.causes); }),
             close::CloseRefusal::NotPermitted);
    // Rows slipped into company 1's close directly.
    QCOMPARE(
        failure(other.host.get(),
                QStringLiteral("INSERT INTO finctb.fechamento_nota (fechamento, codigo_empresa,"
                               " codigo, tipo, situacao) VALUES (%1, 1, %2, '%3', 'Corrigida')")
                    .arg(header.id)
                    .arg(key.first)
                    .arg(key.second)),
        QStringLiteral("42501"));
    // A row turned away by a row-level policy carries 42501 as well, the same SQLSTATE as a
    // missing privilege.
    QCOMPARE(failure(other.host.get(),
                     QStringLiteral("INSERT INTO finctb.fechamento_assinatura (fechamento,"
                                    " codigo_empresa, papel) VALUES (%1, 1, 'preparador')")
                         .arg(header.id)),
             QStringLiteral("42501"));
    // Counted by the owner, who sees the rows of every company; a count of 0 for the stranger
    // could also mean that a row went in and is hidden from it. The one note is the \"ok\" of the
    // ordinary login.
    PgConnPtr owner = database.connect();
    QCOMPARE(scalar(owner.get(), "SELECT count(*) FROM finctb.fechamento"), QStringLiteral("1"));
    QCOMPARE(scalar(owner.get(), "SELECT count(*) FROM finctb.fechamento_nota"),
             QStringLiteral("1"));
    QCOMPARE(scalar(owner.get(), "SELECT count(*) FROM finctb.fechamento_assinatura"),
             QStringLiteral("0"));
}

void TestCloseSchema::noteTextIsCheckedByTheDatabase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    // The limit itself is allowed and one character more is not. 23514 is PostgreSQL's code for a
    // violated CHECK constraint.
    QTest::newRow("2000 characters") << QString(2000, u'a') << "ok";
    QTest::newRow("2001 characters") << QString(2001, u'a') << "23514";
    QTest::newRow("line breaks and tabs") << "linha 1\nlinha 2\tfim"
                                          << "ok";
    QTest::newRow("carriage return") << "linha 1\r\nlinha 2"
                                     << "23514";
    QTest::newRow("escape") << QStringLiteral("a\x1b[31mb") << "23514";
    // The code 0x7f lies above the printable characters, so a rule that looked just at codes below
    // the space would let it through.
    QTest::newRow("delete") << QStringLiteral("a\x7f") << "23514";
}

// Sent past the client's own check, straight into the table.
void TestCloseSchema::noteTextIsCheckedByTheDatabase()
{
    QFETCH(QString, text);
    QFETCH(QString, state);
    TestDatabase database(TestDatabase::Demo);
    // A second connection of the same login for the raw insert, next to the one that the search
    // and the store work on.
    PgConnPtr conn = database.connectAsOrdinaryLogin();
    Session login(database.connectAsOrdinaryLogin());
    const Shown march = runSearch(*login.connection, demoMonth(QDate(2025, 3, 1)));
    const qint64 closeId = close::CloseStore(*login.connection).save(march.result, march.causes).id;
    // The loop runs to its end, so the last divergent row is the one used; which of them it is
    // does not matter here.
    balance::RowKey key;
    for (const balance::ComparisonRow& row : march.result.rows())
        if (row.divergent())
            key = row.key();
    // The text goes as a parameter and not inside the statement, so quotes and control characters
    // reach the CHECK exactly as they are.
    const QByteArray sql = "INSERT INTO finctb.fechamento_nota (fechamento, codigo_empresa, codigo,"
                           " tipo, situacao, texto) VALUES ($1, 1, $2, $3, 'Em análise', $4)";
    // `params` points into these byte arrays, so they have to live until PQexecParams returns.
    const QByteArray values[4]{QByteArray::number(closeId), QByteArray::number(key.first),
                               key.second.toUtf8(), text.toUtf8()};
    const char* params[4]{values[0].constData(), values[1].constData(), values[2].constData(),
                          values[3].constData()};
    // The null types leave it to the server to infer them from the columns, and the final 0 asks
    // for results as text. Without lengths the parameters are read up to their terminating zero.
    PGresult* r =
        PQexecParams(conn.get(), sql.constData(), 4, nullptr, params, nullptr, nullptr, 0);
    const QString got = PQresultStatus(r) == PGRES_COMMAND_OK
                            ? QStringLiteral("ok")
                            : QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    QCOMPARE(got, state);
}

// Two users close the same search at once. Both get as far as the header before one of them
// commits: the owner holds the causes' table, so the first waits with its header and rows
// inserted, and the second's header waits on the first's in the unique index. Once the
// table is free the first commits and the second is told who closed it.
void TestCloseSchema::ofTwoConcurrentClosesOneWins()
{
    TestDatabase database(TestDatabase::Demo);
    TestLogin ana(database, QStringLiteral("ana"), {1});
    TestLogin bia(database, QStringLiteral("bia"), {1});
    Session first(ana.connect());
    Session second(bia.connect());
    const Shown march = runSearch(*first.connection, demoMonth(QDate(2025, 3, 1)));
    // Without causes the first close would have nothing to insert into the locked table and would
    // not stop there.
    QVERIFY(!march.causes.rows().isEmpty());

    PgConnPtr owner = database.connect();
    // LOCK TABLE holds until its transaction ends, so it needs an open one; the COMMIT further
    // down is what lets the closes go on.
    execOrThrow(owner.get(), QStringLiteral("BEGIN"));
    // EXCLUSIVE conflicts with the lock an INSERT takes but still lets plain reads of the table
    // through.
    execOrThrow(owner.get(),
                QStringLiteral("LOCK TABLE finctb.fechamento_causa IN EXCLUSIVE MODE"));

    // The async policy starts a thread at once. A deferred call would not run before get(), and
    // the wait below would never see it. Both threads only read `march`, and each has a connection
    // of its own.
    auto winner = std::async(std::launch::async, [&] {
        return close::CloseStore(*first.connection).save(march.result, march.causes);
    });
    // The second close starts once the first is seen waiting; this order settles which of the two
    // wins.
    QVERIFY(waitsOnLock(owner.get(), backendPid(first.host.get())));
    auto loser = std::async(std::launch::async, [&]() -> QString {
        try {
            close::CloseStore(*second.connection).save(march.result, march.causes);
        } catch (const close::CloseRefused& e) {
            // Reason and message go into one string, so that a single comparison checks both.
            return QString::number(int(e.reason())) + u' ' + e.message();
        }
        return QStringLiteral("saved");
    });
    // The second has to be waiting before the table is freed, or the two closes would merely run
    // one after the other.
    QVERIFY(waitsOnLock(owner.get(), backendPid(second.host.get())));
    execOrThrow(owner.get(), QStringLiteral("COMMIT"));

    // Taken before the loser's result because the expected message is built from this header's
    // time. get() also rethrows what the save threw in its thread.
    const close::CloseHeader header = winner.get();
    QCOMPARE(header.user, ana.name());
    QCOMPARE(
        loser.get(),
        QString::number(int(close::CloseRefusal::AlreadyClosed)) +
            QStringLiteral(" A conciliação de 03/2025 já foi fechada por %1 em %2.")
                .arg(ana.name(), header.closedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    QCOMPARE(scalar(owner.get(), "SELECT count(*) FROM finctb.fechamento"), QStringLiteral("1"));
    QCOMPARE(scalar(owner.get(), "SELECT string_agg(DISTINCT usuario, ',') FROM finctb.fechamento"),
             ana.name());
}

void TestCloseSchema::anInterruptedCloseLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    // The two ways differ in what survives: here the connection itself is lost, while in the other
    // case it stays and just the statement fails.
    QTest::newRow("backend terminated while saving the causes") << "terminate";
    QTest::newRow("the causes' insert fails") << "fail";
}

// The header and the rows are in when the close stops: none of them stays.
void TestCloseSchema::anInterruptedCloseLeavesNothing()
{
    QFETCH(QString, how);
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr owner = database.connect();
    // A connection of the store's own (not adopted), as the part connections are.
    PgConnPtr origin = database.connectAsOrdinaryLogin();
    db::Connection connection(QStringLiteral("own"));
    connection.connectLike(origin.get());
    const Shown march = runSearch(connection, demoMonth(QDate(2025, 3, 1)));
    QVERIFY(!march.causes.rows().isEmpty());

    QString outcome;
    if (how == QLatin1String("fail")) {
        // The trigger fires once when the insert into the causes begins. Its error code is chosen
        // here, so finding it in the DbError shows that the server's own failure came through.
        database.execute(QStringLiteral(
            "CREATE FUNCTION finctb.falha() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'XX000'; END $$;"
            " CREATE TRIGGER falha BEFORE INSERT ON finctb.fechamento_causa"
            "  FOR EACH STATEMENT EXECUTE FUNCTION finctb.falha()"));
        try {
            close::CloseStore(connection).save(march.result, march.causes);
            outcome = QStringLiteral("saved");
        } catch (const db::DbError& e) {
            outcome = e.sqlState();
        }
        QCOMPARE(outcome, QStringLiteral("XX000"));
    } else {
        execOrThrow(owner.get(), QStringLiteral("BEGIN"));
        execOrThrow(owner.get(),
                    QStringLiteral("LOCK TABLE finctb.fechamento_causa IN EXCLUSIVE MODE"));
        // Saved in another thread, because this one has to watch for the wait and end the backend
        // meanwhile.
        auto saving = std::async(std::launch::async, [&]() -> QString {
            try {
                close::CloseStore(connection).save(march.result, march.causes);
            } catch (const db::DbError& e) {
                return e.sqlState();
            }
            return QStringLiteral("saved");
        });
        QString waiting;
        // The backend is found by the table it waits for, since this connection was not handed in
        // as a libpq handle whose process could be asked. coalesce turns \"nobody yet\" into 0,
        // which is cleared again to keep the loop going.
        for (int i = 0; i < 500 && waiting.isEmpty(); ++i) {
            waiting =
                scalar(owner.get(), "SELECT coalesce(max(pid), 0) FROM pg_locks WHERE NOT granted"
                                    " AND relation = 'finctb.fechamento_causa'::regclass");
            if (waiting == QLatin1String("0")) {
                waiting.clear();
                QThread::msleep(10);
            }
        }
        QVERIFY(!waiting.isEmpty());
        // Rows of the close are in, uncommitted, when it goes.
        QCOMPARE(
            scalar(owner.get(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(waiting)),
            QStringLiteral("t"));
        // Comes after the termination on purpose: freeing the table earlier would let the save
        // finish and commit.
        execOrThrow(owner.get(), QStringLiteral("COMMIT"));
        outcome = saving.get();
        // 57P01 is the server's notice that an administrator ended the session, class 08 a lost
        // connection. Which one the client reports depends on whether it still reads the notice.
        QVERIFY2(outcome.startsWith(QLatin1String("08")) || outcome == QLatin1String("57P01"),
                 qPrintable(outcome));
    }
    for (const char* table :
         {"fechamento", "fechamento_linha", "fechamento_causa", "fechamento_documento"})
        QCOMPARE(scalar(owner.get(),
                        QStringLiteral("SELECT count(*) FROM finctb.%1").arg(QLatin1String(table))),
                 QStringLiteral("0"));
    // And the store works again on the same connection afterwards.
    if (how == QLatin1String("terminate")) {
        const close::CloseHeader header =
            close::CloseStore(connection).save(march.result, march.causes);
        // A close keeps the listed rows and both groups that the listing left out: 20 listed, 3
        // without movement and 2 only in the ledger would make 25.
        QCOMPARE(scalar(owner.get(), QStringLiteral("SELECT count(*) FROM finctb.fechamento_linha"
                                                    " WHERE fechamento = %1")
                                         .arg(header.id)),
                 QString::number(march.result.size() +
                                 march.result.leftOut().withoutMovement.size() +
                                 march.result.leftOut().ledgerOnly.size()));
    }
}

QTEST_GUILESS_MAIN(TestCloseSchema)
#include "test_close_schema.moc"
