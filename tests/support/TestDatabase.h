#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace finctb::test {

struct PgConnCloser
{
    void operator()(PGconn* conn) const;
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnCloser>;

// A fresh database for one test, copied from a template the run's cluster fixture built,
// and dropped again when the object goes.
class TestDatabase
{
public:
    enum Template
    {
        HostSchema, // the host stand-in's schema and functions, no rows
        Demo,       // the same with the demo data
        Generated   // the same with the benchmark generator's data at scale 1
    };

    explicit TestDatabase(Template from = HostSchema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    // "host=... port=... user=... dbname=..."
    QString conninfo() const;
    // The same for the cluster's ordinary login.
    QString ordinaryConninfo() const;
    // The cluster's connection keywords without a database name.
    static QString serverConninfo();

    // A new connection of the test's own; fails the test run when it cannot connect.
    PgConnPtr connect() const;
    // The same as the cluster's ordinary login (no superuser, a member of the plug-in's
    // role), as the host's users connect; throws when the login is missing or privileged.
    PgConnPtr connectAsOrdinaryLogin() const;
    static QString ordinaryLogin();
    // The cluster's server log file, which every test's database writes to.
    static QString serverLogPath();
    // Runs SQL on a short-lived connection; throws std::runtime_error on failure.
    void execute(const QString& sql) const;

private:
    QString name_;
};

// A connection of the test's own, adopted by a database-layer connection the way the data
// module adopts the host's.
struct AdoptedSession
{
    explicit AdoptedSession(const TestDatabase& database);
    PgConnPtr host;
    db::Connection connection;
};

// Runs one statement on conn and throws std::runtime_error with the server's message.
void execOrThrow(PGconn* conn, const QString& sql);

} // namespace finctb::test
