#pragma once

#include "ReportOptions.h"

#include "layouts/ConferenceLayouts.h"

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

// Prints the conference report of the request (the rows open on `rows`) in the layout the
// options name, with the header the window would print, to the PDF output opened before
// the query ran; throws Error.
void writeConferencePdf(db::Connection& connection, report::Dataset& rows,
                        const ReportOptions& options, OutputFile& output);

} // namespace finctb::tools
