// The host functions of the stand-in database that the balance comparison calls.
#include "WorldSession.h"
#include "platform/db/RoleChallenge.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <libpq-fe.h>

using namespace finctb::test;

namespace {

// Runs one query and hands back its first column as text, so a test can compare success and
// failure alike. A failed statement comes back as "error: " plus the server's message, and so does
// a result of no rows or of several, with nothing after the prefix. SQL NULL reads as an empty
// string, because that is what PQgetvalue gives for it.
QString scalar(PGconn* conn, const QString& sql)
{
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const QString value =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
            ? QString::fromUtf8(PQgetvalue(r, 0, 0))
            : QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    // The value and the error message point into the result, so they have to be copied into the
    // QString before this call frees it.
    PQclear(r);
    return value;
}

} // namespace

// Qt Test calls the private slots by name through the meta-object. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row, so the two must be
// renamed together.
class TestHostFunctions : public QObject
{
    Q_OBJECT

private slots:
    void openAmounts_data();
    void openAmounts();
    void conversion_data();
    void conversion();
    void pluginRolePrivileges_data();
    void pluginRolePrivileges();
    // Has no table, so it runs once.
    void rolePasswordIsSaltedAndSlow();
    void roleIdentifiedForItsMembers_data();
    void roleIdentifiedForItsMembers();
    void roleChallengeAnswersCountOnce_data();
    void roleChallengeAnswersCountOnce();
    void loaderKeepsAccents_data();
    void loaderKeepsAccents();
};

// Each row gives the statements to run on top of the titles that openAmounts() creates, the query
// to ask afterwards and the amount expected with a fraction of zeros removed. Both titles start at
// 100, so the expected figure is 100 less whatever was settled up to the date asked.
void TestHostFunctions::openAmounts_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // Receivable 1001 of 100 and payable 1002 of 100, both issued 2024-03-10.
    const QString receivable = QStringLiteral("SELECT pkg_titulo_receber.valor_aberto(1001, '%1')");
    // Only the date is left open here. arg() returns a new string, so the rows can share both
    // templates.
    const QString payable = QStringLiteral("SELECT pkg_titulo_pagar.valor_aberto(1002, '%1')");
    QTest::newRow("nothing settled") << QStringList{} << receivable.arg("2024-03-31") << "100";
    // 100 - 10 - 20 = 70. The 30 is dated 2024-04-02, after the date asked, and must not count
    // yet.
    QTest::newRow("receipts of all kinds up to the date")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-03-11', 10)",
                       "INSERT INTO talor_fin.recebimento_titulo_cheque "
                       "(id_recebimento_titulo_cheque, "
                       "sequencial_titulo_receber, data, valor_bruto) VALUES (1, 1001, "
                       "'2024-03-12', 20)",
                       "INSERT INTO talor_fin.recebimento_fatura (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-04-02', 30)"}
        << receivable.arg("2024-03-31") << "70";
    // With the date moved past the second receipt both count: 100 - 10 - 30 = 60.
    QTest::newRow("after the last receipt")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-03-11', 10), (1001, '2024-04-02', 30)"}
        << receivable.arg("2024-04-30") << "60";
    // 100 - 130 would be -30; the open amount stops at 0.
    QTest::newRow("never below zero")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-03-11', 130)"}
        << receivable.arg("2024-03-31") << "0";
    // 100 - 10 = 90. A total that kept the deleted row would give 75.
    QTest::newRow("a deleted receipt no longer counts")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-03-11', 10), (1001, '2024-03-12', 15)",
                       "DELETE FROM talor_fin.recebimento_titulo WHERE valor_bruto = 15"}
        << receivable.arg("2024-03-31") << "90";
    // The UPDATE has no WHERE, so it moves the one receipt there is. Title 1001 must go from 90
    // back to 100.
    QTest::newRow("a receipt moved to another title")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) "
                       "VALUES (1001, '2024-03-11', 10)",
                       "UPDATE talor_fin.recebimento_titulo SET sequencial_titulo_receber = 1003"}
        << receivable.arg("2024-03-31") << "100";
    // The same figures whatever the order the rows were loaded in.
    QTest::newRow("a receipt inserted before its title")
        << QStringList{"INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
                       "valor_bruto) VALUES (1500, '2024-03-11', 40)",
                       "INSERT INTO talor_fin.titulo_receber (sequencial_titulo_receber, "
                       "codigo_empresa, codigo_empresa_local, codigo_cliente, "
                       "sequencial_especie_titulo, data_emissao, valor) "
                       "VALUES (1500, 1, 2, 100, 1, '2024-03-10', 100)"}
        << receivable.arg("2024-03-31").replace("1001", "1500") << "60";
    // The payable twin of the row above: 100 - 40 = 60. replace() swaps the title's number in the
    // finished query, and the date does not contain "1002", so it stays intact.
    QTest::newRow("a payment inserted before its title")
        << QStringList{"INSERT INTO talor_fin.pagamento_fatura (sequencial_titulo_pagar, data, "
                       "valor_bruto) VALUES (1500, '2024-03-11', 40)",
                       "INSERT INTO talor_fin.titulo_pagar (sequencial_titulo_pagar, "
                       "codigo_empresa, codigo_empresa_local, codigo_fornecedor, "
                       "sequencial_especie_titulo, data_emissao, valor) "
                       "VALUES (1500, 1, 2, 200, 1, '2024-03-10', 100)"}
        << payable.arg("2024-03-31").replace("1002", "1500") << "60";
    // Asked as IS NULL because scalar() would turn the NULL itself into an empty string. "t" is
    // PostgreSQL's text for true.
    QTest::newRow("unknown title")
        << QStringList{} << "SELECT pkg_titulo_receber.valor_aberto(9, '2024-03-31') IS NULL"
        << "t";
    // 100 - 10 - 25 = 65; the 5 of 2024-04-12 falls after the date asked.
    QTest::newRow("payments of both kinds up to the date")
        << QStringList{"INSERT INTO talor_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                       "valor_bruto) "
                       "VALUES (1002, '2024-03-11', 10)",
                       "INSERT INTO talor_fin.pagamento_fatura (sequencial_titulo_pagar, data, "
                       "valor_bruto) "
                       "VALUES (1002, '2024-03-12', 25), (1002, '2024-04-12', 5)"}
        << payable.arg("2024-03-31") << "65";
    // The new amount replaces the old one: 100 - 40 = 60. Counting both 10 and 40 would give 50.
    QTest::newRow("payment changed in amount")
        << QStringList{"INSERT INTO talor_fin.pagamento_titulo (sequencial_titulo_pagar, data, "
                       "valor_bruto) "
                       "VALUES (1002, '2024-03-11', 10)",
                       "UPDATE talor_fin.pagamento_titulo SET valor_bruto = 40"}
        << payable.arg("2024-12-31") << "60";
}

void TestHostFunctions::openAmounts()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    WorldSession conn;
    HostWorld w(conn.get());
    // The rows refer to titles by number, so the order of these calls matters: the first
    // receivable has to be 1001 and the payable 1002.
    w.receivable();
    w.payable();
    // A further receivable of 50, so that a figure taken from the wrong title would differ from
    // the expected one.
    w.receivable({{"valor", 50}});
    // Run in the order listed. The rows that insert a settlement before its title depend on it, as
    // do those that change or delete a row just inserted.
    for (const QString& sql : statements)
        execOrThrow(conn.get(), sql);
    // Removes a fraction made only of zeros, so "70.00" compares equal to "70", while "70.50"
    // keeps its fraction and fails.
    QCOMPARE(scalar(conn.get(), query).remove(QRegularExpression("\\.0+$")), expected);
}

// The arguments are the currency converted from, the one converted to, the date, and 'R' or 'P'
// for receivables or payables. The figures rest on the two rates that conversion() inserts for
// currency 2: 5 buying and 6 selling from 2024-03-01, then 7 and 8 from 2024-03-25.
void TestHostFunctions::conversion_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same currency") << "conversao_moedas(1, 1, '2024-03-31', 'R')"
                                   << "1";
    // A missing source currency counts as needing no conversion, not as an error or a NULL.
    QTest::newRow("no currency") << "conversao_moedas(NULL, 1, '2024-03-31', 'P')"
                                 << "1";
    QTest::newRow("buying rate for receivables") << "conversao_moedas(2, 1, '2024-03-31', 'R')"
                                                 << "7";
    QTest::newRow("selling rate for payables") << "conversao_moedas(2, 1, '2024-03-31', 'P')"
                                               << "8";
    // The day before the second rate starts, so the rate of 2024-03-01 still holds and the buying
    // side gives 5.
    QTest::newRow("latest rate on or before the date")
        << "conversao_moedas(2, 1, '2024-03-24', 'R')"
        << "5";
    // The other direction divides by the selling rate: 1 / 8 = 0.125. The zeros written out
    // require at least twenty decimals in the result.
    QTest::newRow("to a foreign currency") << "conversao_moedas(1, 2, '2024-03-31', 'P')"
                                           << "0.12500000000000000000";
    // Earlier than the first rate, so the function has to raise an error, which scalar() returns
    // as text starting with "error".
    QTest::newRow("no rate yet") << "conversao_moedas(2, 1, '2024-02-01', 'R')"
                                 << "error";
}

void TestHostFunctions::conversion()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    WorldSession conn;
    HostWorld w(conn.get());
    w.add(
        "talor_fin.cotacao_moeda",
        {{"codigo_moeda", 2}, {"data", QDate(2024, 3, 1)}, {"taxa_compra", 5}, {"taxa_venda", 6}});
    w.add(
        "talor_fin.cotacao_moeda",
        {{"codigo_moeda", 2}, {"data", QDate(2024, 3, 25)}, {"taxa_compra", 7}, {"taxa_venda", 8}});
    const QString value = scalar(conn.get(), "SELECT talor_fin." + call);
    // Compares the start only, since a numeric may carry further decimals and an error is followed
    // by the server's message.
    QVERIFY2(value.startsWith(expected), qPrintable(value));
}

// Each statement runs under the role talor_user. Those marked false must be refused for lack of
// privilege; failing for another reason, such as a constraint, does not pass.
void TestHostFunctions::pluginRolePrivileges_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("read titles") << "SELECT count(*) FROM talor_fin.titulo_receber" << true;
    QTest::newRow("update a title") << "UPDATE talor_fin.titulo_receber SET valor = 0" << false;
    QTest::newRow("delete a title") << "DELETE FROM talor_fin.titulo_pagar" << false;
    QTest::newRow("insert a settlement")
        << "INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, "
           "valor_bruto) VALUES (1000, '2024-03-11', 1)"
        << false;
    QTest::newRow("change ledger balances") << "DELETE FROM talor_fis.saldo_conta" << false;
    QTest::newRow("delete a company") << "DELETE FROM talor_fis.empresa" << false;
    QTest::newRow("read the role passwords") << "SELECT * FROM talor.senha_papel" << false;
    QTest::newRow("write a key set")
        << "INSERT INTO talor.clausula_in (chave, numero) VALUES (4, 11)" << true;
    QTest::newRow("clear a key set") << "DELETE FROM talor.clausula_in WHERE chave = 4" << true;
    QTest::newRow("record inconsistencies through the host")
        << "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()" << true;
    QTest::newRow("clear the inconsistency list")
        << "DELETE FROM talor_fis.inconsistencia_contabilizacao" << true;
    // In LIKE the asterisks are ordinary characters and only % is a wildcard, so this matches
    // names that begin with the literal text *BDE*.
    QTest::newRow("consume the session parameters")
        << "DELETE FROM talor.talor_session WHERE name LIKE '*BDE*%'" << true;
}

// The plug-in's role reads the host's data and writes only what the plug-in writes.
void TestHostFunctions::pluginRolePrivileges()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    TestDatabase database;
    PgConnPtr conn = database.connect();
    HostWorld w(conn.get());
    w.receivable();
    // SET LOCAL lasts until the transaction ends, so the ROLLBACK below both returns to the
    // login's own role and undoes what an allowed statement changed.
    execOrThrow(conn.get(), "BEGIN; SET LOCAL ROLE talor_user");
    PGresult* r = PQexec(conn.get(), statement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    // The field is absent when the statement succeeded, which leaves this array empty. It is
    // copied here because PQclear frees the text.
    const QByteArray state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const QByteArray message = PQresultErrorMessage(r);
    PQclear(r);
    // Comes before the checks because a failing QVERIFY2 returns from the function at once. A
    // refused statement also leaves the transaction aborted, and ending it is what makes the
    // session usable again.
    execOrThrow(conn.get(), "ROLLBACK");
    // Two statuses mean success: a SELECT returns tuples, while INSERT and DELETE without
    // RETURNING just complete.
    if (allowed)
        QVERIFY2(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK, message.constData());
    else
        QVERIFY2(state == "42501", message.constData()); // insufficient privilege
}

void TestHostFunctions::rolePasswordIsSaltedAndSlow()
{
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr conn = database.connect();
    // bcrypt with a cost of 2^10 rounds, salt included in the stored text.
    QVERIFY(scalar(conn.get(), "SELECT senha_hash FROM talor.senha_papel").startsWith("$2a$10$"));
    // crypt() reads the salt and the cost from the stored hash, so hashing the right password with
    // it gives the same text again. The query above also requires the table to hold exactly one
    // row, or scalar() would return an error text.
    QCOMPARE(scalar(conn.get(), "SELECT count(*) FROM talor.senha_papel "
                                "WHERE pgcrypto.crypt('DEMOTALORUSER2026ROLEPASSWD01', senha_hash)"
                                "    = senha_hash"),
             QString("1"));
}

namespace {

// Outcome of one statement: the session's current_user once it ran, or its SQLSTATE.
QString outcomeOf(PGconn* conn, const char* sql, const QList<QByteArray>& values,
                  QList<QByteArray>* row = nullptr)
{
    // Holds pointers into the caller's byte arrays, which stay alive for the whole call.
    // constData() is never a null pointer, so an empty value is sent as empty text; SQL NULL
    // cannot be passed this way.
    std::vector<const char*> params;
    for (const QByteArray& v : values)
        params.push_back(v.constData());
    PGresult* r =
        PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    if (ok && row)
        for (int c = 0; c < PQnfields(r); ++c)
            *row << QByteArray(PQgetvalue(r, 0, c));
    PQclear(r);
    // Asked in a second statement, so it shows the role that the first one left in force. A
    // refusal returns the five-character SQLSTATE instead, and callers tell the two apart by that.
    return ok ? scalar(conn, "SELECT current_user") : state;
}

// What one session got when it asked for a challenge. The setting and the challenge stay empty if
// the server refused.
struct RoleChallenge
{
    QByteArray setting;
    QByteArray challenge;
    QString outcome;
};

// Does not fail the test on a refusal: the SQLSTATE is left in outcome for the caller to compare.
// Two columns arrive only when the call succeeded.
RoleChallenge askChallenge(PGconn* conn, const QByteArray& role = "TALOR_USER")
{
    QList<QByteArray> row;
    RoleChallenge c;
    c.outcome =
        outcomeOf(conn, "SELECT configuracao, desafio FROM talor.role_challenge($1)", {role}, &row);
    if (row.size() == 2) {
        c.setting = row[0];
        c.challenge = row[1];
    }
    return c;
}

// Works out the answer from the password and the given challenge, and sends it over conn. That
// session need not be the one the challenge was issued to, which is how the tests present another
// session's answer.
QString answer(PGconn* conn, const RoleChallenge& to, const QString& password)
{
    return outcomeOf(
        conn, "SELECT talor.set_role_by_challenge($1, $2)",
        {"TALOR_USER", finctb::db::roleChallengeAnswer(password, to.setting, to.challenge)});
}

} // namespace

void TestHostFunctions::roleIdentifiedForItsMembers_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("password"); // a null QVariant binds SQL NULL
    QTest::addColumn<QString>("outcome");   // the role taken, or the SQLSTATE of the refusal
    const QString demoPassword = QStringLiteral("DEMOTALORUSER2026ROLEPASSWD01");
    QTest::newRow("member, right password")
        << true << "TALOR_USER" << QVariant(demoPassword) << "talor_user";
    QTest::newRow("member, wrong password")
        << true << "TALOR_USER" << QVariant(QStringLiteral("WRONG")) << "28P01";
    QTest::newRow("member, no password") << true << "TALOR_USER" << QVariant() << "28P01";
    // The SQLSTATE tells the refusals apart: 28P01 for a wrong or missing password, 42501 when the
    // login may not take the role, even with the right password.
    QTest::newRow("not a member, right password")
        << false << "TALOR_USER" << QVariant(demoPassword) << "42501";
    // A role that does not exist is refused with the same code as one the login is not a member
    // of.
    QTest::newRow("no such role") << true << "NINGUEM" << QVariant(demoPassword) << "42501";
}

// An ordinary login (no superuser, no right on the hashes) takes the role with its password
// only when it is a member; a refusal leaves the session as it was.
void TestHostFunctions::roleIdentifiedForItsMembers()
{
    QFETCH(bool, member);
    QFETCH(QString, role);
    QFETCH(QVariant, password);
    QFETCH(QString, outcome);
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr admin = database.connect();
    // Roles belong to the cluster: the outsider is named after the test's database and goes
    // with it.
    const QString outsider = database.name() + QStringLiteral("_outsider");
    // The outsider needs USAGE on the schema. Without it the call would fail with 42501 at the
    // schema already, and the row would pass without set_role_identified having judged anything.
    execOrThrow(admin.get(), QStringLiteral("CREATE ROLE %1 LOGIN; "
                                            "GRANT USAGE ON SCHEMA talor TO %1")
                                 .arg(outsider));
    // Runs on each way out, including a failed check. It uses admin, which is declared earlier and
    // so outlives it. DROP OWNED comes first because a role that still holds a grant cannot be
    // dropped.
    auto dropOutsider = qScopeGuard([&] {
        execOrThrow(admin.get(), QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(outsider));
    });
    PgConnPtr conn;
    if (member) {
        conn = database.connectAsOrdinaryLogin();
    } else {
        conn.reset(PQconnectdb((database.conninfo() + " user=" + outsider).toUtf8().constData()));
        // PQconnectdb returns an object even when the connection fails, so the status has to be
        // checked before it is used.
        QCOMPARE(PQstatus(conn.get()), CONNECTION_OK);
    }
    // Named variables keep the bytes alive until PQexecParams has run; params holds bare pointers
    // into them.
    const QByteArray roleText = role.toUtf8(), passwordText = password.toString().toUtf8();
    // A null pointer in the array binds SQL NULL. outcomeOf() cannot do that, so the call is made
    // directly here.
    const char* params[] = {roleText.constData(),
                            password.isNull() ? nullptr : passwordText.constData()};
    PGresult* r = PQexecParams(conn.get(), "SELECT talor.set_role_identified($1, $2)", 2, nullptr,
                               params, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    const QString message = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    const QString login = QString::fromUtf8(PQuser(conn.get()));
    // Tells a SQLSTATE from a role name by its shape: "28P01" and "42501" have five characters and
    // start with a digit, "talor_user" does not.
    if (outcome.size() == 5 && outcome.front().isDigit()) {
        QVERIFY2(!ok, "the role was taken");
        QCOMPARE(state, outcome);
        // The server's message must not repeat the password. The null case is left out because a
        // string always contains the empty string, so the check would fail there.
        QVERIFY(password.isNull() || !message.contains(password.toString()));
        QCOMPARE(scalar(conn.get(), "SELECT current_user"), login);
        // Nor does the challenge's way admit a login the role is not for.
        if (outcome == "42501")
            QCOMPARE(askChallenge(conn.get(), roleText).outcome, outcome);
    } else {
        QVERIFY2(ok, qPrintable(message));
        // Taking the role changes current_user, while session_user remains the login that
        // connected.
        QCOMPARE(scalar(conn.get(), "SELECT current_user || ' ' || session_user"),
                 outcome + u' ' + login);
    }
    // Whatever the outcome, the hashes stay out of the login's reach.
    QVERIFY(scalar(conn.get(), "SELECT count(*) FROM talor.senha_papel").startsWith("error"));
}

// The first column selects which sessions ask for a challenge and whose challenge conn then
// answers. In "own twice" the first answer is accepted and the outcome is that of the second.
void TestHostFunctions::roleChallengeAnswersCountOnce_data()
{
    QTest::addColumn<QString>("answered"); // whose challenge the session answers
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("outcome"); // the role taken, or the SQLSTATE of the refusal
    QTest::newRow("its own, right password") << "own" << true << "talor_user";
    QTest::newRow("its own, wrong password") << "own" << false << "28P01";
    QTest::newRow("its own, a second time") << "own twice" << true << "28P01";
    // Here conn never asked for a challenge itself; in the next row it has one pending and still
    // may not use the other session's.
    QTest::newRow("another session's") << "other" << true << "28P01";
    QTest::newRow("another session's, while it has its own") << "other and own" << true << "28P01";
}

// An answer read from a statement log serves nothing: it meets only the challenge of the
// session that asked for it, and that once.
void TestHostFunctions::roleChallengeAnswersCountOnce()
{
    QFETCH(QString, answered);
    QFETCH(bool, rightPassword);
    QFETCH(QString, outcome);
    TestDatabase database(TestDatabase::Demo);
    const QString password =
        rightPassword ? QStringLiteral("DEMOTALORUSER2026ROLEPASSWD01") : QStringLiteral("WRONG");
    PgConnPtr conn = database.connectAsOrdinaryLogin();
    // The same kind of login as conn, so the two differ by session and not by their rights.
    PgConnPtr other = database.connectAsOrdinaryLogin();
    const QString login = QString::fromUtf8(PQuser(conn.get()));
    RoleChallenge own;
    if (answered != "other") {
        own = askChallenge(conn.get());
        QCOMPARE(own.outcome, login);
        // The setting starts with the same bcrypt prefix as the stored hash, and the challenge is
        // 64 characters long.
        QVERIFY(own.setting.startsWith("$2a$10$") && own.challenge.size() == 64);
    }
    RoleChallenge asked = own;
    if (answered.startsWith("other")) {
        asked = askChallenge(other.get());
        QCOMPARE(asked.outcome, login);
        // Two sessions must not get the same challenge. For "other" alone, own is still empty and
        // this only shows that a challenge came.
        QVERIFY(asked.challenge != own.challenge);
    }
    if (answered == "own twice") {
        QCOMPARE(answer(conn.get(), own, password), QString("talor_user"));
        // Goes back to the login's own role. Otherwise talor_user would still be in force after
        // the second answer is refused, and the last comparison would fail.
        execOrThrow(conn.get(), "RESET ROLE");
    }
    // It is always conn that answers, whichever session asked for the challenge.
    QCOMPARE(answer(conn.get(), asked, password), outcome);
    if (outcome.front().isDigit())
        QCOMPARE(scalar(conn.get(), "SELECT current_user"), login);
}

void TestHostFunctions::loaderKeepsAccents_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("LATIN1") << "LATIN1";
    QTest::newRow("WIN1252") << "WIN1252";
}

// db/host/load into a database of any encoding stores the demo's names as written.
void TestHostFunctions::loaderKeepsAccents()
{
    QFETCH(QString, encoding);
    // The process id keeps test runs on one server apart. The encoding is lowered because
    // PostgreSQL folds an unquoted name in CREATE DATABASE to lower case, while dbname in a
    // connection string is taken as written: LATIN1 gives t_load_latin1_ and the id.
    const QString name = QStringLiteral("t_load_%1_%2")
                             .arg(encoding.toLower())
                             .arg(QCoreApplication::applicationPid());
    PgConnPtr admin(PQconnectdb((TestDatabase::serverConninfo() + " dbname=postgres").toUtf8()));
    // Only template0 may be copied with an encoding different from its own, and the C locale goes
    // with each of the three encodings.
    execOrThrow(admin.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING '%2' "
                                            "LC_COLLATE 'C' LC_CTYPE 'C'")
                                 .arg(name, encoding));
    // FORCE ends sessions that are still connected, such as one left by a loader that ran out of
    // time; they would otherwise block the drop.
    auto drop = qScopeGuard([&] {
        execOrThrow(admin.get(), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    });
    const QString conninfo = TestDatabase::serverConninfo() + " dbname=" + name;
    QProcess load;
    // Puts the loader's error output into the same stream, so the failure message below shows it
    // too.
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(qEnvironmentVariable("FINCTB_SOURCE_DIR") + "/db/host/load", {conninfo, "--demo"});
    // Waits up to 180000 ms, three minutes. It is also false when the program could not be
    // started.
    QVERIFY(load.waitForFinished(180000));
    QVERIFY2(load.exitCode() == 0, load.readAll().constData());

    PgConnPtr conn(PQconnectdb(conninfo.toUtf8()));
    // Makes the server convert from the database's encoding to UTF-8, so one expected string
    // serves the three rows. The ç is one byte in LATIN1 and two in UTF-8.
    QCOMPARE(PQsetClientEncoding(conn.get(), "UTF8"), 0);
    QCOMPARE(scalar(conn.get(), "SELECT nome FROM talor_ven.entidade WHERE id_entidade = 850"),
             QString::fromUtf8("Distribuidora Aliança Ltda"));
}

// Supplies a main() with a QCoreApplication and no GUI. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHostFunctions)
#include "test_host_functions.moc"
