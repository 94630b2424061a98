/*
 * Opens a Query while the application's events keep flowing. open() refuses a second run, run()
 * sends the statement and waits in a nested event loop where a socket notifier feeds libpq, and
 * the finished result goes to the query through adoptResult(). cancel() arrives from an event
 * handled in that loop; it just sends a request, and run() still waits for the server's reply.
 */
#include "platform/db/StatementRun.h"

#include "platform/db/ClientEncoding.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <libpq-fe.h>
#include <memory>

namespace finctb::db {

namespace {

constexpr char kQueryCanceled[] = "57014";

struct ResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

bool isCancellation(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && qstrcmp(state, kQueryCanceled) == 0;
}

} // namespace

StatementRun::StatementRun(Query& query, QObject* parent) : CancellableRun(parent), query_(query)
{
}

StatementRun::~StatementRun() = default;

bool StatementRun::open()
{
    if (running_)
        throw DbError(QStringLiteral("A consulta já está em execução."));
    query_.close();
    Connection* connection = query_.connection();
    if (!connection)
        throw DbError(QStringLiteral("A consulta não tem banco de dados."));
    try {
        return run(*connection);
    } catch (DbError& e) {
        if (e.statement().isEmpty())
            e.setStatement(query_.statementName());
        throw;
    }
}

bool StatementRun::run(Connection& target)
{
    Connection* connection = &target;
    PGconn* conn = connection->idleHandle();
    const std::shared_ptr<const ClientEncoding> encoding = connection->encoding();
    const Query::BoundStatement b = query_.bound(*encoding);
    // A failed send throws before running_ is set, so finished() is not emitted without started().
    if (!PQsendQueryParams(conn, b.text.constData(), int(b.values.size()), b.types.data(),
                           b.values.data(), nullptr, nullptr, 0))
        throw DbError(encoding->decode(PQerrorMessage(conn)).trimmed(),
                      PQstatus(conn) == CONNECTION_BAD ? QString::fromLatin1(kConnectionFailure)
                                                       : QString());

    running_ = true;
    cancelRequested_ = false;
    // Runs on return and on throw alike, so the flag is cleared and finished() follows in each
    // case.
    auto stop = qScopeGuard([this] {
        running_ = false;
        emit finished();
    });
    emit started();

    // Wait for the whole reply while events flow; the last result of the statement is the
    // one that counts (a single statement gives one, then null).
    QEventLoop loop;
    QSocketNotifier readable(PQsocket(conn), QSocketNotifier::Read);
    ResultPtr last;
    bool failed = false;
    bool done = false;
    auto drain = [&] {
        if (!PQconsumeInput(conn)) {
            failed = done = true;
            loop.quit();
            return;
        }
        // PQgetResult() would block while the reply is incomplete, so it is called just when libpq
        // is not busy. A null result marks the end of the statement.
        while (!PQisBusy(conn)) {
            PGresult* r = PQgetResult(conn);
            if (!r) {
                done = true;
                loop.quit();
                return;
            }
            last.reset(r);
        }
    };
    connect(&readable, &QSocketNotifier::activated, &loop, drain);
    // Data may already be buffered, and then the notifier need not fire. If this call finishes the
    // reply, the loop must not start: its quit() has already passed and would not stop it.
    drain();
    if (!done)
        loop.exec();
    readable.setEnabled(false);

    if (failed) {
        // The connection broke: collect what libpq still holds so it is not left busy.
        while (PGresult* r = PQgetResult(conn))
            last.reset(r);
        const QString message = encoding->decode(PQerrorMessage(conn)).trimmed();
        throw DbError(message.isEmpty() ? connectionLostMessage() : message,
                      QString::fromLatin1(kConnectionFailure));
    }
    // Both tests are needed. A cancel that comes too late leaves a good result, which is kept, and
    // a statement timeout on the server has the same SQLSTATE but is an error when nobody asked to
    // cancel.
    if (cancelRequested_ && isCancellation(last.get()))
        return false;
    // release() hands the result to checked(), which frees it on failure; on success the query
    // takes it over.
    query_.adoptResult(Query::checked(conn, last.release(), *encoding), encoding);
    return true;
}

void StatementRun::cancel()
{
    if (!running_ || cancelRequested_)
        return;
    cancelRequested_ = true;
    PGconn* conn = query_.connection()->handle();
    // PQcancel() uses a connection of its own, so the one waiting for the reply is not disturbed.
    // If the request fails, the statement simply runs to its end.
    if (PGcancel* handle = PQgetCancel(conn)) {
        char error[256];
        PQcancel(handle, error, sizeof error);
        PQfreeCancel(handle);
    }
}

} // namespace finctb::db
