/*
 * Checks the database layer from both sides: db::Connection, db::Query and their helpers do the
 * work, while raw libpq handles play the host application, a second session or the administrator
 * who changes data, takes locks or ends sessions. Tests that need a server build their own
 * TestDatabase and mostly adopt a host handle through AdoptedSession; others let a Connection open
 * itself from parameters or from the identity of an existing handle. Failure tests catch DbError
 * and look at its text and state. Parameter scanning, refused handles and a missing server name
 * need no server.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ParallelStatements.h"
#include "platform/db/ParamScanner.h"
#include "platform/db/Query.h"
#include "platform/db/SharedSnapshot.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <QTimer>
#include <libpq-fe.h>
#include <utility>

using namespace finctb;
using finctb::test::TestDatabase;

// Qt Test runs the private slots in the order declared. A slot with a twin whose name ends in
// _data runs once per row of that twin's table, so the two names must stay in step.
class TestDb : public QObject
{
    Q_OBJECT

private slots:
    void scanner_data();
    void scanner();
    void adoptRefusesBrokenHandles();
    void adoptedHandleSurvivesClose();
    void typedBindsRoundTrip();
    void nameBoundOnceForEveryOccurrence();
    void unboundParameterIsAnError();
    void openFromParamsNeedsAServer();
    void openFromParamsRunsAfterConnect();
    void connectLikeOpensAnotherSessionOfTheSameUser();
    void sharedSnapshotIsOneViewUntilItGoes_data();
    void sharedSnapshotIsOneViewUntilItGoes();
    void serverErrorsCarryMessageAndState();
    void connectionEndedMidStatementShowsNoExcerpt();
    void preparedStatementIsReusedAndSurvivesDiscard();
    void textInTheHostsClientEncoding_data();
    void textInTheHostsClientEncoding();
    void textTheClientEncodingCannotHoldIsRefused_data();
    void textTheClientEncodingCannotHoldIsRefused();
};

// Names come back in upper case, in order of first appearance, and a name's place in the list
// gives its number: the first is $1, the second $2.
void TestDb::scanner_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain") << "select :a, :B from t"
                           << "select $1, $2 from t" << QStringList{"A", "B"};
    // Three spellings fold into the one name EMPRESA, so a single value serves all three places as
    // $1.
    QTest::newRow("case-insensitive repeat")
        << "where x = :Empresa or y = :EMPRESA or z = :empresa"
        << "where x = $1 or y = $1 or z = $1" << QStringList{"EMPRESA"};
    // Digits after the colon are a name like any other, numbered by first appearance; the repeated
    // :1 goes back to $1 and adds no third entry.
    QTest::newRow("numeric name") << "values (:1, :2, :1)"
                                  << "values ($1, $2, $1)" << QStringList{"1", "2"};
    // The doubled quote does not end the literal, so :b stays text and :c is the first real
    // parameter, $1.
    QTest::newRow("string literal") << "select ':a', 'it''s :b', :c"
                                    << "select ':a', 'it''s :b', $1" << QStringList{"C"};
    QTest::newRow("quoted identifier") << "select \":x\" from t where a = :x"
                                       << "select \":x\" from t where a = $1" << QStringList{"X"};
    // A line comment ends at the line break, so the scanner has to resume there and take :yes on
    // the next line.
    QTest::newRow("line comment") << "select 1 -- :no\n, :yes"
                                  << "select 1 -- :no\n, $1" << QStringList{"YES"};
    QTest::newRow("block comment") << "/* :no */ select :yes"
                                   << "/* :no */ select $1" << QStringList{"YES"};
    // A double colon is a cast, even directly after a parameter: :v::numeric yields the name V and
    // leaves ::numeric in place.
    QTest::newRow("cast") << "select :v::numeric, x::text"
                          << "select $1::numeric, x::text" << QStringList{"V"};
    // The colon of := has no name behind it and is copied as it stands, while the :v that follows
    // becomes $1.
    QTest::newRow("assignment untouched") << "begin x := :v; end;"
                                          << "begin x := $1; end;" << QStringList{"V"};
    QTest::newRow("underscore name")
        << "where d between :DATA_INICIAL and :data_final"
        << "where d between $1 and $2" << QStringList{"DATA_INICIAL", "DATA_FINAL"};
    // A literal that never closes runs to the end of the text. The scanner reports no error of its
    // own and returns the statement unchanged with no names.
    QTest::newRow("unterminated literal") << "select ':a"
                                          << "select ':a" << QStringList{};
}

void TestDb::scanner()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const db::ScannedStatement s = db::scanNamedParameters(sql);
    QCOMPARE(s.text, text);
    QCOMPARE(s.names, names);
}

void TestDb::adoptRefusesBrokenHandles()
{
    db::Connection connection;
    QVERIFY_THROWS_EXCEPTION(db::DbError, connection.adopt(nullptr));
    // The socket directory does not exist, so this fails without a server. libpq still returns a
    // non-null handle, in a bad state, which makes it a separate case from nullptr above.
    PGconn* broken = PQconnectdb("host=/nonexistent-socket-dir port=1 connect_timeout=1");
    QVERIFY(PQstatus(broken) != CONNECTION_OK);
    QVERIFY_THROWS_EXCEPTION(db::DbError, connection.adopt(broken));
    QVERIFY(!connection.isOpen());
    // A refused handle stays with the caller, so it is freed here, once.
    PQfinish(broken);
}

// An adopted handle is borrowed: neither close() nor the Connection's destructor may finish it.
// Both ways out are tried, the second by adopting the same handle again just before the scope
// ends.
void TestDb::adoptedHandleSurvivesClose()
{
    TestDatabase database;
    test::PgConnPtr host = database.connect();
    {
        db::Connection connection;
        connection.adopt(host.get());
        db::Query q(connection);
        q.setSql({"select 1 as one"});
        q.open();
        // Fields are found without regard to case: the column is named one and asked for as ONE.
        QCOMPARE(q.field("ONE").asInteger(), 1);
        connection.close();
        // Closing the connection also closes the queries open on it.
        QVERIFY(!q.isOpen());
        connection.adopt(host.get());
    } // the connection goes with the handle still adopted
    // PQstatus only tells what libpq knows locally, so a real statement follows to show that the
    // server session still answers.
    QCOMPARE(PQstatus(host.get()), CONNECTION_OK);
    PGresult* r = PQexec(host.get(), "select 2");
    QCOMPARE(PQresultStatus(r), PGRES_TUPLES_OK);
    PQclear(r);
}

void TestDb::typedBindsRoundTrip()
{
    TestDatabase database;
    test::AdoptedSession session(database);
    db::Query q(session.connection);
    // Neither :d + 1 nor :ts has a cast, so their types must come from the binds; the sum is a
    // date only if the server knows :d to be one.
    q.setSql({"select :f::float8 + 0 as f, :i + 0 as i, :t as t, :d + 1 as d,",
              "       :ts as ts, :n::text as n, 'x'::bytea as b, true as flag"});
    q.bindFloat("f", 1234.5678);
    // This is 2^53 + 1, which a double cannot hold. A detour through floating point would bring
    // back 9007199254740992.
    q.bindInteger("i", 9007199254740993LL);
    q.bindText("t", QString::fromUtf8("Conferência 'x'"));
    // 2024 is a leap year, so one day added gives 29 February and not 1 March.
    q.bindDate("d", QDate(2024, 2, 28));
    q.bindDateTime("ts", QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10, 250)));
    q.bindNull("n");
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field("F").type(), db::FieldType::Float);
    QCOMPARE(q.field("f").asFloat(), 1234.5678);
    QCOMPARE(q.field("i").asInteger(), 9007199254740993LL);
    QCOMPARE(q.field("t").asString(), QString::fromUtf8("Conferência 'x'"));
    QCOMPARE(q.field("d").asDate(), QDate(2024, 2, 29));
    QCOMPARE(q.field("ts").asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(13, 45, 10, 250)));
    QVERIFY(q.field("n").isNull());
    // A null reads as an invalid QVariant, not as an empty string or zero of the column's type.
    QVERIFY(!q.field("n").value().isValid());
    QCOMPARE(q.field("b").asBytes(), QByteArray("x"));
    QCOMPARE(q.field("flag").value(), QVariant(true));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.field("missing"));
    // Stepping past the only row sets eof. Known fields can still be asked for there and read as
    // null, whereas an unknown name throws even on a valid row.
    q.next();
    QVERIFY(q.eof());
    QVERIFY(q.field("t").isNull());
}

void TestDb::nameBoundOnceForEveryOccurrence()
{
    TestDatabase database;
    test::AdoptedSession session(database);
    db::Query q(session.connection);
    q.setSql({"select x from generate_series(1, 10) x", " where x >= :Lim and x < :LIM + 3",
              " order by x"});
    // The bind uses a third spelling of the name. With 4 in both places the condition is x >= 4
    // and x < 7, which leaves 4, 5 and 6.
    q.bindInteger("lim", 4);
    q.open();
    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << q.field("x").asString();
    QCOMPARE(seen, QStringList({"4", "5", "6"}));
}

void TestDb::unboundParameterIsAnError()
{
    TestDatabase database;
    test::AdoptedSession session(database);
    db::Query q(session.connection);
    q.setSql({"select :a, :b"});
    q.bindInteger("a", 1);
    try {
        q.open();
        QFAIL("open succeeded without a value for :b");
    } catch (const db::DbError& e) {
        // The message names the parameter as the scanner stores it, in upper case, and names the
        // one without a value, not the bound :a.
        QVERIFY(e.message().contains("'B'"));
    }
}

void TestDb::openFromParamsNeedsAServer()
{
    db::Connection connection;
    // No SERVER NAME entry is given, so open() must refuse. The password is there to show that the
    // error text does not repeat the parameters.
    connection.setParams({"USER NAME=postgres", "PASSWORD=s3cret", "DEFAULT COMPANY=1"});
    try {
        connection.open();
        QFAIL("a connection without a server opened");
    } catch (const db::DbError& e) {
        QVERIFY(e.message().contains("servidor"));
        QVERIFY(!e.message().contains("s3cret"));
    }
    QVERIFY(!connection.isOpen());
}

void TestDb::openFromParamsRunsAfterConnect()
{
    TestDatabase database;
    // Turns the libpq conninfo into the Connection's own parameter form. Splitting at spaces
    // relies on values that contain none.
    const QStringList keywords = database.conninfo().split(' ');
    QStringList params;
    for (const QString& kv : keywords) {
        // Everything after the first equals sign is the value, so one that contains another equals
        // sign stays whole.
        const QString key = kv.section('=', 0, 0), value = kv.section('=', 1);
        if (key == "host")
            params << "SERVER NAME=" + value;
        else if (key == "user")
            params << "USER NAME=" + value;
        else
            params << kv;
    }
    db::Connection connection;
    connection.setParams(params);
    int calls = 0;
    // The hook already gets a usable connection: its own query runs on it without opening it
    // again, which is why the count ends at 1.
    connection.afterConnect = [&](db::Connection& c) {
        ++calls;
        db::Query q(c);
        // The false makes the setting last for the session rather than the transaction, so the
        // later query can still read it.
        q.setSql({"select set_config('finctb.probe', 'yes', false)"});
        q.open();
    };
    db::Query q(connection);
    q.setSql({"select current_setting('finctb.probe') as probe, current_database() as db"});
    q.open(); // opens the connection on demand
    QCOMPARE(calls, 1);
    QCOMPARE(q.field("probe").asString(), QString("yes"));
    QCOMPARE(q.field("db").asString(), database.name());
    QVERIFY(!connection.isAdopted());
    // Once the connection is open its parameters are fixed, and even an empty list is refused.
    QVERIFY_THROWS_EXCEPTION(db::DbError, connection.setParams({}));
}

void TestDb::connectLikeOpensAnotherSessionOfTheSameUser()
{
    TestDatabase database;
    test::AdoptedSession origin(database);
    db::Connection like(QStringLiteral("like"));
    // The hook is set after this call and still runs once, so the session is opened by the first
    // query that needs it, not here.
    like.connectLike(origin.host.get());
    int calls = 0;
    like.afterConnect = [&calls](db::Connection&) { ++calls; };
    const char* sql = "select current_database() db, session_user who, pg_backend_pid() pid";
    db::Query mine(origin.connection), theirs(like);
    mine.setSql({sql});
    theirs.setSql({sql});
    mine.open();
    theirs.open();
    QCOMPARE(calls, 1);
    QCOMPARE(theirs.field("db").asString(), database.name());
    QCOMPARE(theirs.field("who").asString(), mine.field("who").asString());
    // Different backend process ids prove two server sessions, although database and user are the
    // same.
    QVERIFY(theirs.field("pid").asInteger() != mine.field("pid").asInteger());
}

void TestDb::sharedSnapshotIsOneViewUntilItGoes_data()
{
    QTest::addColumn<bool>("lose");
    QTest::newRow("both connections kept") << false;
    QTest::newRow("one connection lost meanwhile") << true;
}

// A change committed while the snapshot lives is seen by neither connection, the second
// one's first read included; once it goes, both are outside a transaction and see it (a lost
// connection is closed rather than left as it was).
void TestDb::sharedSnapshotIsOneViewUntilItGoes()
{
    QFETCH(bool, lose);
    TestDatabase database;
    test::AdoptedSession other(database);
    test::execOrThrow(other.host.get(), "create table probe (v int); insert into probe values (1)");
    db::Connection first(QStringLiteral("first")), second(QStringLiteral("second"));
    first.connectLike(other.host.get());
    second.connectLike(other.host.get());
    // Each call opens a new Query, so the value comes from the server at that moment and not from
    // rows fetched earlier.
    const auto value = [](db::Connection& c) {
        db::Query q(c);
        q.setSql({"select v from probe"});
        q.open();
        return q.fieldAt(0).asInteger();
    };
    {
        db::SharedSnapshot snapshot({&first, &second});
        // Runs outside any explicit transaction and therefore commits at once, while the snapshot
        // is held.
        test::execOrThrow(other.host.get(), "update probe set v = 2");
        // The second connection is read first on purpose. A separate repeatable read transaction
        // would take its view at this first statement and see 2; seeing 1 shows that the view was
        // fixed when the snapshot was made.
        QCOMPARE(value(second), 1);
        QCOMPARE(value(first), 1);
        QCOMPARE(PQtransactionStatus(second.handle()), PQTRANS_INTRANS);
        // The 5000 lets the server wait up to that many milliseconds for the backend to end, so
        // the session is gone before the snapshot's destructor has to deal with it.
        if (lose)
            test::execOrThrow(other.host.get(),
                              QStringLiteral("select pg_terminate_backend(%1, 5000)")
                                  .arg(PQbackendPID(second.handle())));
    }
    QCOMPARE(PQtransactionStatus(first.handle()), PQTRANS_IDLE);
    QCOMPARE(value(first), 2);
    QCOMPARE(second.isOpen(), !lose);
    QCOMPARE(value(second), 2); // a lost connection of our own opens again
}

void TestDb::serverErrorsCarryMessageAndState()
{
    TestDatabase database;
    test::AdoptedSession session(database);
    db::Query q(session.connection);
    q.setSql({"select 1/0"});
    try {
        q.open();
        QFAIL("division by zero succeeded");
    } catch (const db::DbError& e) {
        // 22012 is the standard SQLSTATE for division by zero and does not change with the
        // server's language, unlike the message text checked next.
        QCOMPARE(e.sqlState(), QString("22012"));
        QVERIFY(e.message().contains("division by zero"));
    }
    // A failed open leaves the query closed, not open on an empty result.
    QVERIFY(!q.isOpen());
}

// The server ends the session while a statement waits (a DBA's pg_terminate_backend): the
// error says the connection went, without the excerpt of the statement and its caret.
void TestDb::connectionEndedMidStatementShowsNoExcerpt()
{
    TestDatabase database;
    database.execute("create table locked_rows (n int)");
    test::AdoptedSession session(database);
    test::PgConnPtr other = database.connect();
    // The transaction stays open and keeps the lock, so the select on the adopted session has to
    // wait until it is ended.
    test::execOrThrow(other.get(), "begin; lock table locked_rows in access exclusive mode");
    const int pid = PQbackendPID(session.host.get());
    db::Query q(session.connection);
    q.setSql({"select 1", "  from pg_class c", "  join locked_rows r on r.n = c.oid::int"});
    // The wait inside run.open() must keep the event loop turning: the timer that ends the session
    // lives in this same thread and could not fire during a blocking call.
    db::ParallelStatements run({&session.connection});
    run.add(q);
    // Ends the session once its statement waits for the lock.
    QTimer ending;
    // Polls every 20 ms through the other connection. Until the statement waits for a lock the
    // query matches no row and ends nothing; one row means the termination was requested, and the
    // timer stops.
    QObject::connect(&ending, &QTimer::timeout, [&] {
        const QByteArray sql = "select pg_terminate_backend(pid) from pg_stat_activity "
                               "where wait_event_type = 'Lock' and pid = " +
                               QByteArray::number(pid);
        PGresult* r = PQexec(other.get(), sql.constData());
        const bool ended = PQntuples(r) == 1;
        PQclear(r);
        if (ended)
            ending.stop();
    });
    ending.start(20);
    try {
        run.open();
        QFAIL("the statement ended with its session and succeeded");
    } catch (const db::DbError& e) {
        // The word LINE and the caret are how libpq marks a position inside the statement text.
        QVERIFY2(!e.message().contains("LINE ") && !e.message().contains(u'^'),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains("terminating connection"), qPrintable(e.message()));
        QCOMPARE(e.userMessage(), db::connectionLostAdvice());
    }
    test::execOrThrow(other.get(), "rollback");
}

void TestDb::preparedStatementIsReusedAndSurvivesDiscard()
{
    TestDatabase database;
    test::AdoptedSession session(database);
    // pg_prepared_statements lists only the current session's statements, so the count must go
    // through the same connection. The counting query is not set as prepared and does not add to
    // the figure.
    const auto preparedCount = [&] {
        db::Query count(session.connection);
        count.setSql({"select count(*) from pg_prepared_statements"});
        count.open();
        return count.fieldAt(0).asInteger();
    };
    db::Query q(session.connection);
    q.setSql({"select sum(x) from generate_series(1, :N) x"});
    q.setPrepared(true);
    // Each value gets its own answer from the one prepared statement.
    for (const auto& [n, sum] : {std::pair{3, "6"}, std::pair{4, "10"}}) {
        q.bindInteger("n", n);
        q.open();
        QCOMPARE(q.fieldAt(0).asString(), QString::fromLatin1(sum));
    }
    QCOMPARE(preparedCount(), 1);
    // Another Query object with the same text and types reuses it.
    db::Query again(session.connection);
    again.setSql(q.sql());
    again.setPrepared(true);
    again.bindInteger("n", 5);
    again.open();
    QCOMPARE(again.fieldAt(0).asString(), QStringLiteral("15"));
    QCOMPARE(preparedCount(), 1);
    // The session drops it: the next run prepares it again.
    db::Query discard(session.connection);
    // Drops the prepared statements on the server by plain SQL, without telling the Query objects
    // that use them.
    discard.setSql({"deallocate all"});
    discard.exec();
    q.bindInteger("n", 2);
    q.open();
    QCOMPARE(q.fieldAt(0).asString(), QStringLiteral("3"));
    // One again, not two: the old entry went with the discard and the new run prepared a single
    // replacement.
    QCOMPARE(preparedCount(), 1);
}

void TestDb::textInTheHostsClientEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("LATIN1") << "LATIN1";
    QTest::newRow("WIN1252") << "WIN1252";
}

// The host chose its connection's client encoding; statements, parameters, results, column
// names and server messages travel in it, and the setting stays the host's.
void TestDb::textInTheHostsClientEncoding()
{
    QFETCH(QString, encoding);
    TestDatabase database;
    database.execute(QString::fromUtf8("insert into talor_fis.empresa (codigo_empresa, "
                                       "razao_social) values (1, 'COMÉRCIO E AÇÃO LTDA')"));
    test::AdoptedSession s(database);
    // The encoding is switched by plain SQL on the host's handle after the session is set up, so
    // the db classes have to follow the handle's present setting.
    test::execOrThrow(s.host.get(), QStringLiteral("set client_encoding = '%1'").arg(encoding));

    db::Query q(s.connection);
    // The accents in the literal and the column alias test the statement text, the values and the
    // column names; the bound search text below tests the parameters.
    q.setSql({QString::fromUtf8("select razao_social, 'Ação' as \"descrição\""),
              "  from talor_fis.empresa where razao_social like :busca"});
    q.bindText("busca", QString::fromUtf8("%COMÉRCIO%"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldAt(0).asString(), QString::fromUtf8("COMÉRCIO E AÇÃO LTDA"));
    QCOMPARE(q.fieldAt(1).asString(), QString::fromUtf8("Ação"));
    QCOMPARE(q.fieldAt(1).name(), QString::fromUtf8("descrição"));

    q.setSql({QString::fromUtf8("DO $$ BEGIN RAISE EXCEPTION 'Não há empresa'; END $$")});
    try {
        q.exec();
        QFAIL("no error");
    } catch (const db::DbError& e) {
        // The comparison is exact: the message is the raised text alone, without severity, context
        // or SQLSTATE around it.
        QCOMPARE(e.message(), QString::fromUtf8("Não há empresa"));
    }
    // libpq keeps this value up to date from the server's reports, so a switch made on the way and
    // not undone would show here.
    QCOMPARE(QString::fromLatin1(PQparameterStatus(s.host.get(), "client_encoding")), encoding);
}

void TestDb::textTheClientEncodingCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("LATIN1, a Greek letter") << "LATIN1" << QString::fromUtf8("Padaria Ω Pão");
    // The four escaped bytes are one character in UTF-8, but QString keeps it as two 16-bit units,
    // so the check has to cope with a surrogate pair as well as a single unit.
    QTest::newRow("LATIN1, beyond 16 bits")
        << "LATIN1" << QString::fromUtf8("Padaria \xF0\x9F\x8D\x9E Pão");
    QTest::newRow("WIN1252, a Greek letter") << "WIN1252" << QString::fromUtf8("Padaria Ω Pão");
}

// A parameter the host's client encoding cannot carry is refused before it is sent, never
// sent with a stand-in character in its place.
void TestDb::textTheClientEncodingCannotHoldIsRefused()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    TestDatabase database;
    test::AdoptedSession s(database);
    test::execOrThrow(s.host.get(), QStringLiteral("set client_encoding = '%1'").arg(encoding));
    db::Query q(s.connection);
    q.setSql({QStringLiteral("select :name as name")});
    q.bindText("name", text);
    // Declared outside the try so that the last check runs either way: it stays empty after a
    // refusal, and if the text was sent after all the failure prints what came back.
    QString read;
    try {
        q.open();
        read = q.fieldAt(0).asString();
    } catch (const db::DbError& e) {
        QVERIFY2(e.message().contains(encoding), qPrintable(e.message()));
    }
    QVERIFY2(read.isEmpty(), qPrintable(read));
}

// No window is needed, but the application object is: the QTimer above depends on its event
// handling.
QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"
