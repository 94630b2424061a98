#include "WorldSession.h"
#include "ReferenceStatements.h"

#include "balance/BalanceStatement.h"
#include "balance/DetailStatement.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QTest>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace finctb::test {

namespace {

// Created on first use, dropped when the program ends (the session before its database).
struct SharedSession
{
    TestDatabase database;
    PgConnPtr conn = database.connect();
};

PGconn* sharedSession()
{
    static SharedSession shared;
    return shared.conn.get();
}

} // namespace

WorldSession::WorldSession() : conn_(sharedSession())
{
    // As on a fresh session, nothing is prepared yet: preparing a name again would fail
    // and abort the transaction.
    execOrThrow(conn_, QStringLiteral("DEALLOCATE ALL"));
    execOrThrow(conn_, QStringLiteral("BEGIN"));
}

WorldSession::~WorldSession()
{
    PGresult* result = PQexec(conn_, "ROLLBACK");
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        qWarning("rolling a host world back failed: %s", PQresultErrorMessage(result));
    PQclear(result);
}

ResultRow BalanceResult::of(qint64 code) const
{
    for (const ResultRow& row : rows)
        if (row.value("CODIGO").toLongLong() == code)
            return row;
    return {};
}

int BalanceResult::countOf(qint64 code) const
{
    int n = 0;
    for (const ResultRow& row : rows)
        n += row.value("CODIGO").toLongLong() == code ? 1 : 0;
    return n;
}

namespace {

QList<ResultRow> runStatement(PGconn* conn, const QStringList& statement,
                              const QStringList& reference, Order order,
                              const balance::BalanceParameters& parameters, const KeySets& keys)
{
    // A new Connection prepares its statements anew; a name the session already holds
    // would fail and, inside a world session, abort its transaction.
    execOrThrow(conn, QStringLiteral("DEALLOCATE ALL"));
    db::Connection connection(QStringLiteral("scenario"));
    connection.adopt(conn);
    writeKeySets(connection, keys);

    db::Query query(connection);
    query.setSql(statement);
    balance::bindBalanceParameters(query, parameters);
    query.open();
    QList<ResultRow> rows;
    for (; !query.eof(); query.next()) {
        ResultRow row;
        for (int c = 0; c < query.fieldCount(); ++c)
            row.insert(query.fieldAt(c).name(), query.fieldAt(c).value());
        rows << row;
    }
    query.close();
    // Every world of every scenario also checks the statement against its former text.
    const Comparison comparison =
        compareWithReference(connection, statement, reference, parameters, order);
    if (!comparison.difference.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("differs from the reference statement: ") +
                                comparison.difference),
                     __FILE__, __LINE__);
    connection.releaseHandle();
    return rows;
}

} // namespace

BalanceResult runBalance(PGconn* conn, const balance::BalanceParameters& parameters,
                         const KeySets& keys)
{
    return {runStatement(conn, balance::balanceStatement(), referenceBalanceStatement(),
                         Order::Same, parameters, keys)};
}

QList<ResultRow> runDetail(PGconn* conn, const balance::BalanceParameters& parameters,
                           const KeySets& keys)
{
    return runStatement(conn, balance::detailStatement(), referenceDetailStatement(),
                        Order::Unordered, parameters, keys);
}

} // namespace finctb::test
