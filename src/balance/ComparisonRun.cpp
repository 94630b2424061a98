#include "balance/ComparisonRun.h"

#include "balance/BalanceStatement.h"
#include "balance/ComparisonParts.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SharedSnapshot.h"

#include <QScopeGuard>
#include <libpq-fe.h>
#include <optional>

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

} // namespace

ComparisonRun::ComparisonRun(db::Query& result, BalanceSearch search,
                             std::vector<db::Connection*> parts,
                             db::ParallelStatements::Waiter waiter, QObject* parent)
    : CancellableRun(parent), result_(result), search_(std::move(search)), parts_(std::move(parts)),
      waiter_(std::move(waiter))
{
}

ComparisonRun::~ComparisonRun() = default;

void ComparisonRun::addCompanion(db::Query& query)
{
    companions_.push_back(&query);
}

bool ComparisonRun::open()
{
    if (current_)
        throw db::DbError(QStringLiteral("A consulta já está em execução."));
    cancelRequested_ = false;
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
    for (db::Query* companion : companions_)
        whole.add(*companion);
    return runOn(whole);
}

bool ComparisonRun::runInParts(const std::vector<db::Connection*>& connections)
{
    result_.close();
    const std::vector<ComparisonPart>& parts = comparisonParts();
    std::vector<std::unique_ptr<db::Query>> rows;
    {
        for (db::Connection* connection : connections)
            writeKeySets(*connection, search_);
        const db::SharedSnapshot snapshot(connections);
        db::ParallelStatements statements(connections, waiter_);
        for (const ComparisonPart& part : parts) {
            auto query = std::make_unique<db::Query>(*connections.front());
            query->setName(part.fragment);
            query->setSql(part.statement);
            bindBalanceParameters(*query, search_.parameters);
            statements.add(*query);
            rows.push_back(std::move(query));
        }
        for (db::Query* companion : companions_)
            statements.add(*companion);
        if (!runOn(statements))
            return false;
    }
    std::vector<const db::Query*> partRows;
    for (const auto& query : rows)
        partRows.push_back(query.get());
    setOuterStatement(result_, partRows);
    bindBalanceParameters(result_, search_.parameters);
    rows.clear(); // the rows now travel as the outer statement's parameters
    db::ParallelStatements outer({result_.connection()}, waiter_);
    outer.add(result_);
    return runOn(outer);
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
