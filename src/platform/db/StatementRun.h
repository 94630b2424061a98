#pragma once

#include <QObject>

struct pg_conn;
struct pg_result;

namespace finctb::db {

class Query;

// Opens a query without blocking the event loop: the statement is sent, and a nested event
// loop waits on the connection's socket, so windows keep painting. cancel() asks the server
// to stop the statement (libpq's cancel request); the run then ends without a result and
// the connection is ready for the next statement.
class StatementRun : public QObject
{
    Q_OBJECT

public:
    explicit StatementRun(Query& query, QObject* parent = nullptr);
    ~StatementRun() override;

    // Opens the query; false when cancel() stopped it. Server errors throw DbError as
    // Query::open() does.
    bool open();
    bool isRunning() const { return running_; }

public slots:
    void cancel();

signals:
    void started();
    void finished();

private:
    bool open(bool retriedPrepare);
    // The last result of the command sent on `conn` (owned by the caller; null when none),
    // waiting in a nested event loop. Throws DbError when the connection breaks.
    pg_result* awaitResult(pg_conn* conn);

    Query& query_;
    bool running_ = false;
    bool cancelRequested_ = false;
};

} // namespace finctb::db
