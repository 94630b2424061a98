#pragma once

#include "balance/BalanceHistory.h"
#include "balance/CauseTables.h"
#include "balance/ComparisonResult.h"
#include "platform/db/ParallelStatements.h"
#include "platform/db/StatementJob.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace finctb::db {
class CancellableRun;
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::balance {

// What the detail of one row of a result shows: its documents (in the query it was run
// into), their causes and the row's, the opening difference dated, and both closing
// balances month by month.
struct CounterpartDetail
{
    BalanceSearch search; // the row's own: its code, and the sides it was compared with
    ComparisonRow row;
    CauseTables causes; // the row's causes and its documents'; none when it agrees
    QDate historyStart; // the first month of the history
    QList<MonthBalance> history;
    QDate divergingSince; // the opening difference's start, when dated

    // The opening difference began before the period: its earlier days can be explained.
    bool earlierToExplain() const;
};

// The causes of the days from an opening difference's start to the day before the period.
struct EarlierCauses
{
    BalanceParameters period;
    std::optional<RowCauses> causes; // none: the row had no difference then
};

// One search and everything run for it: its connection (and the part connections of the
// comparison), the key sets, the comparison and every statement derived from its result.
// Each step is one run the user may stop; how it runs (at once, or under a window's wait
// indicator with "Cancelar") is the runner's business. A cancelled step returns nothing and
// leaves what the caller holds as it was.
class SearchSession
{
public:
    // Runs a run to its end; false when it was cancelled.
    using Runner = std::function<bool(db::CancellableRun& run)>;

    SearchSession(db::Connection& connection, BalanceSearch search,
                  std::vector<db::Connection*> parts = {},
                  db::ParallelStatements::Waiter waiter = {});

    const BalanceSearch& search() const { return search_; }
    db::Connection& connection() const { return connection_; }
    void setRunner(Runner runner) { runner_ = std::move(runner); }

    // Runs the session's steps with another runner while it lives: a window opened over the
    // one that started the search shows its own wait indicator.
    class RunnerScope
    {
    public:
        RunnerScope(SearchSession& session, Runner runner)
            : session_(session), previous_(std::exchange(session.runner_, std::move(runner)))
        {
        }
        ~RunnerScope() { session_.runner_ = std::move(previous_); }
        RunnerScope(const RunnerScope&) = delete;
        RunnerScope& operator=(const RunnerScope&) = delete;

    private:
        SearchSession& session_;
        Runner previous_;
    };

    // The comparison, into `rows` (a query on the session's connection, which keeps the
    // statement's own columns) and as its typed result.
    std::optional<ComparisonResult> compare(db::Query& rows);
    // Whether the last compare() ran in parts.
    bool ranInParts() const { return ranInParts_; }

    // The causes of the result's divergent rows; with `dated`, each opening part says since
    // when it has been there.
    std::optional<CauseTables> explain(const ComparisonResult& result, bool dated);

    // The detail of a row of this session's result: its documents into `rows` (a query on
    // the session's connection), their causes, the dating and the history.
    std::optional<CounterpartDetail> detail(const ComparisonRow& row, db::Query& rows);

    // The detail statement of the session's own search, whose code is in codigoFavorecido
    // (and its sides chosen), into `rows`; false when cancelled.
    bool openDetail(db::Query& rows);
    // The causes of the documents of that code.
    std::optional<CauseTables> explainDocuments();

    // The causes of the days before the period, since the detail's opening difference began.
    std::optional<EarlierCauses> earlierCauses(const CounterpartDetail& detail);

    // The kinds ("A", "C", "F") of the financial rows of one code, ordered.
    std::optional<QStringList> codeKinds(double code);

private:
    bool run(db::CancellableRun& run);
    // The whole search's causes statement in two parts, the clients' and the suppliers', on
    // the part connections and one snapshot of their own, into `documents`, and beside it the
    // continuity statement of the divergent rows' codes in the same two parts, into `breaks`;
    // when `dated`, the dating of the rows whose opening balances differ too, its codes
    // shared out among the connections, into `datings`; false when cancelled.
    bool causesInParts(const std::vector<db::Connection*>& parts, const BalanceSearch& search,
                       const QList<ComparedRow>& rows, bool dated, QList<CauseDocument>& documents,
                       QList<CauseDocument>& breaks,
                       std::vector<std::unique_ptr<db::Query>>& datings);
    bool runJob(const std::function<void(const OpenQuery& open)>& body);
    // The search's own, or one derived from it (a code, other sides, an earlier period).
    void writeKeySets();

    db::Connection& connection_;
    BalanceSearch search_;
    std::vector<db::Connection*> parts_;
    db::ParallelStatements::Waiter waiter_;
    Runner runner_;
    bool ranInParts_ = false;
};

// The months the history of a detail shows: a year to the search's end, or back to the
// opening difference's start (invalid: not dated), three years at most.
QDate historyStart(const BalanceParameters& parameters, const QDate& divergingSince);

} // namespace finctb::balance
