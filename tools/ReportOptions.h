#pragma once

#include "balance/BalanceParameters.h"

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

struct ReportOptions
{
    QString conninfo;
    QStringList branchCodes; // as typed, each a whole number
    QList<qint64> accounts;  // key set 1 when not empty
    QList<qint64> kinds;     // key set 3 when not empty
    balance::BalanceParameters parameters;
    // The divergence detail of this counterpart instead of the comparison (its code is
    // then also parameters.codigoFavorecido).
    std::optional<qint64> detail;
    // With detail: "C" or "F" reads only the client or the supplier side of the code (the
    // parameters then have only that side); empty reads the search's sides.
    QString kind;
    QString csvPath;  // "-" for standard output; empty: no CSV
    QString xlsxPath; // empty: no workbook
    QString pdfPath;  // the conference layout (--layout) as a PDF file; empty: none
    // Print a psql script that runs the statement (the detail's with --detail) as the tool
    // would, instead of running it; with explain, under EXPLAIN (ANALYZE, BUFFERS).
    bool printStatement = false;
    bool explain = false;
};

// Parses the arguments after the program name; throws UsageError.
ReportOptions parseReportOptions(const QStringList& arguments);

QString reportUsage();

} // namespace finctb::tools
