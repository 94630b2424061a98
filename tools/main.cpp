// finctb-report: runs the balance comparison (or the divergence detail of one counterpart)
// for one company, branch set and period and writes its rows as CSV and/or an .xlsx
// workbook, and/or the conference report as PDF; or prints the psql script that runs it.
// The exit statuses are listed by --help (reportUsage).
#include "CarriedColumns.h"
#include "CauseColumns.h"
#include "CloseEvidencePdf.h"
#include "ComparisonRun.h"
#include "ConferencePdf.h"
#include "CsvWriter.h"
#include "ReadableTable.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "RunControl.h"
#include "StatementScript.h"

#include "balance/BalanceStatement.h"
#include "balance/ComparisonDataset.h"
#include "balance/DetailStatement.h"
#include "balance/SearchLabel.h"
#include "balance/SearchSession.h"
#include "balance/UnlistedRows.h"
#include "platform/bridge/QueryDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/ParallelStatements.h"
#include "platform/db/Query.h"

#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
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
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionCloser>;

// Connects the way PQconnectdb does, with the notice receiver in place before the server
// says anything: the server's notices (a shutdown under way, debug output asked for in the
// conninfo, a host function's remarks) are not the tool's failures and would be extra lines
// on stderr. Texts travel as UTF-8 whatever the environment says; --timeout bounds the
// connection unless the conninfo sets connect_timeout itself.
ConnectionPtr connectQuietly(const QByteArray& conninfo, int timeoutSeconds,
                             tools::RunControl& control)
{
    const QByteArray fallbackTimeout = QByteArray::number(timeoutSeconds);
    // Later entries override earlier ones, the expanded conninfo included.
    const char* keywords[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
    const char* values[] = {timeoutSeconds > 0 ? fallbackTimeout.constData() : nullptr,
                            conninfo.constData(), "UTF8", nullptr};
    ConnectionPtr conn(PQconnectStartParams(keywords, values, 1));
    if (!conn)
        return conn;
    PQsetNoticeReceiver(
        conn.get(), [](void*, const PGresult*) {}, nullptr);
    int waitSeconds = 0;
    if (PQconninfoOption* options = PQconninfo(conn.get())) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                waitSeconds = std::max(0, std::atoi(o->val));
        PQconninfoFree(options);
    }
    const auto deadline = waitSeconds > 0
                              ? std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds)
                              : std::chrono::steady_clock::time_point::max();
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(conn.get()) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
           status != PGRES_POLLING_FAILED) {
        const short events = status == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        if (!control.awaitSocket(PQsocket(conn.get()), events, deadline))
            break; // timed out: PQstatus is not OK
        status = PQconnectPoll(conn.get());
    }
    return conn;
}

// Each statement is cut short by the server after `seconds` (0: no limit).
void limitStatements(db::Connection& connection, int seconds)
{
    if (seconds <= 0)
        return;
    db::Query limit(connection);
    limit.setSql({QStringLiteral("SELECT set_config('statement_timeout', :MS, false)")});
    limit.bindText(QStringLiteral("MS"), QString::number(seconds * 1000));
    limit.open();
}

void fail(const QString& message)
{
    // Whatever a message echoes (a value, a file name, the server's or libpq's words) reaches
    // the terminal with its control characters escaped, and never as a flood: the values the
    // tool names itself are cut shorter (shownValue), this is for the echoes of others.
    constexpr int kLongestMessage = 1000;
    std::fprintf(
        stderr, "finctb-report: %s\n",
        tools::shownValue(message.simplified(), kLongestMessage).toLocal8Bit().constData());
}

// How an output written straight into waits (a named pipe, a device): stoppable by the
// signals; with --timeout, a pipe that nobody opens for reading, or that takes nothing, for
// that long fails the run.
core::ReplacingFile::Waiter outputWaiter(tools::RunControl& control, const QByteArray& path,
                                         int timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    auto opening = std::make_shared<Clock::time_point>(Clock::time_point::min());
    return [&control, path, timeoutSeconds, opening](int descriptor) {
        const auto limit = [&](Clock::time_point from) {
            return timeoutSeconds > 0 ? from + std::chrono::seconds(timeoutSeconds)
                                      : Clock::time_point::max();
        };
        if (descriptor < 0 && *opening == Clock::time_point::min())
            *opening = Clock::now();
        if (control.awaitOutput(descriptor, descriptor < 0 ? limit(*opening) : limit(Clock::now())))
            return;
        throw Error(
            descriptor < 0
                ? QStringLiteral("nobody opened %1 for reading within --timeout %2 s")
                      .arg(tools::displayName(path))
                      .arg(timeoutSeconds)
                : QStringLiteral("its reader took nothing for --timeout %1 s").arg(timeoutSeconds));
    };
}

int stopped(int signal)
{
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    fail(QStringLiteral("stopped by %1: no file was changed (a running statement is cancelled "
                        "on the server)")
             .arg(QLatin1String(name)));
    return 128 + signal;
}

} // namespace

int main(int argc, char** argv)
{
    // First, before any thread exists: every thread of the run inherits the blocked signals.
    tools::RunControl control;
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
    // The arguments as the process got them: a file name keeps its bytes, UTF-8 or not.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    if (arguments.contains("--help")) {
        std::printf("%s\n", tools::reportUsage().toLocal8Bit().constData());
        return tools::kDone;
    }

    tools::ReportOptions options;
    try {
        options = tools::parseReportOptions(arguments);
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()) + QStringLiteral(" (see --help)"));
        return tools::kRefused;
    }

    std::optional<tools::CsvOutput> csvOutput;
    std::optional<tools::XlsxOutput> xlsxOutput;
    std::optional<tools::OutputFile> pdfOutput;
    try {
        tools::checkDistinctOutputs(options);
        const auto waiter = [&](const QByteArray& path) {
            return outputWaiter(control, path, options.timeoutSeconds);
        };
        if (!options.csvPath.isEmpty())
            csvOutput.emplace(options.csvPath, waiter(options.csvPath));
        if (!options.xlsxPath.isEmpty())
            xlsxOutput.emplace(options.xlsxPath, waiter(options.xlsxPath));
        if (!options.pdfPath.isEmpty())
            pdfOutput.emplace(options.pdfPath, waiter(options.pdfPath));
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return tools::kRefused;
    } catch (const tools::Interrupted& e) {
        return stopped(e.signal);
    } catch (const Error& e) {
        fail(e.message());
        return tools::kFailed;
    }

    // Each statement is cut short by the server at the limit; a server that says nothing for
    // a while longer than that has stopped, and the run is given up.
    if (options.timeoutSeconds > 0)
        control.setSilenceLimit(std::chrono::seconds(options.timeoutSeconds) +
                                std::chrono::seconds(std::clamp(options.timeoutSeconds, 2, 30)));

    ConnectionPtr handle;
    try {
        handle = connectQuietly(options.conninfo, options.timeoutSeconds, control);
    } catch (const tools::Interrupted& e) {
        return stopped(e.signal);
    }
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        const QString reason = QString::fromLocal8Bit(PQerrorMessage(handle.get())).trimmed();
        // libpq's reason may echo a value of --db (an unknown option, a host name) whole.
        fail(QStringLiteral("cannot connect to the database: ") +
             (reason.isEmpty() ? QStringLiteral("timeout expired")
                               : tools::shownValue(reason.simplified(), 300)));
        return tools::kFailed;
    }

    db::Connection connection(QStringLiteral("finctb-report"));
    const db::ReplyWaiter waitForAny = [&control](const std::vector<PGconn*>& busy) {
        control.awaitAnyReply(busy);
    };
    connection.replyWaiter = waitForAny;
    // The comparison's parts run on connections like --db, as quiet and as limited.
    db::ConnectionPool parts(QStringLiteral("finctb-report parte"));
    parts.setSize(options.partConnections);
    parts.afterConnect = [&control, &options](db::Connection& part) {
        part.replyWaiter = [&control](const std::vector<PGconn*>& busy) {
            control.awaitAnyReply(busy);
        };
        limitStatements(part, options.timeoutSeconds);
    };
    db::Query query(connection);
    QStringList warnings;
    try {
        connection.adopt(handle.get());
        limitStatements(connection, options.timeoutSeconds);
        if (options.closeReport) {
            tools::writeCloseEvidencePdf(connection, *options.closeReport, *pdfOutput);
            control.checkpoint();
            pdfOutput->publish();
            connection.releaseHandle();
            return tools::kDone;
        }
        if (options.printStatement) {
            tools::fillKeySets(connection, options);
            balance::SearchSession session(connection, tools::checkedSearch(connection, options));
            tools::checkDetailKind(session, options);
            const QByteArray script = tools::statementScript(connection, options).toUtf8();
            connection.releaseHandle();
            if (std::fwrite(script.constData(), 1, size_t(script.size()), stdout) !=
                    size_t(script.size()) ||
                std::fflush(stdout) != 0) {
                fail(QStringLiteral("cannot write the script: ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
                return tools::kFailed;
            }
            return tools::kDone;
        }
        // One session for the run: the comparison, or the detail of one code, and their causes.
        // The part connections open only once the search is known to be sound.
        balance::BalanceSearch search = tools::checkedSearch(connection, options);
        balance::SearchSession session(connection, std::move(search),
                                       options.detail ? std::vector<db::Connection*>{}
                                                      : parts.connectionsLike(connection),
                                       waitForAny);
        // The tool's runs end by finishing, failing or a signal: none is cancelled otherwise.
        auto finished = [&control](bool done) {
            if (!done)
                throw tools::Interrupted{control.signal() ? control.signal() : SIGINT};
        };
        balance::ComparisonResult result;
        std::optional<balance::CauseTables> causeTables;
        if (options.detail) {
            tools::checkDetailKind(session, options);
            finished(session.openDetail(query));
            if (options.causes) {
                causeTables = session.explainDocuments();
                finished(causeTables.has_value());
            }
        } else {
            std::optional<balance::ComparisonResult> compared = session.compare(query);
            finished(compared.has_value());
            result = std::move(*compared);
            // Said, not left to be guessed from rows that are missing.
            for (const QString& line : balance::leftOutLines(result.leftOut()))
                std::fprintf(stderr, "finctb-report: %s\n", line.toLocal8Bit().constData());
            if (options.causes) {
                causeTables = session.explain(result, true);
                finished(causeTables.has_value());
            }
        }
        control.checkpoint();
        bridge::QueryDataset detailRows(query);
        balance::ComparisonDataset comparisonRows(result);
        report::Dataset& rows = options.detail ? static_cast<report::Dataset&>(detailRows)
                                               : static_cast<report::Dataset&>(comparisonRows);
        const int rowCount = options.detail ? query.recordCount() : result.size();
        // As the window does: an empty report is not printed, and nothing else is written.
        if (pdfOutput && rowCount == 0) {
            fail(QStringLiteral("Não existem dados a serem impressos!"));
            return tools::kNothingToPrint;
        }

        const QStringList& columns =
            options.detail ? balance::detailColumns() : balance::balanceColumns();
        std::optional<tools::ExtraColumns> causes;
        if (causeTables)
            causes = options.detail ? tools::detailCauses(query, *causeTables)
                                    : tools::comparisonCauses(result, *causeTables);
        // Beside the last close: each difference new or known, and what it cleared.
        std::optional<tools::LastClose> lastClose;
        if (options.compareWithLastClose) {
            lastClose = tools::readLastClose(connection, result);
            const tools::ExtraColumns carried = tools::carriedColumns(result, *lastClose);
            causes = causes ? tools::alongside(*causes, carried) : carried;
            QStringList said;
            for (const auto& [name, value] : tools::carriedParameters(result, *lastClose))
                said << name + QStringLiteral(": ") + value.toString();
            std::fprintf(stderr, "finctb-report: %s\n",
                         said.join(QStringLiteral("; ")).toLocal8Bit().constData());
        }
        control.checkpoint();
        // For people (a workbook, the spreadsheet CSV): captions, the rows in their order,
        // one row per cause with --causes; the machine CSV keeps the statement's columns.
        std::unique_ptr<tools::ReadableTable> readable;
        if (xlsxOutput || (csvOutput && options.csvExcel))
            readable = options.detail
                           ? tools::detailTable(query, causeTables ? &*causeTables : nullptr)
                           : tools::comparisonTable(result, causeTables ? &*causeTables : nullptr,
                                                    lastClose ? &*lastClose : nullptr);
        if (csvOutput && options.csvExcel) {
            tools::CsvWriter csv(tools::CsvWriter::Dialect::Spreadsheet);
            QStringList captions;
            QList<bool> amounts;
            for (int c = 0; c < readable->columns().size(); ++c) {
                captions << readable->qualifiedCaption(c);
                amounts << readable->columns()[c].amount;
            }
            csv.header(captions);
            for (int row = 0; row < readable->rowCount(); ++row) {
                if ((row + 1) % 256 == 0)
                    control.checkpoint();
                csv.values(readable->row(row), amounts);
            }
            control.checkpoint();
            csvOutput->write(csv.text());
        } else if (csvOutput) {
            tools::CsvWriter csv(tools::CsvWriter::Dialect::Rfc4180);
            csv.header(causes ? columns + causes->names : columns);
            int row = 0;
            for (rows.first(); !rows.eof(); rows.next(), ++row) {
                if ((row + 1) % 256 == 0)
                    control.checkpoint();
                if (!causes) {
                    csv.row(rows);
                    continue;
                }
                QList<QStringList> lines = causes->rowsOf(row);
                if (lines.isEmpty())
                    lines << QStringList(causes->names.size(), QString());
                for (const QStringList& cells : std::as_const(lines))
                    csv.row(rows, cells, causes->numeric);
            }
            // The cleared differences after the rows, their figures empty: the sums stay the
            // result's.
            if (lastClose && lastClose->carried)
                for (const close::ClosedRow& cleared : lastClose->carried->cleared()) {
                    QVariantList cells;
                    for (const QString& cell :
                         tools::clearedCells(cleared, *lastClose, columns, *causes))
                        cells << (cell.isEmpty() ? QVariant() : QVariant(cell));
                    csv.values(cells, QList<bool>(cells.size(), false));
                }
            control.checkpoint();
            csvOutput->write(csv.text());
        }
        if (xlsxOutput)
            warnings = xlsxOutput->writeTable(
                options.detail ? QStringLiteral("Detalhe %1").arg(*options.detail)
                               : QStringLiteral("Comparação"),
                *readable,
                // The comparison's search above its table; a detail's is in its parameters.
                options.detail
                    ? QStringList()
                    : balance::SearchLabel(result, tools::echoesOf(connection, options).empresa)
                          .lines(),
                options.detail ? tools::detailParameters(connection, options, rowCount)
                               : tools::comparisonParameters(connection, options, result) +
                                     (lastClose ? tools::carriedParameters(result, *lastClose)
                                                : QList<tools::XlsxOutput::Parameter>()),
                [&control] { control.checkpoint(); });
        if (pdfOutput)
            tools::writeConferencePdf(connection, rows, result, options, *pdfOutput);
        // The last moment a signal stops the run; the files then take their names together.
        control.checkpoint();
        if (csvOutput)
            csvOutput->publish();
        if (xlsxOutput)
            xlsxOutput->publish();
        if (pdfOutput)
            pdfOutput->publish();
    } catch (const tools::Interrupted& e) {
        return stopped(e.signal);
    } catch (const tools::Stalled&) {
        fail(QStringLiteral("the database server did not answer within --timeout %1 s: the run "
                            "was abandoned")
                 .arg(options.timeoutSeconds));
        return tools::kFailed;
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return tools::kRefused;
    } catch (const db::DbError& e) {
        if (const int signal = control.signal())
            return stopped(signal);
        if (e.sqlState() == QLatin1String("25006"))
            fail(QStringLiteral("the database server only reads (read_only_sql_transaction): "
                                "the comparison writes its key sets (the branches, accounts "
                                "and kinds it selects) and cannot run on a read-only server "
                                "or a standby: use the primary server, with a user that may "
                                "write the key-set table"));
        else if (e.sqlState() == QLatin1String("57014") && options.timeoutSeconds > 0)
            fail(QStringLiteral("a statement ran longer than --timeout %1 s and was cancelled "
                                "by the server")
                     .arg(options.timeoutSeconds));
        else
            fail(QStringLiteral("database error: ") + e.message());
        return tools::kFailed;
    } catch (const Error& e) {
        fail(e.message());
        return tools::kFailed;
    }
    for (const QString& warning : std::as_const(warnings))
        fail(QStringLiteral("warning: ") + warning);
    query.close();
    connection.releaseHandle();
    return tools::kDone;
}
