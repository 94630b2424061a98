#include "balance/ComparisonRun.h"

#include "balance/BalanceStatement.h"
#include "balance/ComparisonParts.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SharedSnapshot.h"

#include <QScopeGuard>
#include <libpq-fe.h>

namespace finctb::balance {

namespace {

// The part connections the run can use now: alive (one the server ended while idle is opened
// again, one that cannot be is left out) and in the host's client encoding, so a name that
// encoding cannot hold fails as it does in the single statement instead of reaching the
// host's rows changed.
std::vector<db::Connection*> usableParts(const std::vector<db::Connection*>& parts,
                                         db::Connection& host)
{
    const int encoding = PQclientEncoding(host.idleHandle());
    std::vector<db::Connection*> usable;
    for (db::Connection* part : db::liveConnections(parts)) {
        try {
            part->setClientEncoding(encoding);
            usable.push_back(part);
        } catch (const Error&) {
            part->close(); // opened afresh next time
        }
    }
    return usable;
}

// A statement's timing, taken `since` seconds into the run.
ComparisonRun::Step step(const QString& name, const db::ParallelStatements::Timing& timing,
                         double since)
{
    return {name, timing.sent < 0 ? -1 : since + timing.sent,
            timing.done < 0 ? -1 : since + timing.done};
}

} // namespace

ComparisonRun::ComparisonRun(db::Query& result, BalanceSearch search,
                             std::vector<db::Connection*> parts,
                             db::ParallelStatements::Waiter waiter, QObject* parent)
    : CancellableRun(parent), result_(result), search_(std::move(search)), parts_(std::move(parts)),
      waiter_(std::move(waiter))
{
}

ComparisonRun::~ComparisonRun() = default;

bool ComparisonRun::open()
{
    if (current_)
        throw db::DbError(QStringLiteral("A consulta já está em execução."));
    cancelRequested_ = false;
    clock_.start();
    steps_.clear();
    db::Connection& host = *result_.connection();
    // The host's connection keeps the search's key sets whichever way the rows come: what
    // is derived from the result afterwards (detail, causes) reads them there.
    writeKeySets(host, search_);
    std::vector<db::Connection*> parts;
    if (!parts_.empty() && PQtransactionStatus(host.idleHandle()) == PQTRANS_IDLE)
        parts = usableParts(parts_, host);
    ranInParts_ = !parts.empty();
    return ranInParts_ ? runInParts(parts) : runWhole();
}

bool ComparisonRun::runWhole()
{
    result_.close();
    result_.setSql(balanceStatement());
    bindBalanceParameters(result_, search_.parameters);
    db::ParallelStatements whole({result_.connection()}, waiter_);
    whole.add(result_);
    return runOn(whole);
}

bool ComparisonRun::runInParts(const std::vector<db::Connection*>& connections)
{
    result_.close();
    // The parts' rows, one text per column, would stay with the result as long as a window
    // shows it (tens of MB at 50,000 counterparts); only the search's parameters stay bound.
    auto unbind = qScopeGuard([this] {
        result_.clearBindings();
        bindBalanceParameters(result_, search_.parameters);
    });
    result_.setSql(registeredStatement(QStringLiteral("outer")));
    bindBalanceParameters(result_, search_.parameters);
    const std::vector<ComparisonPart>& parts = comparisonParts(int(connections.size()));
    PartRows rows(parts, *connections.front(), search_.parameters);
    {
        for (db::Connection* connection : connections)
            writeKeySets(*connection, search_);
        const db::SharedSnapshot snapshot(connections);
        // Each connection that is free takes the next part, longest first or as they share
        // out best.
        db::ParallelStatements statements(connections, waiter_);
        statements.whenDone = [&](db::Query& query) { rows.done(query, result_); };
        const std::vector<std::size_t> order =
            handOutOrder(parts, search_.parameters, int(connections.size()));
        for (const std::size_t p : order)
            statements.add(rows.query(p));
        const double since = clock_.nsecsElapsed() / 1e9;
        const bool done = runOn(statements);
        // The timings in the order of the parts, not of their sending.
        steps_.resize(parts.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            steps_[order[i]] = step(parts[order[i]].name, statements.timings()[i], since);
        if (!done)
            return false;
    }
    db::ParallelStatements outer({result_.connection()}, waiter_);
    outer.add(result_);
    const double since = clock_.nsecsElapsed() / 1e9;
    const bool done = runOn(outer);
    steps_.push_back(step(QStringLiteral("outer levels"), outer.timings().front(), since));
    return done;
}

bool ComparisonRun::runOn(db::ParallelStatements& statements)
{
    if (cancelRequested_)
        return false;
    current_ = &statements;
    auto done = qScopeGuard([this] { current_ = nullptr; });
    return statements.open();
}

void ComparisonRun::cancel()
{
    cancelRequested_ = true;
    if (current_)
        current_->cancel();
}

} // namespace finctb::balance
