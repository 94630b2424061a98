#pragma once

#include "ReportOptions.h"

#include "layouts/ConferenceLayouts.h"

namespace finctb::balance {
class ComparisonResult;
}
namespace finctb::db {
class Connection;
}
namespace finctb::report {
class Dataset;
}

namespace finctb::tools {

class OutputFile;

// The filters of the request as the report's header echoes them (company and entity with
// their names, read on `connection`).
layouts::ConferenceEchoes echoesOf(db::Connection& connection, const ReportOptions& options);

// Prints the conference report of the request (the rows open on `rows`, the result's) in
// the layout the options name, with the header the window would print and, under the
// total, the result's subtotals and what it left out, to the PDF output opened before the
// query ran; throws Error.
void writeConferencePdf(db::Connection& connection, report::Dataset& rows,
                        const balance::ComparisonResult& result, const ReportOptions& options,
                        OutputFile& output);

} // namespace finctb::tools
