#include "balance/ComparisonRun.h"

#include "balance/BalanceStatement.h"
#include "balance/ComparisonParts.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <libpq-fe.h>

namespace finctb::balance {

namespace {

const QStringList kBeginReadOnly{
    QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")};

void execute(db::Connection& connection, const QStringList& sql)
{
    db::Query q(connection);
    q.setSql(sql);
    q.exec();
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
    db::Connection& host = *result_.connection();
    // The host's connection keeps the search's key sets whichever way the rows come: what
    // is derived from the result afterwards (detail, causes) reads them there.
    writeKeySets(host, search_);
    ranInParts_ = !parts_.empty() && PQtransactionStatus(host.idleHandle()) == PQTRANS_IDLE;
    return ranInParts_ ? runInParts() : runWhole();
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

bool ComparisonRun::runInParts()
{
    result_.close();
    const std::vector<ComparisonPart>& parts = comparisonParts();
    std::vector<std::unique_ptr<db::Query>> rows;
    {
        auto ended = qScopeGuard([this] { endTransactions(); });
        for (db::Connection* connection : parts_)
            writeKeySets(*connection, search_);
        shareSnapshot();
        db::ParallelStatements statements(parts_, waiter_);
        for (const ComparisonPart& part : parts) {
            auto query = std::make_unique<db::Query>(*parts_.front());
            query->setName(part.fragment);
            query->setSql(part.statement);
            bindBalanceParameters(*query, search_.parameters);
            statements.add(*query);
            rows.push_back(std::move(query));
        }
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

void ComparisonRun::shareSnapshot()
{
    db::Connection& first = *parts_.front();
    execute(first, kBeginReadOnly);
    db::Query exported(first);
    exported.setSql({QStringLiteral("SELECT pg_export_snapshot() SNAPSHOT")});
    exported.open();
    const QString snapshot = exported.field(QStringLiteral("SNAPSHOT")).asString();
    // SET TRANSACTION SNAPSHOT takes no parameter: the identifier the server gave goes into
    // the text, and only in the form the server gives it.
    static const QRegularExpression identifier(QStringLiteral("^[0-9A-Fa-f]+(-[0-9A-Fa-f]+)+$"));
    if (!identifier.match(snapshot).hasMatch())
        throw db::DbError(
            QStringLiteral("Identificador de instantâneo inesperado: %1").arg(snapshot));
    for (std::size_t i = 1; i < parts_.size(); ++i) {
        execute(*parts_[i], kBeginReadOnly);
        execute(*parts_[i], {QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(snapshot)});
    }
}

void ComparisonRun::endTransactions()
{
    for (db::Connection* connection : parts_) {
        if (!connection->isOpen())
            continue;
        PGconn* conn = connection->handle();
        const PGTransactionStatusType status = PQtransactionStatus(conn);
        if (status == PQTRANS_IDLE)
            continue;
        if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) {
            try {
                execute(*connection, {QStringLiteral("ROLLBACK")});
                continue;
            } catch (const Error&) {
                // Closed below: a connection that cannot end its transaction is not kept.
            }
        }
        connection->close();
    }
}

void ComparisonRun::cancel()
{
    cancelRequested_ = true;
    if (current_)
        current_->cancel();
}

} // namespace finctb::balance
