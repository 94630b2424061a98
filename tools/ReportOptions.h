#pragma once

#include "balance/BalanceParameters.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace finctb::tools {

// Refused command-line input; the message is one line for stderr.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// --close-report COMPANY PERIOD: the evidence of a kept close instead of a comparison.
struct CloseReportRequest
{
    qint64 company = 0;
    QDate month; // the period's first day
};

struct ReportOptions
{
    QByteArray conninfo;     // as typed, handed to libpq unchanged
    QStringList branchCodes; // as typed, each a whole number
    QList<qint64> accounts;  // key set 1 when not empty
    QList<qint64> kinds;     // key set 3 when not empty
    balance::BalanceParameters parameters;
    // Lists the ledger balances that no financial title carries (BalanceSearch).
    bool ledgerOnlyBalances = false;
    // The divergence detail of this counterpart instead of the comparison (its code is
    // then also parameters.codigoFavorecido).
    std::optional<qint64> detail;
    // With detail: "C" or "F" reads only the client or the supplier side of the code (the
    // parameters then have only that side); empty reads the search's sides.
    QString kind;
    // File names in the file system's own bytes, kept as typed (a name that is not UTF-8
    // included).
    QByteArray csvPath; // "-" for standard output; empty: no CSV
    // The CSV for a spreadsheet program set to Portuguese (semicolons, decimal commas, a
    // byte-order mark) instead of the machine format.
    bool csvExcel = false;
    QByteArray xlsxPath; // empty: no workbook
    QByteArray pdfPath;  // the conference layout (--layout) as a PDF file; "-" standard output
    // The time limit of each statement on the tool's connection, and how long the server may
    // stay silent before the run is abandoned; 0: none.
    int timeoutSeconds = 0;
    int partConnections = 2; // connections of its own beside --db for the comparison's parts
    // Print a psql script that runs the statement (the detail's with --detail) as the tool
    // would, instead of running it; with explain, under EXPLAIN (ANALYZE, BUFFERS).
    bool printStatement = false;
    // --print-statement=NAME: the registered statement NAME; empty: what the tool runs.
    QString statementName;
    bool explain = false;
    // Why each divergent row differs: the comparison's rows repeated once per cause with
    // its four parts; with detail, the cause of each document row.
    bool causes = false;
    // Marks each divergent row new or known since the company's last close before the
    // period, and lists that close's differences that no longer show.
    bool compareWithLastClose = false;
    std::optional<CloseReportRequest> closeReport;
};

// Parses the arguments after the program name, as the process received them; throws
// UsageError.
ReportOptions parseReportOptions(const QList<QByteArray>& arguments);
// The same for arguments held as text (file names encoded as the file system's names).
ReportOptions parseReportOptions(const QStringList& arguments);

// Exit statuses of finctb-report.
enum ExitStatus
{
    kDone = 0,
    kFailed = 1,  // database error, lost or silent server, an output that failed to write
    kRefused = 2, // refused input, found before any output is touched
    kNothingToPrint = 3,
};

// A value the user typed, fit for a message: control and format characters escaped (\n,
// \x1b, \u202e), and cut after `limit` characters with "…", so that no input can clear the
// terminal, hide text or flood it.
QString shownValue(const QString& value, int limit = 80);
// A name fit for messages: escaped as shownValue() does, a very long one cut in its middle.
QString displayName(const QByteArray& nativeName);

// "06/2024" or "2024-06": the month's first day; throws UsageError.
QDate parseMonth(const QString& option, const QString& text);

QString reportUsage();

} // namespace finctb::tools
