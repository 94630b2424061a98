#pragma once

#include "ReportOptions.h"
#include "balance/BalanceSearch.h"
#include "platform/db/ParallelStatements.h"

#include <vector>

namespace finctb::db {
class Connection;
class ConnectionPool;
class Query;
} // namespace finctb::db

namespace finctb::tools {

// The steps the windows take before the statement: the date rules, the company check, and
// the key sets (branch codes resolved to ids into key set 4, accounts into key set 1, kinds
// into key set 3). A refusal (an unknown branch code, a company the user may not see)
// throws UsageError naming it; database errors propagate.
void fillKeySets(db::Connection& connection, const ReportOptions& options);
// The same checks, without writing the key sets: the search they make.
balance::BalanceSearch checkedSearch(db::Connection& connection, const ReportOptions& options);

// The checks, then opens the balance comparison on `query` (on `connection`): in parts on
// connections of `parts` when it has any (see balance::ComparisonRun), waiting with `waiter`.
void runComparison(db::Connection& connection, db::Query& query, const ReportOptions& options,
                   db::ConnectionPool* parts = nullptr,
                   const db::ParallelStatements::Waiter& waiter = {});

// Refuses (UsageError) a detail without --kind of a code that names a client and a different
// supplier: the comparison has a row of each, compared with its own ledger, and the detail
// reads one of them. The key sets must be filled.
void checkDetailKind(db::Connection& connection, const ReportOptions& options);

// fillKeySets and checkDetailKind, then opens the divergence detail of the counterpart
// options.detail names.
void runDetail(db::Connection& connection, db::Query& query, const ReportOptions& options);

} // namespace finctb::tools
