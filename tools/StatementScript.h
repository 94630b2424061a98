#pragma once

#include "ReportOptions.h"

#include <QString>

namespace finctb::db {
class Connection;
}

namespace finctb::tools {

// The psql script that runs the comparison (or, with options.detail, the divergence detail)
// as the tool runs it: the session set-up of the tool's connection, the key sets as the
// tool's session holds them after fillKeySets, the parameters as psql variables with the
// types the tool binds, then the statement exactly as composed, its ":NAME" parameters
// left for psql to fill; with options.explain under EXPLAIN (ANALYZE, BUFFERS). Values are
// written as quoted literals. Reads the key sets back on `connection`; database errors
// propagate.
QString statementScript(db::Connection& connection, const ReportOptions& options);

} // namespace finctb::tools
