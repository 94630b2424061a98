#pragma once

#include "ReportOptions.h"

#include <QString>

namespace finctb::db {
class Connection;
}

namespace finctb::tools {

// The psql script that runs a registered statement (balance/StatementRegistry.h) as the tool
// runs it: the session set-up of the tool's connection, the key sets as the tool's session
// holds them after fillKeySets (and key set 5, the counterpart asked for, when the statement
// reads it), the parameters as psql variables with the types the tool binds, then the
// statement exactly as composed, its ":NAME" parameters left for psql to fill; with
// options.explain under EXPLAIN (ANALYZE, BUFFERS). The statement is options.statementName,
// or what the tool runs (defaultStatementName). "outer" comes with its parts: each runs into
// a temporary table, in one REPEATABLE READ transaction, and their rows become the psql
// variables the outer statement takes as its array parameters. Values are written as quoted
// literals. Reads the key sets back on `connection`; database errors propagate.
QString statementScript(db::Connection& connection, const ReportOptions& options);

// The statement the tool runs for `options`: "detail" with a detail, "outer" (after its
// parts) with part connections, else "comparison".
QString defaultStatementName(const ReportOptions& options);

} // namespace finctb::tools
