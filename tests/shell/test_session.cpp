/*
 * Checks the library's life inside a host process: loading, taking over the host's libpq
 * connection, opening windows, and letting go again. Qt Test runs init and cleanup around each
 * test, so a test starts with a loaded library and mostly goes on to hand it a connection from a
 * fresh TestDatabase through shell::DBSync. That call fills Database1's parameter list and picks
 * the language; later queries, part connections and windows build on it. The tests share the
 * library's global state, so clocks, window factories, handlers and environment variables set by
 * one test have to be put back before the next.
 */
#include "dbutil/Routines.h"
#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "shell/DataModule_Library.h"
#include "shell/Library.h"
#include "shell/SharedConnection.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <libpq-fe.h>

using namespace finctb;
using finctb::test::execOrThrow;
using finctb::test::TestDatabase;

namespace {

// One row for talor.talor_session: the fields go to name, c_value and n_value in that order. The
// order field matters because the parameter list comes out sorted by n_value, not in insertion
// order.
struct SessionRow
{
    QString name;
    QString value;
    int order;
};

void writeSessionRows(PGconn* conn, const QList<SessionRow>& rows)
{
    for (const SessionRow& r : rows) {
        // The byte arrays must outlive the PQexecParams call, since params holds bare pointers
        // into them.
        const QByteArray name = r.name.toUtf8(), value = r.value.toUtf8(),
                         order = QByteArray::number(r.order);
        const char* params[] = {name.constData(), value.constData(), order.constData()};
        // Null types, lengths and formats mean zero-terminated text whose types the server infers,
        // so the order 9 travels as "9" and becomes a number in n_value.
        PGresult* res = PQexecParams(
            conn, "insert into talor.talor_session (name, c_value, n_value) values ($1, $2, $3)", 3,
            nullptr, params, nullptr, nullptr, 0);
        QCOMPARE(PQresultStatus(res), PGRES_COMMAND_OK);
        PQclear(res);
    }
}

// Gives the first column of the first row as text, or an empty string when there is no row. The
// value is copied before PQclear, because PQgetvalue points into memory the result owns.
QString scalarOf(PGconn* conn, const QString& sql)
{
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const QString value = PQntuples(res) > 0 ? QString::fromUtf8(PQgetvalue(res, 0, 0)) : QString();
    PQclear(res);
    return value;
}

// Shows what the given session itself sees of the table, which is how sessionRowsArePrivate tells
// sessions apart. Sorting by name makes the comparison independent of the order of insertion.
QStringList sessionNames(PGconn* conn)
{
    PGresult* res = PQexec(conn, "select name from talor.talor_session order by name");
    QStringList names;
    for (int i = 0; i < PQntuples(res); ++i)
        names << QString::fromUtf8(PQgetvalue(res, i, 0));
    PQclear(res);
    return names;
}

// A window whose creation runs a query, as the real windows' creation handlers do.
class ProbeWindow : public QWidget
{
public:
    // Leaves one row in probe_created per window made, so a test can count creations even after
    // the window is freed. It runs on the shared connection, so DBSync must have run and the table
    // must exist first.
    ProbeWindow()
    {
        db::Query q(shell::Data_Base());
        q.setSql({"insert into probe_created default values"});
        q.exec();
    }
};

} // namespace

// Lets the row list serve as a test data column for addColumn and QFETCH. It has to stand at
// global scope and before the first use of the type there.
Q_DECLARE_METATYPE(QList<SessionRow>)

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, and again for each data row of one, so no row inherits a
    // parameter list or a language from the row before it.
    void init() { shell::libraryLoad(); }
    // Also runs after tests that have called libraryExit themselves, so it depends on a repeated
    // exit being harmless, which libExitReleasesEverythingOnce checks. The empty clock drops the
    // lambda a clock test installed.
    void cleanup()
    {
        shell::libraryExit();
        shell::setLocalClock({});
    }

    void dbSyncConsumesSessionParameters_data();
    void dbSyncConsumesSessionParameters();
    void secondDbSyncEmptiesTheList();
    void sessionRowsArePrivate();
    void refusedHandleEndsTheSequence();
    void afterConnectEnablesRoleAndCompany();
    void partConnectionsAreLikeTheHostsUntilExit_data();
    void partConnectionsAreLikeTheHostsUntilExit();
    void partConnectionsTheServerEndedOpenAgain();
    void rolePasswordStaysOutOfTheServerLog_data();
    void rolePasswordStaysOutOfTheServerLog();
    void libExitReleasesEverythingOnce();
    void lifetimeObjectsInOrder();
    void clockTolerance_data();
    void clockTolerance();
    void modelessSkipsTheClock();
    void missingWindowIsReported();
    void guardRoutesExceptions();
    void gridTranslationFile();
};

// Params is the expected list after the marker is stripped, and language the expected choice, with
// 1 as the fallback when the parameter is missing or unusable.
void TestSession::dbSyncConsumesSessionParameters_data()
{
    QTest::addColumn<QList<SessionRow>>("rows");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("language");

    QTest::newRow("no marker rows") << QList<SessionRow>{} << QStringList{} << 1;
    QTest::newRow("english") << QList<SessionRow>{{"*BDE*LANGUAGE", "3", 1}}
                             << QStringList{"LANGUAGE=3"} << 3;
    QTest::newRow("spanish, ordered by n_value")
        << QList<SessionRow>{{"*BDE*SERVER NAME", "db", 2}, {"*BDE*LANGUAGE", "2", 1}}
        << QStringList{"LANGUAGE=2", "SERVER NAME=db"} << 2;
    // An unusable language is still kept in the list as the host wrote it; just the choice falls
    // back, so "2.5" gives the entry LANGUAGE=2.5 and language 1, neither rounded nor cut to 2.
    QTest::newRow("language not a whole number")
        << QList<SessionRow>{{"*BDE*LANGUAGE", "2.5", 1}} << QStringList{"LANGUAGE=2.5"} << 1;
    QTest::newRow("language out of range")
        << QList<SessionRow>{{"*BDE*LANGUAGE", "7", 1}} << QStringList{"LANGUAGE=7"} << 1;
    // The marker is removed wherever it occurs in the name, not just at the front: *BDE*A*BDE*B
    // becomes AB.
    QTest::newRow("marker twice") << QList<SessionRow>{{"*BDE*A*BDE*B", "v", 1}}
                                  << QStringList{"AB=v"} << 1;
    QTest::newRow("value holding =")
        << QList<SessionRow>{{"*BDE*PASSWORD", "a=b=c", 1}} << QStringList{"PASSWORD=a=b=c"} << 1;
    // A line break in a value splits it into two list entries, the second without a "=". The
    // language after it must still be found, so such an entry may not upset the lookup.
    QTest::newRow("value holding a line break")
        << QList<SessionRow>{{"*BDE*X", "first\r\nsecond", 1}, {"*BDE*LANGUAGE", "3", 2}}
        << QStringList{"X=first", "second", "LANGUAGE=3"} << 3;
    QTest::newRow("marker is case-sensitive")
        << QList<SessionRow>{{"*BDE*a*bde*b", "1", 1}} << QStringList{"a*bde*b=1"} << 1;
}

void TestSession::dbSyncConsumesSessionParameters()
{
    QFETCH(QList<SessionRow>, rows);
    QFETCH(QStringList, params);
    QFETCH(int, language);

    TestDatabase database;
    test::PgConnPtr host = database.connect();
    writeSessionRows(host.get(), rows);
    // Both rows must survive DBSync. The first holds the marker but does not begin with it, so it
    // pins the rule that a name has to start with the marker to be consumed.
    writeSessionRows(host.get(), {{"HOST*BDE*", "x", 9}, {"OTHER", "y", 10}});

    shell::DBSync(host.get());
    QCOMPARE(DataModule_Library->Database1.params(), params);
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), language);
    QVERIFY(DataModule_Library->Database1.isAdopted());
    QCOMPARE(sessionNames(host.get()), QStringList({"HOST*BDE*", "OTHER"}));
    // Every later query runs on the host's session.
    execOrThrow(host.get(), "select set_config('finctb.mark', 'host', false)");
    // The setting was made for the whole session (third argument false) and exists nowhere else.
    // On another backend current_setting would raise an error for the unknown name instead of
    // returning "host".
    db::Query q(shell::Data_Base());
    q.setSql({"select current_setting('finctb.mark') as mark"});
    q.open();
    QCOMPARE(q.field("mark").asString(), QString("host"));
}

// The first call consumes the rows, so the second finds none. The list must then be replaced by an
// empty one and the language go from 3 back to 1, rather than keep what the first call left.
void TestSession::secondDbSyncEmptiesTheList()
{
    TestDatabase database;
    test::PgConnPtr host = database.connect();
    writeSessionRows(host.get(), {{"*BDE*LANGUAGE", "3", 1}});
    shell::DBSync(host.get());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    shell::DBSync(host.get());
    QVERIFY(DataModule_Library->Database1.params().isEmpty());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
}

// Each host session's parameters (a password among them) are its own: another session, even
// one working as the plug-in's role, neither reads them nor consumes them.
void TestSession::sessionRowsArePrivate()
{
    TestDatabase database;
    test::PgConnPtr first = database.connect();
    test::PgConnPtr second = database.connect();
    writeSessionRows(first.get(), {{"*BDE*LANGUAGE", "3", 1}, {"*BDE*PASSWORD", "primeira", 2}});
    writeSessionRows(second.get(), {{"*BDE*LANGUAGE", "2", 1}, {"*BDE*PASSWORD", "segunda", 2}});

    // This session wrote no rows of its own, so a name it could read would have to come from one
    // of the two hosts. It takes the plug-in's role to show that the role's rights do not open
    // other sessions' rows.
    test::PgConnPtr onlooker = database.connect();
    execOrThrow(onlooker.get(), "set role talor_user");
    QVERIFY(sessionNames(onlooker.get()).isEmpty());

    shell::DBSync(first.get());
    QCOMPARE(DataModule_Library->Database1.params(),
             QStringList({"LANGUAGE=3", "PASSWORD=primeira"}));
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    QVERIFY(sessionNames(first.get()).isEmpty());
    // The first session's start left the second one's rows where they were.
    QCOMPARE(sessionNames(second.get()), QStringList({"*BDE*LANGUAGE", "*BDE*PASSWORD"}));

    // The library is not unloaded in between: a second handle replaces the first, and both the
    // list and the language must follow it, from 3 to 2.
    shell::DBSync(second.get());
    QCOMPARE(DataModule_Library->Database1.params(),
             QStringList({"LANGUAGE=2", "PASSWORD=segunda"}));
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
    QVERIFY(sessionNames(second.get()).isEmpty());
}

// A null handle must stop DBSync with a DbError before it changes anything: the connection stays
// closed and the parameter list keeps its earlier content.
void TestSession::refusedHandleEndsTheSequence()
{
    const QStringList before = DataModule_Library->Database1.params();
    QVERIFY_THROWS_EXCEPTION(db::DbError, shell::DBSync(nullptr));
    QVERIFY(!DataModule_Library->Database1.isOpen());
    QCOMPARE(DataModule_Library->Database1.params(), before);
}

// Here the library opens its own connection from parameters, with no host handle. Opening includes
// enabling the role and setting the company, and counts as failed if the role is refused.
void TestSession::afterConnectEnablesRoleAndCompany()
{
    TestDatabase database(TestDatabase::Demo); // the demo installation's role password
    QStringList params;
    // The conninfo is a list of key=value pairs parted by spaces. The host goes under the name
    // SERVER NAME, so host=db becomes SERVER NAME=db (mid(5) skips "host="); the other pairs pass
    // unchanged.
    for (const QString& kv : database.conninfo().split(' '))
        params << (kv.startsWith("host=") ? "SERVER NAME=" + kv.mid(5) : kv);
    params << "DEFAULT COMPANY=4";
    db::Connection& connection = DataModule_Library->Database1;
    connection.setParams(params);

    // With a wrong password open() must throw, leave the connection closed rather than open
    // without the role, and keep the password out of the message.
    qputenv("FINCTB_ROLE_PASSWORD", "WRONGPASSWORD");
    try {
        connection.open();
        QFAIL("the role was enabled with a wrong password");
    } catch (const db::DbError& e) {
        QVERIFY(!e.message().contains("WRONGPASSWORD"));
    }
    QVERIFY(!connection.isOpen());

    qputenv("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
    // There is no second connection.open(): the query is made on a closed connection, and opening
    // it brings the connection up with the right password now in the environment.
    db::Query q(connection);
    q.setSql({"select current_user as who, pkg_talor.get_empresa() as empresa"});
    q.open();
    qunsetenv("FINCTB_ROLE_PASSWORD");
    QCOMPARE(q.field("who").asString(), QString("talor_user"));
    QCOMPARE(q.field("empresa").asInteger(), 4);
    QCOMPARE(dbutil::EmpresaAtual(connection).toInt(), 4);
    // The company can change on an open connection: the session goes from the 4 of the parameters
    // to 2, and the password is no longer in the environment by then.
    DataModule_Library->SetEmpresa(2);
    QCOMPARE(dbutil::EmpresaAtual(connection).toInt(), 2);
}

void TestSession::partConnectionsAreLikeTheHostsUntilExit_data()
{
    QTest::addColumn<bool>("ordinaryLogin");
    QTest::newRow("superuser") << false;
    // The host's users: the role's password must enable the role without superuser rights.
    QTest::newRow("ordinary login") << true;
}

// The library's own connections: the host's server, database and login, the role and the
// session's company (following SetEmpresa), as many as the setting says, gone at exit.
void TestSession::partConnectionsAreLikeTheHostsUntilExit()
{
    QFETCH(bool, ordinaryLogin);
    TestDatabase database(TestDatabase::Demo);
    test::PgConnPtr host = ordinaryLogin ? database.connectAsOrdinaryLogin() : database.connect();
    qputenv("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
    // A failed QCOMPARE returns from the function at once, so the guard, not a closing statement,
    // keeps these variables from reaching later tests.
    auto unset = qScopeGuard([] {
        qunsetenv("FINCTB_ROLE_PASSWORD");
        qunsetenv("FINCTB_PART_CONNECTIONS");
    });
    shell::DBSync(host.get());
    DataModule_Library->SetEmpresa(3);
    const std::vector<db::Connection*> parts = shell::PartConnections();
    QCOMPARE(parts.size(), std::size_t(2));
    // Puts the identity of a connection in one string, such as "talor_user LOGIN 3 DATABASE".
    // current_user is the enabled role, while session_user still shows the login that connected.
    const auto who = [](db::Connection& c) {
        db::Query q(c);
        q.setSql({"select current_user || ' ' || session_user || ' ' || pkg_talor.get_empresa()"
                  " || ' ' || current_database()"});
        q.open();
        return q.fieldAt(0).asString();
    };
    const QString login = QString::fromUtf8(PQuser(host.get()));
    QStringList pids;
    for (db::Connection* part : parts) {
        QCOMPARE(who(*part), "talor_user " + login + " 3 " + database.name());
        pids << QString::number(PQbackendPID(part->handle()));
    }
    // The part connections are already open here, so SetEmpresa has to reach them too, not merely
    // those opened after it.
    DataModule_Library->SetEmpresa(2);
    for (db::Connection* part : parts)
        QCOMPARE(who(*part), "talor_user " + login + " 2 " + database.name());
    QCOMPARE(shell::PartConnections(), parts); // kept, not opened again

    shell::libraryExit();
    const QString alive =
        "select count(*) from pg_stat_activity where pid in (" + pids.join(',') + ")";
    // The server ends a backend a moment after its client disconnects, so the count is retried
    // until it reaches 0 instead of being read once.
    QTRY_COMPARE(scalarOf(host.get(), alive), QString("0"));
    QCOMPARE(PQstatus(host.get()), CONNECTION_OK);

    // The setting is in place before the library is loaded anew, which is needed because
    // libraryExit freed the data module. With 0 there are no part connections, and that is an
    // empty list, not an error.
    qputenv("FINCTB_PART_CONNECTIONS", "0");
    shell::libraryLoad();
    shell::DBSync(host.get());
    QVERIFY(shell::PartConnections().empty());
}

// The server ends the idle part connections (a DBA's pg_terminate_backend, an idle-session
// timeout): the next search gets them opened again, with the role and the session's company.
void TestSession::partConnectionsTheServerEndedOpenAgain()
{
    TestDatabase database(TestDatabase::Demo);
    test::PgConnPtr host = database.connect();
    test::PgConnPtr dba = database.connect();
    qputenv("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
    auto unset = qScopeGuard([] { qunsetenv("FINCTB_ROLE_PASSWORD"); });
    shell::DBSync(host.get());
    DataModule_Library->SetEmpresa(3);
    QStringList ended;
    for (db::Connection* part : shell::PartConnections())
        ended << QString::number(PQbackendPID(part->handle()));
    QCOMPARE(ended.size(), 2);
    // The second argument makes the server wait up to 5000 ms for each backend to end, so "t"
    // means both are really gone before PartConnections is asked again. The backend ids are joined
    // into an array literal such as '{101,102}'.
    QCOMPARE(scalarOf(dba.get(), "select bool_and(pg_terminate_backend(pid, 5000))"
                                 " from unnest('{" +
                                     ended.join(',') + "}'::int[]) pid"),
             QString("t"));

    // SetEmpresa is not called again: the reopened connections must take company 3 from the
    // library's state. Their new backend ids show that these are not the ended sessions.
    const std::vector<db::Connection*> parts = shell::PartConnections();
    QCOMPARE(parts.size(), std::size_t(2));
    for (db::Connection* part : parts) {
        QVERIFY(!ended.contains(QString::number(PQbackendPID(part->handle()))));
        db::Query q(*part);
        q.setSql({"select current_user || ' ' || pkg_talor.get_empresa()"});
        q.open();
        QCOMPARE(q.fieldAt(0).asString(), QString("talor_user 3"));
    }
}

void TestSession::rolePasswordStaysOutOfTheServerLog_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

// A server that logs every statement holds the calls that set the role on the library's
// connections, but neither the role's password nor a wrong one.
void TestSession::rolePasswordStaysOutOfTheServerLog()
{
    QFETCH(bool, rightPassword);
    TestDatabase database(TestDatabase::Demo);
    // Passwords of this run's own, so no other test's statement can put them in the log.
    const QString password = "ROLE" + QUuid::createUuid().toString(QUuid::Id128);
    // The wrong password contains the right one after a prefix, so in that case the check for the
    // right one also catches a logged piece of the tried one.
    const QString tried = rightPassword ? password : "WRONG" + password;
    {
        test::PgConnPtr admin = database.connect();
        const QByteArray text = password.toUtf8();
        const char* params[] = {text.constData()};
        // This statement carries the password as a parameter and must run before log_statement is
        // switched on, or the test itself would write the password to the log. The 4 is the lowest
        // work factor for bf, so hashing stays quick.
        PGresult* r = PQexecParams(admin.get(),
                                   "UPDATE talor.senha_papel SET senha_hash = "
                                   "pgcrypto.crypt($1, pgcrypto.gen_salt('bf', 4))",
                                   1, nullptr, params, nullptr, nullptr, 0);
        QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
        PQclear(r);
    }
    // Only sessions opened from now on log every statement.
    database.execute("ALTER DATABASE " + database.name() + " SET log_statement = 'all'");
    // The file is positioned at its end before the host connects, so readAll below returns just
    // what the server appended from here on.
    QFile log(TestDatabase::serverLogPath());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    QVERIFY(log.seek(log.size()));

    test::PgConnPtr host = database.connectAsOrdinaryLogin();
    qputenv("FINCTB_ROLE_PASSWORD", tried.toUtf8());
    auto unset = qScopeGuard([] { qunsetenv("FINCTB_ROLE_PASSWORD"); });
    shell::DBSync(host.get());
    // A wrong password does not make this call throw; it yields no part connections at all,
    // against two with the right one.
    QCOMPARE(shell::PartConnections().size(), std::size_t(rightPassword ? 2 : 0));

    const QByteArray written = log.readAll();
    // Has to come before the two negative checks: if statements were not being logged, those would
    // hold on an empty text and prove nothing.
    QVERIFY2(written.contains("TALOR.SET_ROLE_"), "the role-setting calls were not logged");
    QVERIFY(!written.contains(tried.toUtf8()));
    QVERIFY(!written.contains(password.toUtf8()));
}

void TestSession::libExitReleasesEverythingOnce()
{
    TestDatabase database;
    test::PgConnPtr host = database.connect();
    execOrThrow(host.get(), "create table probe_created (at timestamp default now())");
    shell::DBSync(host.get());
    // A QPointer turns null when its object is deleted. The global pointer shows that the library
    // cleared its reference, this one that the module was really freed.
    QPointer<TDataModule_Library> module = DataModule_Library;
    auto* window = new QWidget;
    QPointer<QWidget> modeless = window;
    shell::ExibeFormulario(window, false);
    QVERIFY(modeless->isVisible());

    shell::libraryExit();
    QVERIFY(DataModule_Library == nullptr);
    QVERIFY(module.isNull());
    QVERIFY(modeless.isNull()); // closed and freed before the connection went
    shell::libraryExit();       // nothing left to free
    QVERIFY(DataModule_Library == nullptr);
    // The handle belongs to the host: the library gives it up without closing it, and it must
    // still run statements.
    QCOMPARE(PQstatus(host.get()), CONNECTION_OK);
    execOrThrow(host.get(), "select 1");
}

namespace {

// Records the widgets in the order they are made: every widget gets a Create event from its
// constructor, which an application-wide filter sees.
class CreationLog : public QObject
{
public:
    QList<QObject*> created;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Create)
            created << watched;
        // False lets the event go on to its widget; true would swallow it.
        return false;
    }
    // Position of the object made last at this address (a freed one may have held it).
    qsizetype position(QObject* object) const { return created.lastIndexOf(object); }
};

// Reads the globals anew at each call, so the same function shows them before loading, after it
// and in the middle of freeing. The order of the list is the expected order of both creation and
// freeing.
QList<QObject*> lifetimeObjects()
{
    return {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
            F_Erro,           DataModule_Library};
}

} // namespace

void TestSession::lifetimeObjectsInOrder()
{
    // init has already loaded the library, so it is unloaded first; the load below then runs with
    // the event filter in place.
    shell::libraryExit();
    for (QObject* object : lifetimeObjects())
        QVERIFY(object == nullptr);

    CreationLog log;
    qApp->installEventFilter(&log);
    shell::libraryLoad();
    qApp->removeEventFilter(&log);
    const QList<QObject*> objects = lifetimeObjects();
    for (QObject* object : objects)
        QVERIFY(object != nullptr);
    QCOMPARE(objects[0]->objectName(), QString("F_PesquisaGlobal"));
    QCOMPARE(objects[3]->objectName(), QString("F_PesquisaGlobal5Report"));
    for (int i = 1; i < 5; ++i) // the data module is no widget: checked by its freeing below
        QVERIFY2(log.position(objects[i - 1]) < log.position(objects[i]),
                 qPrintable(objects[i]->objectName()));

    QList<QObject*> freed;
    QList<bool> referenceClearedFirst;
    // The signal comes from the QObject destructor, so the captured pointer is compared as an
    // address and not followed. If no global holds that address any more, the reference was
    // cleared before the object was deleted.
    for (QObject* object : objects)
        connect(object, &QObject::destroyed, this, [&, object] {
            freed << object;
            referenceClearedFirst << !lifetimeObjects().contains(object);
        });
    shell::libraryExit();
    // Freeing goes in the order of creation, not in reverse.
    QCOMPARE(freed, objects);
    QCOMPARE(referenceClearedFirst, QList<bool>(6, true));
    for (QObject* object : lifetimeObjects())
        QVERIFY(object == nullptr);
}

// The offset is local time minus server time in seconds, so a negative one means the server is
// ahead. The limit itself is still accepted: -10800 opens the window, -10801 does not.
void TestSession::clockTolerance_data()
{
    QTest::addColumn<qint64>("localMinusServer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("equal") << qint64(0) << true;
    QTest::newRow("server exactly 3h ahead") << qint64(-3 * 3600) << true;
    QTest::newRow("server exactly 3h behind") << qint64(3 * 3600) << true;
    QTest::newRow("server 3h01s ahead") << qint64(-3 * 3600 - 1) << false;
    QTest::newRow("server 3h01s behind") << qint64(3 * 3600 + 1) << false;
}

void TestSession::clockTolerance()
{
    QFETCH(qint64, localMinusServer);
    QFETCH(bool, shown);

    TestDatabase database;
    test::PgConnPtr host = database.connect();
    execOrThrow(host.get(), "create table probe_created (at timestamp default now())");
    // Inside one transaction the server clock stands still, so the offset is exact.
    execOrThrow(host.get(), "begin");
    shell::DBSync(host.get());
    // Read on the adopted connection, hence inside the transaction begun above. The installed
    // clock returns a fixed time, so no seconds slip in between this line and the comparison.
    const QDateTime server = dbutil::DataHoraServidor(shell::Data_Base());
    shell::setLocalClock([=] { return server.addSecs(localMinusServer); });

    test::ScopedScriptedDialogs dialogs;
    QPointer<QWidget> created;
    bool wasVisible = false;
    shell::setWindowFactory(shell::WindowKind::Conferencia, [&] {
        created = new ProbeWindow;
        return created.data();
    });
    // A modal window shows inside the call; close it from the event loop.
    QTimer closer; // goes with the scope, so it never fires after the test
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, [&] {
        if (created) {
            wasVisible = created->isVisible();
            created->close();
        }
    });
    // With an interval of 0 the timer fires as soon as the modal window's event loop runs. When
    // the window is refused, wasVisible stays false.
    closer.start(0);
    shell::openWindow(shell::WindowKind::Conferencia, true);
    // The factory captures locals by reference, so it must go before they do. The kind then has no
    // window; missingWindowIsReported opens it again after a new exit and load.
    shell::setWindowFactory(shell::WindowKind::Conferencia, {});

    QCOMPARE(wasVisible, shown);
    QVERIFY(created.isNull()); // freed either way
    db::Query q(shell::Data_Base());
    q.setSql({"select count(*) as n from probe_created"});
    q.open();
    // The window is created before the clocks are compared, so its query runs even when the window
    // is then refused. The count sees the uncommitted row because it uses the same session.
    QCOMPARE(q.field("n").asInteger(), 1); // the creation query ran in both cases
    if (shown) {
        QVERIFY(dialogs->shown.isEmpty());
    } else {
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].kind, QString("warning"));
        QCOMPARE(dialogs->shown[0].text,
                 QString("Data/hora do servidor é muito diferente do computador local."));
        QCOMPARE(dialogs->shown[0].buttons, QList<ui::DialogButton>{ui::DialogButton::Ok});
    }
    execOrThrow(host.get(), "rollback");
}

// The clock is two days off, far past the three hours a modal window tolerates, yet no warning may
// appear. Two calls for one kind must also give two separate windows, not show the first again.
void TestSession::modelessSkipsTheClock()
{
    TestDatabase database;
    test::PgConnPtr host = database.connect();
    shell::DBSync(host.get());
    shell::setLocalClock([] { return QDateTime::currentDateTime().addDays(2); });
    test::ScopedScriptedDialogs dialogs;
    QList<QPointer<QWidget>> windows;
    shell::setWindowFactory(shell::WindowKind::Divergencia, [&] {
        windows << new QWidget;
        return windows.last().data();
    });
    shell::openWindow(shell::WindowKind::Divergencia, false);
    shell::openWindow(shell::WindowKind::Divergencia, false);
    shell::setWindowFactory(shell::WindowKind::Divergencia, {});
    QVERIFY(dialogs->shown.isEmpty());
    QCOMPARE(windows.size(), 2);
    QVERIFY(windows[0] != windows[1]);
    QVERIFY(windows[0]->isVisible() && windows[1]->isVisible());
    windows[0]->close(); // closing hides; the window stays until LibExit
    QVERIFY(!windows[0].isNull());
    shell::libraryExit();
    QVERIFY(windows[0].isNull() && windows[1].isNull());
}

void TestSession::missingWindowIsReported()
{
    TestDatabase database;
    test::PgConnPtr host = database.connect();
    shell::DBSync(host.get());
    // Both exports open their window, modeless ones until the library goes.
    shell::openWindow(shell::WindowKind::Divergencia, false);
    shell::openWindow(shell::WindowKind::Conferencia, false);
    QStringList shown;
    // The list includes hidden top-level widgets, so visibility is what tells the opened windows
    // from the rest.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w->objectName();
    QVERIFY2(shown.contains("F_DivergenciaContabilFinanceiro"), qPrintable(shown.join(",")));
    QVERIFY(shown.contains("F_RConferenciaContabilFinanceiro"));
    // A kind without a window is refused with the library's message.
    shell::setWindowFactory(shell::WindowKind::Divergencia, {});
    QVERIFY_THROWS_EXCEPTION(Error, shell::openWindow(shell::WindowKind::Divergencia, true));
    shell::libraryExit();
    // Visibility is not asked here: a window merely hidden by the exit would still be listed, so
    // this shows that both were freed.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!w->objectName().endsWith("ContabilFinanceiro"));
}

// ui::guarded lets nothing escape. By default an Error becomes an error dialog with its text; once
// a handler is installed it takes the dialog's place, and an exception thrown by the handler is
// contained too.
void TestSession::guardRoutesExceptions()
{
    test::ScopedScriptedDialogs dialogs;
    ui::guarded([] { throw Abort(); });
    QVERIFY(dialogs->shown.isEmpty()); // a silent abort is never reported
    ui::guarded([] { throw Error(QString::fromUtf8("Filial inválida")); });
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("error"));
    QCOMPARE(dialogs->shown[0].text, QString::fromUtf8("Filial inválida"));

    QStringList handled;
    ui::Application::instance().setExceptionHandler([&](std::exception_ptr e) {
        handled << ui::exceptionText(e);
        throw std::runtime_error("a failing handler must not escape either");
    });
    ui::guarded([] { throw std::runtime_error("raw"); });
    // The handler refers to the local list, so it must be removed before the function returns.
    ui::Application::instance().setExceptionHandler({});
    QCOMPARE(handled, QStringList{"raw"});
    // Still the one dialog from the invalid branch: neither the handled exception nor the
    // handler's own failure added another.
    QCOMPARE(dialogs->shown.size(), 1);
}

// The data module looks for the file beside the executable when it is constructed, so each stage
// writes the file first and then builds a module of its own in a short scope.
void TestSession::gridTranslationFile()
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath("traducaodevexpress.ini");
    QFile::remove(path);
    {
        TDataModule_Library module;
        QVERIFY(!module.cxLocalizer.isActive()); // a missing file is not an error
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Languages]\nlist=English, Portuguese (Brazil)\n"
               "[English]\nFilterEmpty=Empty\n[Portuguese (Brazil)]\nFilterEmpty=Vazio\n");
    file.close();
    {
        TDataModule_Library module;
        QVERIFY(module.cxLocalizer.isActive());
        // Positions count from 0, so 1 picks the second name in the list.
        QCOMPARE(module.cxLocalizer.language(), QString("Portuguese (Brazil)")); // position 1
        QCOMPARE(module.cxLocalizer.text("FilterEmpty", "?"), QString("Vazio"));
        QCOMPARE(module.cxLocalizer.text("Missing", "fallback"), QString("fallback"));
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Languages]\nlist=English\n[English]\nFilterEmpty=Empty\n");
    file.close();
    {
        TDataModule_Library module; // fewer languages: the last one is taken
        QCOMPARE(module.cxLocalizer.text("FilterEmpty", "?"), QString("Empty"));
    }
    // A file left behind would be picked up by the data modules of later tests and runs.
    QFile::remove(path);
}

// Creates a full QApplication, which the widgets made here and by the library need; the GUI-less
// main would not do.
QTEST_MAIN(TestSession)
#include "test_session.moc"
