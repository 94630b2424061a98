#pragma once

#include "ReportOptions.h"

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::tools {

// Refuses (UsageError) a path the PDF could not be written to, before any query runs.
void checkWritable(const QString& path);

// Prints the conference report of the request (the rows open on `rows`) in the layout the
// options name, with the header the window would print, to a PDF file: written under a
// temporary name beside it and renamed, so a failure never leaves a partial file.
void writeConferencePdf(db::Connection& connection, db::Query& rows, const ReportOptions& options,
                        const QString& path);

} // namespace finctb::tools
