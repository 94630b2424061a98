/*
 * Gives each test a PostgreSQL database of its own, copied from a prepared template and dropped
 * when the object goes. The server's address comes from a state file named by an environment
 * variable, and every connection string is built on that address. Administrative statements run
 * over short-lived connections to the postgres database, while tests connect to the copy, either
 * as the cluster's user or as an unprivileged login.
 */
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <atomic>
#include <libpq-fe.h>
#include <stdexcept>

namespace finctb::test {

namespace {

// One KEY=value line of the state file the run's cluster fixture wrote.
QString clusterStateValue(const QString& key)
{
    const QString path = qEnvironmentVariable("FINCTB_TEST_CLUSTER");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("FINCTB_TEST_CLUSTER does not name a running test cluster; "
                                 "run the tests through ctest");
    // The equals sign is part of the prefix, so a key does not match a longer one that begins the
    // same way. A key that is not in the file gives an empty string, not an exception.
    const QString prefix = key + u'=';
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

QString readClusterState()
{
    return QStringLiteral("host=%1 port=%2 user=%3")
        .arg(clusterStateValue(QStringLiteral("PGHOST")),
             clusterStateValue(QStringLiteral("PGPORT")),
             clusterStateValue(QStringLiteral("PGUSER")));
}

PgConnPtr connectTo(const QString& conninfo)
{
    // libpq returns a connection object for a failed attempt too; the error text is read from it,
    // and it still has to be finished.
    PgConnPtr conn(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the test cluster: ") +
                                 PQerrorMessage(conn.get()));
    return conn;
}

} // namespace

void PgConnCloser::operator()(PGconn* conn) const
{
    PQfinish(conn);
}

void execOrThrow(PGconn* conn, const QString& sql)
{
    PGresult* result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // Copied before PQclear, which frees the text along with the result.
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in: " + sql.left(200).toStdString());
}

QString TestDatabase::serverConninfo()
{
    // Read once per process. If reading throws, the static stays uninitialised and the next call
    // tries again.
    static const QString conninfo = readClusterState();
    return conninfo;
}

TestDatabase::TestDatabase(Template from)
{
    // Built once per run by tests/support/test-cluster.
    static const char* const templates[] = {"finctb_template", "finctb_demo", "finctb_generated"};
    // The process id keeps test programs running in parallel apart, the counter the databases
    // within one: t_4711_1, then t_4711_2.
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PgConnPtr admin = connectTo(serverConninfo() + QStringLiteral(" dbname=postgres"));
    // Copying the template's files is faster here than writing every page to the WAL (the
    // default), and the checkpoints it takes are cheap without fsync.
    execOrThrow(admin.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                 .arg(name_, QLatin1String(templates[from])));
    // Per-database settings do not travel with a template; the host's sessions read
    // day/month/year dates.
    execOrThrow(admin.get(),
                QStringLiteral("ALTER DATABASE %1 SET datestyle = 'ISO, DMY'").arg(name_));
}

TestDatabase::~TestDatabase()
{
    // An exception leaving a destructor would end the program, so a failed drop is only reported.
    try {
        PgConnPtr admin = connectTo(serverConninfo() + QStringLiteral(" dbname=postgres"));
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        execOrThrow(admin.get(),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        qWarning("dropping test database failed: %s", e.what());
    }
}

QString TestDatabase::conninfo() const
{
    return serverConninfo() + QStringLiteral(" dbname=") + name_;
}

PgConnPtr TestDatabase::connect() const
{
    return connectTo(conninfo());
}

QString TestDatabase::ordinaryLogin()
{
    static const QString login = clusterStateValue(QStringLiteral("ORDINARY_LOGIN"));
    if (login.isEmpty())
        throw std::runtime_error("the test cluster has no ordinary login");
    return login;
}

QString TestDatabase::serverLogPath()
{
    return clusterStateValue(QStringLiteral("LOG"));
}

QString TestDatabase::ordinaryConninfo() const
{
    // A later keyword overrides an earlier one in a conninfo string.
    return conninfo() + QStringLiteral(" user=") + ordinaryLogin();
}

// Superusers and roles with BYPASSRLS are not subject to row-level security, so a test of it would
// prove nothing with such a login. Anything but a single row saying "f" is refused.
PgConnPtr TestDatabase::connectAsOrdinaryLogin() const
{
    PgConnPtr conn = connectTo(ordinaryConninfo());
    PGresult* r = PQexec(conn.get(), "SELECT rolsuper OR rolbypassrls FROM pg_roles "
                                     "WHERE rolname = session_user");
    const bool ordinary = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                          QByteArray(PQgetvalue(r, 0, 0)) == "f";
    PQclear(r);
    if (!ordinary)
        throw std::runtime_error("the test cluster's ordinary login is privileged");
    return conn;
}

// Each call opens its own session, so a SET or a temporary table does not last until the next
// call.
void TestDatabase::execute(const QString& sql) const
{
    PgConnPtr conn = connect();
    execOrThrow(conn.get(), sql);
}

// The session is connected first and then lent by raw pointer; host keeps its ownership.
AdoptedSession::AdoptedSession(const TestDatabase& database) : host(database.connect())
{
    connection.adopt(host.get());
}

} // namespace finctb::test
