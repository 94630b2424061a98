#pragma once

#include "ReportOptions.h"

#include "close/CloseRecords.h"
#include "layouts/CloseEvidence.h"

#include <QList>

namespace finctb::db {
class Connection;
}

namespace finctb::tools {

class OutputFile;

// Everything a close keeps, as its evidence prints it.
struct CloseEvidence
{
    QString company; // "01 - Name"
    close::CloseHeader header;
    QList<close::ClosedRow> rows;
    QList<close::Note> notes; // the oldest first
    QList<close::SignOff> signOffs;
};

// The current version of the company's close of the month (the latest closed, when closes of
// other filters share the month), with its rows, notes and sign-offs. Refuses (UsageError)
// a database without the plug-in's schema, and a month without a close.
CloseEvidence readCloseEvidence(db::Connection& connection, const CloseReportRequest& request);

// The evidence as printed lines: the summary (company, period, filters, version, who closed
// it and when, the totals per kind), the sign-offs, each divergent counterpart with its
// causes, their notes and the documents behind them, and the history of its dispositions, and what
// the listing left out.
QList<layouts::EvidenceLine> evidenceLines(const CloseEvidence& evidence);

// Prints the evidence of the request's close to the PDF output; throws UsageError, Error.
void writeCloseEvidencePdf(db::Connection& connection, const CloseReportRequest& request,
                           OutputFile& output);

} // namespace finctb::tools
