#pragma once

#include "ReportOptions.h"

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::tools {

class OutputFile;

// Prints the conference report of the request (the rows open on `rows`) in the layout the
// options name, with the header the window would print, to the PDF output opened before
// the query ran; throws Error.
void writeConferencePdf(db::Connection& connection, db::Query& rows, const ReportOptions& options,
                        OutputFile& output);

} // namespace finctb::tools
