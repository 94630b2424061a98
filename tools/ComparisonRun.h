#pragma once

#include "ReportOptions.h"
#include "balance/BalanceSearch.h"

namespace finctb::balance {
class SearchSession;
}
namespace finctb::db {
class Connection;
}

namespace finctb::tools {

// The steps the windows take before the statement: the date rules, the company check, and
// the key sets (branch codes resolved to ids into key set 4, accounts into key set 1, kinds
// into key set 3). A refusal (an unknown branch code, a company the user may not see)
// throws UsageError naming it; database errors propagate.
void fillKeySets(db::Connection& connection, const ReportOptions& options);
// The same checks, without writing the key sets: the search they make.
balance::BalanceSearch checkedSearch(db::Connection& connection, const ReportOptions& options);

// Refuses (UsageError) a detail without --kind of a code that names a client and a different
// supplier: the comparison has a row of each, compared with its own ledger, and the detail
// reads one of them.
void checkDetailKind(balance::SearchSession& session, const ReportOptions& options);

} // namespace finctb::tools
