/*
 * Gives the close tests their logins, their searches and their one-statement checks against
 * PostgreSQL. A login is made through the test database and then opens connections under its own
 * name; Session wraps such a connection for the database layer, and runSearch takes a search, such
 * as one from demoMonth, through comparison and causes on it. The scalar and failure helpers go
 * straight to libpq, so they can look at the server beside the code under test.
 */
#include "CloseFixture.h"

#include "balance/SearchSession.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QThread>
#include <libpq-fe.h>
#include <stdexcept>

namespace finctb::test {

// Roles belong to the whole cluster, so the process id keeps parallel test runs apart and `tag`
// keeps apart the roles of one run.
TestLogin::TestLogin(const TestDatabase& database, const QString& tag, const QList<int>& companies)
    : database_(database),
      name_(QStringLiteral("finctb_close_%1_%2").arg(tag).arg(QCoreApplication::applicationPid()))
{
    database_.execute(
        QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER IN ROLE talor_user").arg(name_));
    for (int company : companies)
        database_.execute(
            QStringLiteral("INSERT INTO talor.usuario_empresa (usuario, codigo_empresa)"
                           " VALUES ('%1', %2)")
                .arg(name_)
                .arg(company));
}

TestLogin::~TestLogin()
{
    try {
        // Its sessions first: a role with a session cannot go.
        database_.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                         " WHERE usename = '%1'")
                              .arg(name_));
        // Termination is a signal and the session may linger, so the drop is tried up to 50 times,
        // 20 ms apart: about a second.
        for (int attempt = 0; attempt < 50; ++attempt) {
            try {
                database_.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
                return;
            } catch (const std::runtime_error&) {
                QThread::msleep(20);
            }
        }
    } catch (const std::exception&) {
        // The cluster goes at the end of the run anyway.
    }
}

PgConnPtr TestLogin::connect() const
{
    PgConnPtr conn(PQconnectdb((database_.conninfo() + QStringLiteral(" user=") + name_).toUtf8()));
    // A failed connect still gives an object, and its message is copied into the exception before
    // unwinding closes it.
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
}

Session::Session(PgConnPtr conn)
    : host(std::move(conn)), connection(std::make_unique<db::Connection>(QStringLiteral("test")))
{
    // `host` is declared before `connection`, so the wrapper goes first, while the handle it
    // adopted is still open.
    connection->adopt(host.get());
}

balance::BalanceSearch demoMonth(const QDate& month)
{
    balance::BalanceSearch search;
    search.parameters.codigoEmpresa = 1;
    search.parameters.dataInicial = month;
    // For 2025-03-01 this gives 2025-04-01 and then 2025-03-31; `month` has to be a first day for
    // that.
    search.parameters.dataFinal = search.parameters.dataBase = month.addMonths(1).addDays(-1);
    search.parameters.adiantamento = true;
    search.parameters.favorecidoSemSaldo = true;
    search.branchIds = {0, 11, 12, 13, 15};
    return search;
}

Shown runSearch(db::Connection& connection, const balance::BalanceSearch& search)
{
    balance::SearchSession session(connection, search);
    db::Query rows(connection);
    std::optional<balance::ComparisonResult> result = session.compare(rows);
    if (!result)
        throw std::runtime_error("the search was cancelled");
    std::optional<balance::CauseTables> causes = session.explain(*result, true);
    if (!causes)
        throw std::runtime_error("the causes were cancelled");
    return {std::move(*result), std::move(*causes)};
}

QString scalar(PGconn* conn, const QString& sql)
{
    PGresult* r = PQexec(conn, sql.toUtf8());
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    // The text is copied out before PQclear frees it; an SQL NULL reads as an empty string.
    const QString value = ok ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    const QString error = QString::fromUtf8(PQerrorMessage(conn));
    PQclear(r);
    if (!ok)
        throw std::runtime_error((sql + QStringLiteral(": ") + error).toStdString());
    return value;
}

QString failure(PGconn* conn, const QString& sql)
{
    PGresult* r = PQexec(conn, sql.toUtf8());
    const ExecStatusType status = PQresultStatus(r);
    QString state = QStringLiteral("ok");
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    return state;
}

int backendPid(PGconn* conn)
{
    return PQbackendPID(conn);
}

} // namespace finctb::test
