#pragma once

#include "balance/BalanceSearch.h"
#include "platform/db/CancellableRun.h"
#include "platform/db/ParallelStatements.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::balance {

// The part connections a run can use now: alive (one the server ended while idle is opened
// again, one that cannot be is left out) and in the host's client encoding, so a name that
// encoding cannot hold fails as it does in the single statement instead of reaching the
// host's rows changed.
std::vector<db::Connection*> usableParts(const std::vector<db::Connection*>& parts,
                                         db::Connection& host);

// Opens the comparison's rows for one search into a query on the host's connection, the
// result the windows, the layouts and the files read.
//
// With connections of the library's own (`parts`), the comparison runs in parts: every part
// connection gets the search's key sets, the first opens a read-only REPEATABLE READ
// transaction and exports its snapshot, the others import it, the parts run at the same time
// and the outer levels run once over their rows on the host's connection. A part connection
// the server ended while idle is opened again first, and one that cannot be is left out; the
// parts read text in the host's client encoding. Without such connections, or when the host's
// connection is inside a transaction (its own uncommitted rows must be seen, and only it sees
// them), the whole statement runs on the host's connection as one.
//
// cancel() stops every statement on the server; a failing part stops the others and its
// failure is the one thrown. Every part connection leaves the run outside a transaction; one
// that cannot (broken, or still busy when the waiter gave up) is closed.
class ComparisonRun : public db::CancellableRun
{
    Q_OBJECT

public:
    ComparisonRun(db::Query& result, BalanceSearch search, std::vector<db::Connection*> parts,
                  db::ParallelStatements::Waiter waiter = {}, QObject* parent = nullptr);
    ~ComparisonRun() override;

    // A statement of the same search run with the comparison on the same snapshot (bound
    // already, on the host's connection); it is opened once the comparison is. In parts it
    // runs as the registered statement `overParts` instead: the same over the parts' rows,
    // beside the outer levels, so it reads none of what the parts read.
    void addCompanion(db::Query& query, const QString& overParts);

    bool open() override;
    bool isRunning() const override { return current_ != nullptr; }
    // Whether the last open() ran in parts.
    bool ranInParts() const { return ranInParts_; }

    // Where the last open() in parts spent its time, in seconds since it began: when each
    // part (in the order of comparisonParts() for the connections it ran on) and then the
    // outer statement was sent, and when its reply was all there.
    struct Step
    {
        QString name;
        double sent = -1;
        double done = -1;
    };
    const std::vector<Step>& steps() const { return steps_; }

public slots:
    void cancel() override;

private:
    bool runWhole();
    bool runInParts(const std::vector<db::Connection*>& connections);
    bool runOn(db::ParallelStatements& statements);

    db::Query& result_;
    BalanceSearch search_;
    std::vector<db::Connection*> parts_;
    struct Companion
    {
        db::Query* query;
        QString overParts;
    };
    std::vector<Companion> companions_;
    db::ParallelStatements::Waiter waiter_;
    db::CancellableRun* current_ = nullptr;
    bool cancelRequested_ = false;
    bool ranInParts_ = false;
    QElapsedTimer clock_;
    std::vector<Step> steps_;
};

} // namespace finctb::balance
