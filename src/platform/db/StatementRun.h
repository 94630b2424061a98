#pragma once

#include "platform/db/CancellableRun.h"

namespace finctb::db {

class Connection;
class Query;

// Opens a query without blocking the event loop: the statement is sent, and a nested event
// loop waits on the connection's socket, so windows keep painting. cancel() asks the server
// to stop the statement (libpq's cancel request); the run then ends without a result and
// the connection is ready for the next statement.
class StatementRun : public CancellableRun
{
    Q_OBJECT

public:
    explicit StatementRun(Query& query, QObject* parent = nullptr);
    ~StatementRun() override;

    // Opens the query; false when cancel() stopped it. Server errors throw DbError as
    // Query::open() does.
    bool open() override;
    bool isRunning() const override { return running_; }

public slots:
    void cancel() override;

signals:
    void started();
    void finished();

private:
    bool run(Connection& connection);
    Query& query_;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace finctb::db
