#pragma once

#include "ReportOptions.h"

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::tools {

// Fills the key sets the way the windows do (branch codes resolved to ids into key set 4,
// accounts into key set 1, kinds into key set 3) and opens the balance comparison on
// `query`. An unknown branch code throws UsageError naming it; database errors propagate.
void runComparison(db::Connection& connection, db::Query& query, const ReportOptions& options);

// The same for the divergence detail of the counterpart options.detail names.
void runDetail(db::Connection& connection, db::Query& query, const ReportOptions& options);

} // namespace finctb::tools
