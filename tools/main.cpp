// finctb-report: runs the balance comparison (or the divergence detail of one counterpart)
// for one company, branch set and period and writes its rows as CSV and/or an .xlsx
// workbook, and/or the conference report as PDF; or prints the psql script that runs it.
// Exit codes: 0 done, 1 database or write error, 2 refused input.
#include "ComparisonRun.h"
#include "ConferencePdf.h"
#include "CsvWriter.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "StatementScript.h"

#include "balance/BalanceStatement.h"
#include "balance/DetailStatement.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <poll.h>

using namespace finctb;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};

// Connects the way PQconnectdb does, with the notice receiver in place before the server
// says anything: the server's notices (a shutdown under way, debug output asked for in the
// conninfo, a host function's remarks) are not the tool's failures and would be extra lines
// on stderr.
PGconn* connectQuietly(const QByteArray& conninfo)
{
    PGconn* conn = PQconnectStart(conninfo.constData());
    if (!conn)
        return nullptr;
    PQsetNoticeReceiver(
        conn, [](void*, const PGresult*) {}, nullptr);
    int timeoutSeconds = 0;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                timeoutSeconds = std::max(0, std::atoi(o->val));
        PQconninfoFree(options);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
           status != PGRES_POLLING_FAILED) {
        pollfd socket{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int wait = -1;
        if (timeoutSeconds > 0)
            wait = int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                               deadline - std::chrono::steady_clock::now())
                                               .count()));
        const int ready = ::poll(&socket, 1, wait);
        if (ready == 0)
            break; // timed out: PQstatus is not OK
        if (ready < 0 && errno != EINTR)
            break;
        status = PQconnectPoll(conn);
    }
    return conn;
}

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

    std::optional<tools::CsvOutput> csvOutput;
    std::optional<tools::XlsxOutput> xlsxOutput;
    std::optional<tools::OutputFile> pdfOutput;
    try {
        if (!options.csvPath.isEmpty())
            csvOutput.emplace(options.csvPath);
        if (!options.xlsxPath.isEmpty())
            xlsxOutput.emplace(options.xlsxPath);
        if (!options.pdfPath.isEmpty())
            pdfOutput.emplace(options.pdfPath);
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return 2;
    }

    std::unique_ptr<PGconn, ConnectionCloser> handle(connectQuietly(options.conninfo.toUtf8()));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        const QString reason = QString::fromLocal8Bit(PQerrorMessage(handle.get())).trimmed();
        fail(QStringLiteral("cannot connect to the database: ") +
             (reason.isEmpty() ? QStringLiteral("timeout expired") : reason));
        return 1;
    }
    // The tool owns its connection: texts travel as UTF-8 whatever PGCLIENTENCODING says.
    if (PQsetClientEncoding(handle.get(), "UTF8") != 0) {
        fail(QStringLiteral("cannot set the client encoding: ") +
             QString::fromLocal8Bit(PQerrorMessage(handle.get())));
        return 1;
    }

    db::Connection connection(QStringLiteral("finctb-report"));
    db::Query query(connection);
    QByteArray script;
    try {
        connection.adopt(handle.get());
        if (options.printStatement) {
            tools::fillKeySets(connection, options);
            tools::checkDetailKind(connection, options);
            script = tools::statementScript(connection, options).toUtf8();
        } else if (options.detail)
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

    if (options.printStatement) {
        connection.releaseHandle();
        if (std::fwrite(script.constData(), 1, size_t(script.size()), stdout) !=
                size_t(script.size()) ||
            std::fflush(stdout) != 0) {
            fail(QStringLiteral("cannot write the script: ") +
                 QString::fromLocal8Bit(std::strerror(errno)));
            return 1;
        }
        return 0;
    }

    const QStringList& columns =
        options.detail ? balance::detailColumns() : balance::balanceColumns();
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
        if (pdfOutput)
            tools::writeConferencePdf(connection, query, options, *pdfOutput);
    } catch (const Error& e) {
        fail(e.message());
        return 1;
    }
    query.close();
    connection.releaseHandle();
    return 0;
}
