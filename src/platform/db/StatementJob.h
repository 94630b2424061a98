#pragma once

#include "platform/db/CancellableRun.h"
#include "platform/db/ParallelStatements.h"

#include <functional>

namespace finctb::db {

class Query;

// Several statements in a row as one run that the user may stop: the body opens each of
// its queries through open(query), which waits as ParallelStatements does (an event loop,
// or the waiter); cancel() stops the statement running on the server and the rest of the
// body is skipped. The body's other work (key sets, reading results) runs between them.
class StatementJob : public CancellableRun
{
    Q_OBJECT

public:
    using Body = std::function<void(StatementJob& job)>;

    explicit StatementJob(Body body, ParallelStatements::Waiter waiter = {},
                          QObject* parent = nullptr);
    ~StatementJob() override;

    // Runs the body to its end; false when cancel() stopped it.
    bool open() override;
    bool isRunning() const override { return running_; }
    // For the body: opens `query` on its connection, cancellably.
    void open(Query& query);

public slots:
    void cancel() override;

private:
    struct Stopped
    {
    };
    Body body_;
    ParallelStatements::Waiter waiter_;
    ParallelStatements* current_ = nullptr;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace finctb::db
