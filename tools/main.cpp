// finctb-report: runs the balance comparison (or the divergence detail of one counterpart)
// for one company, branch set and period and writes its rows as CSV and/or an .xlsx
// workbook, and/or the conference report as PDF. Exit codes: 0 done, 1 database or write
// error, 2 refused input.
#include "ComparisonRun.h"
#include "ConferencePdf.h"
#include "CsvWriter.h"
#include "ReportOptions.h"
#include "ReportOutput.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reconciliation/BalanceStatement.h"
#include "reconciliation/DetailStatement.h"

#include <QGuiApplication>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <optional>

using namespace finctb;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};

void fail(const QString& message)
{
    std::fprintf(stderr, "finctb-report: %s\n", message.simplified().toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Reports are laid out with real font metrics; the tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool speaks for itself on stderr, one line per failure; the toolkit's own notes
    // (a missing runtime folder, font hints) are not the user's business.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "finctb-report: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.contains(QLatin1String("--help"))) {
        std::printf("%s\n", tools::reportUsage().toLocal8Bit().constData());
        return 0;
    }

    tools::ReportOptions options;
    try {
        options = tools::parseReportOptions(arguments);
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()) + QStringLiteral(" (see --help)"));
        return 2;
    }

    if (options.printStatement) {
        const QStringList& lines = options.detail ? reconciliation::detailStatement()
                                                  : reconciliation::balanceStatement();
        std::printf("%s;\n", lines.join(u'\n').toUtf8().constData());
        return 0;
    }

    std::optional<tools::CsvOutput> csvOutput;
    std::optional<tools::XlsxOutput> xlsxOutput;
    try {
        if (!options.csvPath.isEmpty())
            csvOutput.emplace(options.csvPath);
        if (!options.xlsxPath.isEmpty())
            xlsxOutput.emplace(options.xlsxPath);
        if (!options.pdfPath.isEmpty())
            tools::checkWritable(options.pdfPath);
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return 2;
    }

    std::unique_ptr<PGconn, ConnectionCloser> handle(
        PQconnectdb(options.conninfo.toUtf8().constData()));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        fail(QStringLiteral("cannot connect to the database: ") +
             QString::fromUtf8(PQerrorMessage(handle.get())));
        return 2;
    }

    db::Connection connection(QStringLiteral("finctb-report"));
    db::Query query(connection);
    try {
        connection.adopt(handle.get());
        if (options.detail)
            tools::runDetail(connection, query, options);
        else
            tools::runComparison(connection, query, options);
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return 2;
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.message());
        return 1;
    }

    const QStringList& columns =
        options.detail ? reconciliation::detailColumns() : reconciliation::balanceColumns();
    try {
        if (csvOutput) {
            tools::CsvWriter csv;
            csv.header(columns);
            for (query.first(); !query.eof(); query.next())
                csv.row(query);
            csvOutput->commit(csv.text());
        }
        if (xlsxOutput)
            xlsxOutput->commit(options.detail ? QStringLiteral("Detalhe %1").arg(*options.detail)
                                              : QStringLiteral("Comparação"),
                               columns, query);
        if (!options.pdfPath.isEmpty())
            tools::writeConferencePdf(connection, query, options, options.pdfPath);
    } catch (const Error& e) {
        fail(e.message());
        return 1;
    }
    query.close();
    connection.releaseHandle();
    return 0;
}
