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
#include <algorithm>
#include <libpq-fe.h>
#include <optional>

namespace finctb::balance {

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

namespace {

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

void ComparisonRun::addCompanion(db::Query& query, const QString& overParts)
{
    companions_.push_back({&query, overParts});
}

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
    db::Connection& host = *result_.connection();
    // The companions read what the comparison read: one snapshot for both, unless the
    // host's own transaction already holds them together.
    std::optional<db::SharedSnapshot> snapshot;
    if (!companions_.empty() && PQtransactionStatus(host.idleHandle()) == PQTRANS_IDLE)
        snapshot.emplace(std::vector<db::Connection*>{&host});
    db::ParallelStatements whole({&host}, waiter_);
    whole.add(result_);
    for (const Companion& companion : companions_)
        whole.add(*companion.query);
    return runOn(whole);
}

bool ComparisonRun::runInParts(const std::vector<db::Connection*>& connections)
{
    result_.close();
    // The statements the parts' rows are bound to: the outer levels, then the companions.
    std::vector<db::Query*> outers{&result_};
    for (const Companion& companion : companions_) {
        companion.query->close();
        companion.query->setSql(registeredStatement(companion.overParts));
        outers.push_back(companion.query);
    }
    // The parts' rows, one text per column, would stay with the result as long as a window
    // shows it (tens of MB at 50,000 counterparts); only the search's parameters stay bound.
    auto unbind = qScopeGuard([this, &outers] {
        for (db::Query* outer : outers) {
            outer->clearBindings();
            bindBalanceParameters(*outer, search_.parameters);
        }
    });
    result_.setSql(registeredStatement(QStringLiteral("outer")));
    for (db::Query* outer : outers)
        bindBalanceParameters(*outer, search_.parameters);
    const std::vector<ComparisonPart>& parts = comparisonParts(int(connections.size()));
    PartRows rows(parts, *connections.front(), search_.parameters);
    for (db::Connection* connection : connections)
        writeKeySets(*connection, search_);
    const db::SharedSnapshot snapshot(connections);
    {
        // Each connection that is free takes the next part, longest first or as they share
        // out best.
        db::ParallelStatements statements(connections, waiter_);
        statements.whenDone = [&](db::Query& query) { rows.done(query, outers); };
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
    // The outer levels on the host's connection; the companions beside them on a part
    // connection, still in the parts' snapshot for the little they read (names).
    std::vector<db::Connection*> lanes{result_.connection()};
    if (!companions_.empty())
        lanes.push_back(connections.front());
    db::ParallelStatements tail(lanes, waiter_);
    for (db::Query* outer : outers)
        tail.add(*outer);
    const double since = clock_.nsecsElapsed() / 1e9;
    const bool done = runOn(tail);
    steps_.push_back(step(QStringLiteral("outer levels"), tail.timings().front(), since));
    return done;
}

bool ComparisonRun::runOn(db::ParallelStatements& statements)
{
    // A cancel that arrives between the parts and the outer levels finds current_ null; the flag
    // stops the run here.
    if (cancelRequested_)
        return false;
    current_ = &statements;
    // The guard also runs when open() throws, so current_ does not keep pointing at the caller's
    // local object.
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
