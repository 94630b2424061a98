#pragma once

#include "HostWorld.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QVariant>

namespace finctb::test {

// A session for one host world: a transaction on a database and session that the whole test
// program shares, rolled back when the object goes, so that every world starts from the
// empty host schema. The shared session keeps its catalog and plan caches from one world to
// the next: on a fresh database and session, planning the comparison takes several times
// as long, and that was most of each world's time. One at a time.
class WorldSession
{
public:
    WorldSession();
    ~WorldSession();
    WorldSession(const WorldSession&) = delete;
    WorldSession& operator=(const WorldSession&) = delete;

    PGconn* get() const { return conn_; }

private:
    PGconn* conn_;
};

// One result row, column name (upper case) -> value.
using ResultRow = QVariantMap;

struct BalanceResult
{
    QList<ResultRow> rows;
    // The first row of the counterpart, or an empty map.
    ResultRow of(qint64 code) const;
    int countOf(qint64 code) const;
};

// Writes the key sets and runs the balance statement on the world's own session.
BalanceResult runBalance(PGconn* conn, const balance::BalanceParameters& parameters,
                         const KeySets& keys = {});

// Writes the key sets and runs the divergence detail statement; its rows in the order the
// server returns them.
QList<ResultRow> runDetail(PGconn* conn, const balance::BalanceParameters& parameters,
                           const KeySets& keys = {});

} // namespace finctb::test
