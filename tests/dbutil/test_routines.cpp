/*
 * Runs the dbutil routines against a PostgreSQL test database: company name and logo, current
 * company, server clock, and the key sets that InsereClausulaIn fills and LimpaClausulaIn empties.
 * Each test builds its own TestDatabase and adopts one or more sessions on it. A session is
 * reached two ways: s.host takes raw libpq statements that prepare it, s.connection is handed to
 * the routine under test. Preparation such as pkg_talor.set_empresa or a time zone must come
 * before the call that depends on it. Key sets are judged by reading talor.clausula_in back
 * through keyRows.
 */
#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <libpq-fe.h>

using namespace finctb;
using finctb::dbutil::Variant;
using finctb::test::TestDatabase;

// Lets a Variant be a column type for QTest::addColumn and QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(finctb::dbutil::Variant)

namespace {

// Returns what the connection's own session sees under a key, one text triple per row. The fixed
// to_char mask keeps the date's text the same under any datestyle, which the session tests below
// rely on. Sorting is on the output texts, so "11" would come before "5".
QList<QStringList> keyRows(db::Connection& connection, int key)
{
    db::Query q(connection);
    q.setSql({"select numero::text, to_char(data, 'DD/MM/YYYY HH24:MI:SS'), caracter",
              "  from talor.clausula_in where chave = :k order by 1, 2, 3"});
    q.bindInteger("k", key);
    q.open();
    QList<QStringList> rows;
    for (; !q.eof(); q.next())
        rows << QStringList{q.fieldAt(0).asString(), q.fieldAt(1).asString(),
                            q.fieldAt(2).asString()};
    return rows;
}

} // namespace

// QtTest runs a slot once for each row its "_data" partner adds, and a slot without a partner
// once. Every run starts from a fresh database, so no test depends on the order of the slots.
class TestRoutines : public QObject
{
    Q_OBJECT

private slots:
    void nomeEmpresa_data();
    void nomeEmpresa();
    void logotipo_data();
    void logotipo();
    void empresaAtual();
    void serverClock();
    void insereClausulaIn_data();
    void insereClausulaIn();
    void limpaClausulaIn();
    void insereClausulaInWhateverTheSession_data();
    void insereClausulaInWhateverTheSession();
    void keySetsArePrivateToEachSession();
    void keySetsResistAnotherSession_data();
    void keySetsResistAnotherSession();
};

void TestRoutines::nomeEmpresa_data()
{
    QTest::addColumn<double>("codigo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "<Todas>";
    QTest::newRow("negative") << -5.0 << "<Todas>";
    // A positive code without a company row gives an empty name, not an error.
    QTest::newRow("unknown") << 77.0 << "";
    // The stored name is "ação é ótima ltda": a to z become capitals while ç, ã, é and ó stay as
    // they are, hence "AçãO é óTIMA LTDA".
    QTest::newRow("a-z only in capitals") << 1.0 << QString::fromUtf8("AçãO é óTIMA LTDA");
}

void TestRoutines::nomeEmpresa()
{
    QFETCH(double, codigo);
    QFETCH(QString, expected);
    TestDatabase database;
    database.execute(QString::fromUtf8("insert into talor_fis.empresa (codigo_empresa, "
                                       "razao_social) values (1, 'ação é ótima ltda')"));
    test::AdoptedSession s(database);
    if (codigo <= 0)
        database.execute("drop table talor_fis.empresa cascade"); // no query may run
    QCOMPARE(dbutil::NomeEmpresa(codigo, s.connection), expected);
}

void TestRoutines::logotipo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasCompanyRow");
    QTest::addColumn<QSize>("size");

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bmp, png;
    // The buffers are not opened here because QImage::save opens a closed device for writing by
    // itself.
    QBuffer b1(&bmp), b2(&png);
    image.save(&b1, "BMP");
    image.save(&b2, "PNG");

    QTest::newRow("windows bitmap") << bmp << true << QSize(20, 10);
    // A default QByteArray is null, which the test turns into a bound NULL. The invalid QSize() in
    // this row and the next ones stands for "no picture expected".
    QTest::newRow("null column") << QByteArray() << true << QSize();
    QTest::newRow("not a bitmap") << png << true << QSize();
    // A bitmap starts with a 14-byte file header and a 40-byte information header, so 30 bytes end
    // inside the second one and leave no pixels.
    QTest::newRow("truncated bitmap") << bmp.left(30) << true << QSize();
    QTest::newRow("no company row") << bmp << false << QSize();
}

void TestRoutines::logotipo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasCompanyRow);
    QFETCH(QSize, size);
    TestDatabase database;
    test::AdoptedSession s(database);
    if (hasCompanyRow) {
        db::Query q(s.connection);
        // The picture travels as hexadecimal text and decode() rebuilds the bytes on the server,
        // so a text parameter is enough. With a NULL parameter decode() yields NULL, which gives
        // the null column case.
        q.setSql({"insert into talor_fis.empresa (codigo_empresa, logotipo)",
                  "values (3, decode(:hex, 'hex'))"});
        if (bytes.isNull())
            q.bindNull("hex");
        else
            q.bindText("hex", QString::fromLatin1(bytes.toHex()));
        q.exec();
    }
    // LogotipoEmpresa takes no company code, so the company is chosen in the session first. In the
    // "no company row" case company 3 is current but has no record.
    test::execOrThrow(s.host.get(), "select pkg_talor.set_empresa(3)");
    const QImage logo = dbutil::LogotipoEmpresa(s.connection);
    // A missing or unreadable picture must come back as a null image; an exception would fail the
    // test.
    QCOMPARE(logo.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(logo.size(), size);
}

void TestRoutines::empresaAtual()
{
    TestDatabase database;
    test::AdoptedSession s(database);
    QCOMPARE(dbutil::EmpresaAtual(s.connection), QVariant::fromValue<qint32>(0)); // unset
    test::execOrThrow(s.host.get(), "select pkg_talor.set_empresa(12)");
    QCOMPARE(dbutil::EmpresaAtual(s.connection), QVariant::fromValue<qint32>(12));
}

void TestRoutines::serverClock()
{
    TestDatabase database;
    test::AdoptedSession s(database);
    // The server's answer is compared below as bare date and time figures, so the session has to
    // count in UTC for them to match the UTC clock here.
    test::execOrThrow(s.host.get(), "set timezone = 'UTC'");
    const QDateTime server = dbutil::DataHoraServidor(s.connection);
    const QDateTime utcNow = QDateTime::currentDateTimeUtc();
    QVERIFY(server.isValid());
    // The figures are relabelled as UTC whatever time zone the returned value carries. A minute's
    // tolerance in either direction covers the dropped fraction of a second, the time of the call
    // and a small difference between the two clocks.
    QVERIFY(qAbs(QDateTime(server.date(), server.time(), Qt::UTC).secsTo(utcNow)) < 60);
    QCOMPARE(server.time().msec(), 0); // whole seconds, like the host's clock
}

void TestRoutines::insereClausulaIn_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QStringList>("row"); // numero, data, caracter; empty when refused

    // An empty list marks a refused kind; an accepted value always expects three texts, with the
    // two unused columns empty.
    const QStringList refused;
    QTest::newRow("float 12") << Variant::real(12) << QStringList{"12", "", ""};
    QTest::newRow("float fraction") << Variant::real(1234.5678) << QStringList{"1234.5678", "", ""};
    // As a double, 0.1 + 0.2 is 0.30000000000000004; rounded to 15 significant digits it is stored
    // as 0.3.
    QTest::newRow("float 15 digits") << Variant::real(0.1 + 0.2) << QStringList{"0.3", "", ""};
    QTest::newRow("smallint") << Variant::smallInt(-7) << QStringList{"-7", "", ""};
    QTest::newRow("integer") << Variant::integer(2147483647) << QStringList{"2147483647", "", ""};
    QTest::newRow("single") << Variant::single(3.0f) << QStringList{"3", "", ""};
    // The currency is given in ten-thousandths, so 123456 means 12.3456.
    QTest::newRow("currency") << Variant::currency(123456) << QStringList{"12.3456", "", ""};
    QTest::newRow("byte") << Variant::byte(255) << QStringList{"255", "", ""};
    QTest::newRow("date") << Variant::dateTime(QDateTime(QDate(2026, 1, 31), QTime(0, 0)))
                          << QStringList{"", "31/01/2026 00:00:00", ""};
    QTest::newRow("date and time")
        << Variant::dateTime(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9)))
        << QStringList{"", "03/02/2026 14:05:09", ""};
    // The apostrophe has to arrive as data and not end a quoted SQL text.
    QTest::newRow("string") << Variant::string("O'Brien") << QStringList{"", "", "O'Brien"};
    QTest::newRow("ustring") << Variant::ustring(QString::fromUtf8("Conceição"))
                             << QStringList{"", "", QString::fromUtf8("Conceição")};
    // From here on every kind is refused, including whole-number kinds such as word and int64
    // whose value 1 would fit the numeric column: the kind decides, not the value.
    QTest::newRow("empty") << Variant() << refused;
    QTest::newRow("null") << Variant::null() << refused;
    QTest::newRow("boolean") << Variant::boolean(true) << refused;
    QTest::newRow("shortint") << Variant::shortInt(1) << refused;
    QTest::newRow("word") << Variant::word(1) << refused;
    QTest::newRow("longword") << Variant::longWord(1) << refused;
    QTest::newRow("int64") << Variant::int64(1) << refused;
    QTest::newRow("uint64") << Variant::uint64(1) << refused;
    QTest::newRow("olestr") << Variant::oleStr("x") << refused;
    QTest::newRow("array") << Variant::array({1, 2}) << refused;
    QTest::newRow("object") << Variant::object() << refused;
}

void TestRoutines::insereClausulaIn()
{
    QFETCH(Variant, value);
    QFETCH(QStringList, row);
    TestDatabase database;
    test::AdoptedSession s(database);
    // A refusal has two halves: the exact message, and no row left behind under the key.
    if (row.isEmpty()) {
        try {
            dbutil::InsereClausulaIn(4, value, s.connection);
            QFAIL("a refused kind was inserted");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QString::fromUtf8("Tipo de dado inválido!"));
        }
        QVERIFY(keyRows(s.connection, 4).isEmpty());
    } else {
        dbutil::InsereClausulaIn(4, value, s.connection);
        // Comparing the whole list also proves that one call adds exactly one row.
        QCOMPARE(keyRows(s.connection, 4), QList<QStringList>{row});
    }
}

void TestRoutines::insereClausulaInWhateverTheSession_data()
{
    QTest::addColumn<QString>("session"); // run on the host's session first
    QTest::addColumn<QString>("decimalSeparator");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("outcome"); // the row read back, or the error
    const QDateTime february(QDate(2025, 2, 1), QTime(0, 0));
    // 1 February is chosen because its day and month can be swapped: text such as 01/02/2025 would
    // be read as 2 January under MDY, without any error.
    QTest::newRow("date under month/day/year")
        << "set datestyle = 'ISO, MDY'"
        << "." << Variant::dateTime(february) << "|01/02/2025 00:00:00|";
    QTest::newRow("date and time under a German style")
        << "set datestyle = 'German, DMY'"
        << "." << Variant::dateTime(QDateTime(QDate(2025, 12, 3), QTime(9, 8, 7)))
        << "|03/12/2025 09:08:07|";
    // If the number were written with the library's separator it would go out as "12,5"; it must
    // still be stored as 12.5.
    QTest::newRow("comma as the library's decimal separator")
        << ""
        << "," << Variant::real(12.5) << "12.5||";
    // Values that are not finite are refused with a message naming them, and the test then checks
    // that no row was stored.
    QTest::newRow("not a number") << ""
                                  << "." << Variant::real(std::nan(""))
                                  << QString::fromUtf8(
                                         "Valor numérico inválido para a lista: NAN.");
    QTest::newRow("infinity") << ""
                              << "." << Variant::real(HUGE_VAL)
                              << QString::fromUtf8("Valor numérico inválido para a lista: INF.");
    QTest::newRow("negative infinity")
        << ""
        << "." << Variant::single(-HUGE_VALF)
        << QString::fromUtf8("Valor numérico inválido para a lista: -INF.");
}

// What InsereClausulaIn sends is read the same by any session.
void TestRoutines::insereClausulaInWhateverTheSession()
{
    QFETCH(QString, session);
    QFETCH(QString, decimalSeparator);
    QFETCH(Variant, value);
    QFETCH(QString, outcome);
    TestDatabase database;
    test::AdoptedSession s(database);
    if (!session.isEmpty())
        test::execOrThrow(s.host.get(), session);
    // The format settings outlive this test, so the old separator is kept and the guard puts it
    // back on every way out, including the early return of a failed check.
    const QChar separator = formatSettings().decimalSeparator;
    formatSettings().decimalSeparator = decimalSeparator.at(0);
    auto restore = qScopeGuard([&] { formatSettings().decimalSeparator = separator; });
    QString result;
    try {
        dbutil::InsereClausulaIn(4, value, s.connection);
        const QList<QStringList> rows = keyRows(s.connection, 4);
        // A single row becomes text such as "12.5||", any other number of rows becomes "2 rows" or
        // the like. Success and error thus share one string, and a failure shows what really
        // happened.
        result = rows.size() == 1 ? rows[0].join(u'|') : QStringLiteral("%1 rows").arg(rows.size());
    } catch (const Error& e) {
        result = e.message();
        QVERIFY(keyRows(s.connection, 4).isEmpty());
    }
    QCOMPARE(result, outcome);
}

// Clearing works by key: key 1 receives 5, 5 and 9, key 3 receives 2, and after clearing key 1 its
// three rows are gone while key 3 keeps its one.
void TestRoutines::limpaClausulaIn()
{
    TestDatabase database;
    test::AdoptedSession s(database);
    dbutil::LimpaClausulaIn(1, s.connection); // no rows: silently fine
    for (int v : {5, 5, 9})
        dbutil::InsereClausulaIn(1, Variant::integer(v), s.connection);
    dbutil::InsereClausulaIn(3, Variant::integer(2), s.connection);
    QCOMPARE(keyRows(s.connection, 1).size(), 3); // a member may repeat
    dbutil::LimpaClausulaIn(1, s.connection);
    QVERIFY(keyRows(s.connection, 1).isEmpty());
    QCOMPARE(keyRows(s.connection, 3).size(), 1); // other keys untouched
}

void TestRoutines::keySetsArePrivateToEachSession()
{
    TestDatabase database;
    // Both sessions use the same key, 4, on the same database, so only the session can tell their
    // rows apart.
    test::AdoptedSession a(database), b(database);
    dbutil::InsereClausulaIn(4, Variant::integer(11), a.connection);
    dbutil::InsereClausulaIn(4, Variant::integer(22), b.connection);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(keyRows(a.connection, 4), (QList<QStringList>{{"11", "", ""}}));
    QCOMPARE(keyRows(b.connection, 4), (QList<QStringList>{{"22", "", ""}}));
    dbutil::LimpaClausulaIn(4, a.connection); // deletes only its own rows
    QVERIFY(keyRows(a.connection, 4).isEmpty());
    QCOMPARE(keyRows(b.connection, 4).size(), 1);
    // A new session after another has gone starts with nothing.
    test::AdoptedSession c(database);
    QVERIFY(keyRows(c.connection, 4).isEmpty());
    // Rows inserted inside a transaction that rolls back go with it.
    test::execOrThrow(c.host.get(), "begin");
    // The insert has to join the transaction opened through the host handle; if the routine
    // committed by itself, 33 would survive the rollback and show up beside 44.
    dbutil::InsereClausulaIn(4, Variant::integer(33), c.connection);
    test::execOrThrow(c.host.get(), "rollback");
    // The key set must be usable again after the rollback, whatever the undone insert had set up
    // in the session.
    dbutil::InsereClausulaIn(4, Variant::integer(44), c.connection);
    QCOMPARE(keyRows(c.connection, 4), (QList<QStringList>{{"44", "", ""}}));
}

// Each attempt returns its findings in one value of one row, which is all the test reads. An
// attempt that the server rejects with an error counts as having seen nothing.
void TestRoutines::keySetsResistAnotherSession_data()
{
    QTest::addColumn<QString>("attempt"); // run by the other session as talor_user
    QTest::newRow("read the storage behind the view")
        << "select string_agg(numero::text, ',') from talor.clausula_in_sessao";
    // The names come from pg_class, which lists relations of every schema, temporary ones
    // included, and query_to_xml runs a select on each one found.
    QTest::newRow("read every session's storage")
        << "select string_agg(query_to_xml(format('select * from %I.%I', n.nspname, c.relname),"
           " false, false, '')::text, ',') from pg_class c"
           " join pg_namespace n on n.oid = c.relnamespace where c.relname like 'clausula_in%'";
    // The last argument, false, makes the setting last for the session and not just the statement,
    // so it is still in force when the test later reads, clears and fills key 4 through the same
    // session.
    QTest::newRow("adopt its session key")
        << "select set_config('talor.clausula_sessao', min(sessao), false)"
           "  from talor.clausula_in_sessao";
    QTest::newRow("call the functions behind the view")
        << "select string_agg(numero::text, ',') from talor.clausula_in_linhas()";
}

// Session B, as the plug-in's role, tries to read or take over session A's key set 4; then
// it fills its own key 4 the way a window does. A keeps its set, B never sees A's member,
// and nothing of either set outlives the sessions.
void TestRoutines::keySetsResistAnotherSession()
{
    QFETCH(QString, attempt);
    TestDatabase database;
    // The process ids are kept outside the block because they are needed after both sessions have
    // closed at its end.
    int pids[2] = {0, 0};
    {
        test::AdoptedSession a(database), b(database);
        pids[0] = PQbackendPID(a.host.get());
        pids[1] = PQbackendPID(b.host.get());
        test::execOrThrow(a.host.get(), "set role talor_user");
        test::execOrThrow(b.host.get(), "set role talor_user");
        dbutil::LimpaClausulaIn(4, a.connection);
        dbutil::InsereClausulaIn(4, Variant::integer(4711), a.connection);

        PGresult* r = PQexec(b.host.get(), attempt.toUtf8().constData());
        // The result is searched for 4711 as a substring, since an attempt may return a comma list
        // or XML around the number.
        const QString seen = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                                 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                 : QString();
        PQclear(r);
        QVERIFY2(!seen.contains("4711"), qPrintable(seen));

        // This read comes after the attempt, so it also covers one that printed nothing telling
        // but changed which rows the session sees.
        QVERIFY(!keyRows(b.connection, 4).contains(QStringList{"4711", "", ""}));
        // Had B taken over A's set, this clearing would delete A's row; the check that A still
        // holds 4711 would then fail.
        dbutil::LimpaClausulaIn(4, b.connection);
        dbutil::InsereClausulaIn(4, Variant::integer(777), b.connection);
        QCOMPARE(keyRows(a.connection, 4), (QList<QStringList>{{"4711", "", ""}}));
        QCOMPARE(keyRows(b.connection, 4), (QList<QStringList>{{"777", "", ""}}));
    }
    // A separate connection does the looking, since both sessions under test are closed by now.
    test::PgConnPtr admin = database.connect();
    const QString gone =
        QStringLiteral("select count(*) from pg_stat_activity where pid in (%1, %2)")
            .arg(pids[0])
            .arg(pids[1]);
    // A server process ends some time after its client disconnects, so the count is asked again
    // until both ids are gone, for up to 20 seconds. Checking the tables sooner could still find
    // those of a session that is shutting down.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            PGresult* r = PQexec(admin.get(), gone.toUtf8().constData());
            const bool ended = QByteArray(PQgetvalue(r, 0, 0)) == "0";
            PQclear(r);
            return ended;
        }(),
        20000);
    // No relation of the key sets survives the sessions, so no row can.
    PGresult* r = PQexec(admin.get(), "select count(*) from pg_class where relname like "
                                      "'clausula_in_sessao%' and relkind = 'r'");
    // relkind 'r' counts tables, temporary ones included, and leaves out views, so the view the
    // key sets are read through does not disturb the expected 0.
    const QByteArray left = PQgetvalue(r, 0, 0);
    PQclear(r);
    QCOMPARE(left, QByteArray("0"));
}

// The guiless main is enough although a test uses QImage, which needs no GUI application to encode
// and decode pictures.
QTEST_GUILESS_MAIN(TestRoutines)
#include "test_routines.moc"
