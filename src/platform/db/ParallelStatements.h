#pragma once

#include "platform/db/CancellableRun.h"
#include "platform/db/ReplyWaiter.h"

#include <QElapsedTimer>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace finctb::db {

class Connection;
class Query;

// Opens queries on one or several connections at once. Each connection takes the next
// query in line as soon as it is idle, so the longest statements should be added first. A
// query runs on whichever connection takes it, not necessarily its own, so the connections
// must be alike for what the statements read (session settings, key sets, snapshot).
//
// The first failure stops the rest: the other statements are cancelled on the server, the
// run waits for every one of them to end, then throws that failure. cancel() stops them all.
class ParallelStatements : public CancellableRun
{
    Q_OBJECT

public:
    // A waiter that throws gives the run up: the statements still running are then
    // cancelled and not waited for. Without one the run waits in an event loop, so windows
    // keep painting.
    using Waiter = ReplyWaiter;

    explicit ParallelStatements(std::vector<Connection*> connections, Waiter waiter = {},
                                QObject* parent = nullptr);
    ~ParallelStatements() override;

    void add(Query& query);

    bool open() override;

    // When a statement of the last open() was sent and when its reply was all there, in
    // seconds since open() began; -1 for one never sent or not finished.
    struct Timing
    {
        double sent = -1;
        double done = -1;
    };
    // One per added query, in the order they were added.
    const std::vector<Timing>& timings() const { return timings_; }

    // Called with each query as soon as its rows are in, while the others may still run, so
    // that work on one statement's rows overlaps the statements still on the server. What it
    // throws fails the run as a failing statement does.
    std::function<void(Query& query)> whenDone;
    bool isRunning() const override { return running_; }

public slots:
    void cancel() override;

private:
    struct Lane;
    void startNext(Lane& lane);
    void consume(Lane& lane);
    void finish(Lane& lane);
    void fail(std::exception_ptr failure);
    void stopAll();
    bool anyBusy() const;
    std::vector<PGconn*> busyHandles() const;

    std::vector<Connection*> connections_;
    Waiter waiter_;
    std::vector<Query*> queries_;
    std::vector<Timing> timings_;
    QElapsedTimer clock_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool stopping_ = false;
    bool cancelled_ = false; // a statement ended because it was cancelled
    std::exception_ptr failure_;
};

} // namespace finctb::db
