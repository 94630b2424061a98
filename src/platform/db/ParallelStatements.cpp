/*
 * Runs a list of queries over several libpq connections from one thread, using the asynchronous
 * calls. open() makes a lane per connection, gives each lane a query, then alternates between
 * waiting on the busy handles and letting consume() read what arrived. A complete reply goes
 * through finish(), which hands the rows to the query and pulls the next one through startNext().
 * Failures and cancel() meet in stopAll(), which sets stopping_ so that nothing new starts. The
 * lanes exist only while open() runs, and the queries and connections are borrowed, so both must
 * outlive the run.
 */
#include "platform/db/ParallelStatements.h"

#include "platform/db/ClientEncoding.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QScopeGuard>
#include <libpq-fe.h>

namespace finctb::db {

namespace {

constexpr char kQueryCanceled[] = "57014";

struct ResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// The request travels over a connection of its own, so it can be sent while conn waits for a
// reply. It only asks: the statement's result, cancelled or complete, still arrives on conn and
// must be read there.
void sendCancel(PGconn* conn)
{
    if (PGcancel* handle = PQgetCancel(conn)) {
        char error[256];
        PQcancel(handle, error, sizeof error);
        PQfreeCancel(handle);
    }
}

} // namespace

struct ParallelStatements::Lane
{
    Connection* connection = nullptr;
    PGconn* conn = nullptr;
    std::shared_ptr<const ClientEncoding> encoding;
    Query* query = nullptr; // the statement running on the lane; null when idle
    std::size_t index = 0;  // its place among the queries added
    ResultPtr last;
    bool broken = false;
    bool cancelSent = false;
};

ParallelStatements::ParallelStatements(std::vector<Connection*> connections, Waiter waiter,
                                       QObject* parent)
    : CancellableRun(parent), connections_(std::move(connections)),
      waiter_(waiter ? std::move(waiter) : ReplyWaiter(waitInEventLoop))
{
}

ParallelStatements::~ParallelStatements() = default;

void ParallelStatements::add(Query& query)
{
    queries_.push_back(&query);
}

bool ParallelStatements::open()
{
    // The waiter may run an event loop and whenDone runs foreign code, so open() can be entered
    // again during a run; that would replace the lanes in use.
    if (running_)
        throw DbError(QStringLiteral("A consulta já está em execução."));
    if (connections_.empty())
        throw DbError(QStringLiteral("A consulta não tem banco de dados."));
    // Every connection is checked before anything is sent: a busy one sends nothing.
    lanes_.clear();
    for (Connection* connection : connections_) {
        auto lane = std::make_unique<Lane>();
        lane->connection = connection;
        lane->conn = connection->idleHandle();
        lane->encoding = connection->encoding();
        lanes_.push_back(std::move(lane));
    }
    for (Query* query : queries_)
        query->close();
    next_ = 0;
    timings_.assign(queries_.size(), Timing{});
    clock_.start();
    cancelRequested_ = stopping_ = cancelled_ = false;
    failure_ = nullptr;
    running_ = true;
    // From here every way out, by return or by exception, ends the run and frees the lanes
    // together with any result they still hold.
    auto stop = qScopeGuard([this] {
        running_ = false;
        lanes_.clear();
    });

    for (const auto& lane : lanes_)
        startNext(*lane);
    while (anyBusy()) {
        try {
            waiter_(busyHandles());
        } catch (...) {
            stopAll();
            throw;
        }
        for (const auto& lane : lanes_)
            if (lane->query)
                consume(*lane);
    }
    if (failure_)
        std::rethrow_exception(failure_);
    return !(cancelRequested_ && cancelled_);
}

// Takes the next query in line: with two lanes and three queries, the lanes start with 0 and 1,
// and whichever is idle first takes 2. The statement is bound anew for each lane because its bytes
// depend on that connection's encoding.
void ParallelStatements::startNext(Lane& lane)
{
    if (stopping_ || next_ >= queries_.size())
        return;
    const std::size_t index = next_++;
    Query* query = queries_[index];
    const Query::BoundStatement b = query->bound(*lane.encoding);
    timings_[index].sent = clock_.nsecsElapsed() / 1e9;
    // libpq copies the text and values into its own buffer, so b may go when this returns. On
    // failure lane.query stays null, and the lane counts as idle.
    if (!PQsendQueryParams(lane.conn, b.text.constData(), int(b.values.size()), b.types.data(),
                           b.values.data(), nullptr, nullptr, 0)) {
        fail(std::make_exception_ptr(
            DbError(lane.encoding->decode(PQerrorMessage(lane.conn)).trimmed(),
                    PQstatus(lane.conn) == CONNECTION_BAD ? QString::fromLatin1(kConnectionFailure)
                                                          : QString(),
                    query->statementName())));
        return;
    }
    lane.query = query;
    lane.index = index;
    lane.last.reset();
    lane.broken = lane.cancelSent = false;
}

void ParallelStatements::consume(Lane& lane)
{
    if (!lane.query)
        return;
    if (!PQconsumeInput(lane.conn)) {
        lane.broken = true;
        finish(lane);
        return;
    }
    // PQgetResult would block while PQisBusy is true, so it is called only in between. A null
    // result marks the end of the statement, and only then can the connection take another one; of
    // several results the last is kept.
    while (!PQisBusy(lane.conn)) {
        PGresult* result = PQgetResult(lane.conn);
        if (!result) {
            finish(lane);
            return;
        }
        lane.last.reset(result);
    }
}

void ParallelStatements::finish(Lane& lane)
{
    // The lane becomes idle first, so that a stopAll() reached from here sends no cancel for a
    // statement that has already ended.
    Query* query = std::exchange(lane.query, nullptr);
    timings_[lane.index].done = clock_.nsecsElapsed() / 1e9;
    if (lane.broken) {
        // Collect what libpq still holds so the connection is not left busy.
        while (PGresult* r = PQgetResult(lane.conn))
            lane.last.reset(r);
        const QString message =
            withoutStatementExcerpt(lane.encoding->decode(PQerrorMessage(lane.conn)));
        fail(std::make_exception_ptr(DbError(message.isEmpty() ? connectionLostMessage() : message,
                                             QString::fromLatin1(kConnectionFailure),
                                             query->statementName())));
    } else {
        bool adopted = false;
        try {
            // release() gives the result away: checked() frees it when it reports an error,
            // otherwise the query becomes its owner.
            query->adoptResult(Query::checked(lane.conn, lane.last.release(), *lane.encoding),
                               lane.encoding);
            adopted = true;
        } catch (DbError& e) {
            // This state is the expected answer to our own cancel only once stopping_ is set.
            // Before that, as with a server time limit, it is a failure like the others.
            if (stopping_ && e.sqlState() == QLatin1String(kQueryCanceled)) {
                cancelled_ = true;
            } else {
                if (e.statement().isEmpty())
                    e.setStatement(query->statementName());
                fail(std::current_exception());
            }
        }
        if (adopted && whenDone && !stopping_) {
            // The next statement first, so the lane works while the rows are handled.
            startNext(lane);
            try {
                whenDone(*query);
            } catch (...) {
                fail(std::current_exception());
            }
            return;
        }
    }
    startNext(lane);
}

void ParallelStatements::fail(std::exception_ptr failure)
{
    // The first failure wins; errors that follow while the other lanes wind down are dropped.
    if (!failure_)
        failure_ = std::move(failure);
    stopAll();
}

// Returns without waiting: the loop in open() goes on until the cancelled statements have ended.
void ParallelStatements::cancel()
{
    if (!running_ || cancelRequested_)
        return;
    cancelRequested_ = true;
    stopAll();
}

void ParallelStatements::stopAll()
{
    stopping_ = true;
    for (const auto& lane : lanes_)
        if (lane->query && !lane->cancelSent) {
            // stopAll() can run several times in one run; the mark keeps it to one request per
            // statement.
            lane->cancelSent = true;
            sendCancel(lane->conn);
        }
}

bool ParallelStatements::anyBusy() const
{
    for (const auto& lane : lanes_)
        if (lane->query)
            return true;
    return false;
}

std::vector<PGconn*> ParallelStatements::busyHandles() const
{
    std::vector<PGconn*> busy;
    for (const auto& lane : lanes_)
        if (lane->query)
            busy.push_back(lane->conn);
    return busy;
}

} // namespace finctb::db
