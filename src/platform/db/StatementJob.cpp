/*
 * Runs a caller's body of queries as one run that can be stopped halfway. The outer open() calls
 * the body, the body hands its queries to open(Query&), and a stop travels back through the body
 * as the private Stopped exception. cancel() reaches the statement in progress through current_,
 * which is set only while that statement is on the stack.
 */
#include "platform/db/StatementJob.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QScopeGuard>

namespace finctb::db {

StatementJob::StatementJob(Body body, ParallelStatements::Waiter waiter, QObject* parent)
    : CancellableRun(parent), body_(std::move(body)), waiter_(std::move(waiter))
{
}

StatementJob::~StatementJob() = default;

bool StatementJob::open()
{
    if (running_)
        throw DbError(QStringLiteral("A consulta já está em execução."));
    running_ = true;
    cancelRequested_ = false;
    auto done = qScopeGuard([this] { running_ = false; });
    try {
        body_(*this);
    } catch (const Stopped&) {
        return false;
    }
    // A cancel that comes after the body's last statement throws nothing, so the flag decides
    // here.
    return !cancelRequested_;
}

void StatementJob::open(Query& query)
{
    if (cancelRequested_)
        throw Stopped{};
    if (!query.connection())
        throw DbError(QStringLiteral("A consulta não tem banco de dados."));
    ParallelStatements statement({query.connection()}, waiter_);
    statement.add(query);
    current_ = &statement;
    auto clear = qScopeGuard([this] { current_ = nullptr; });
    if (!statement.open() || cancelRequested_)
        throw Stopped{};
}

void StatementJob::cancel()
{
    if (!running_)
        return;
    cancelRequested_ = true;
    if (current_)
        current_->cancel();
}

} // namespace finctb::db
