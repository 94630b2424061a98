#pragma once

#include "balance/CauseTables.h"
#include "balance/ComparisonResult.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace finctb::test {

// A LOGIN role of the test's own, a member of the plug-in's role that may see `companies`
// in `database`; dropped again when the object goes.
class TestLogin
{
public:
    TestLogin(const TestDatabase& database, const QString& tag, const QList<int>& companies);
    ~TestLogin();
    TestLogin(const TestLogin&) = delete;
    TestLogin& operator=(const TestLogin&) = delete;

    const QString& name() const { return name_; }
    PgConnPtr connect() const;

private:
    const TestDatabase& database_;
    QString name_;
};

// A database-layer connection over a connection of the test's own.
struct Session
{
    explicit Session(PgConnPtr conn);
    PgConnPtr host;
    std::unique_ptr<db::Connection> connection;
};

// A result as the windows show it: the comparison and its dated causes.
struct Shown
{
    balance::ComparisonResult result;
    balance::CauseTables causes;
};

// The demo's company 1, every branch, for the month starting at `month`.
balance::BalanceSearch demoMonth(const QDate& month);
// The search run and explained on `connection`.
Shown runSearch(db::Connection& connection, const balance::BalanceSearch& search);

// The single value of a query; throws with the server's message.
QString scalar(PGconn* conn, const QString& sql);
// The SQLSTATE a statement fails with, or "ok".
QString failure(PGconn* conn, const QString& sql);
// The server process of a connection.
int backendPid(PGconn* conn);

} // namespace finctb::test
