// finctb-report: runs the balance comparison for one company, branch set and period and
// writes its rows as CSV and/or the conference report as PDF. Exit codes: 0 done, 1
// database or file error, 2 refused input.
#include "ComparisonRun.h"
#include "ConferencePdf.h"
#include "CsvWriter.h"
#include "ReportOptions.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/report/ReportError.h"
#include "reconciliation/BalanceStatement.h"

#include <QGuiApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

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

bool writeOut(const QString& path, const QByteArray& text)
{
    if (path == QLatin1String("-")) {
        QFile out;
        return out.open(stdout, QIODevice::WriteOnly) && out.write(text) == text.size() &&
               out.flush();
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Reports are laid out with real font metrics; the tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

    if (!options.pdfPath.isEmpty()) {
        try {
            tools::checkWritable(options.pdfPath);
        } catch (const tools::UsageError& e) {
            fail(QString::fromUtf8(e.what()));
            return 2;
        }
    }

    std::unique_ptr<PGconn, ConnectionCloser> handle(
        PQconnectdb(options.conninfo.toUtf8().constData()));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        fail(QStringLiteral("cannot connect to the database: ") +
             QString::fromUtf8(PQerrorMessage(handle.get())));
        return 2;
    }

    tools::CsvWriter csv;
    try {
        db::Connection connection(QStringLiteral("finctb-report"));
        connection.adopt(handle.get());
        db::Query query(connection);
        tools::runComparison(connection, query, options);
        csv.header(reconciliation::balanceColumns());
        for (query.first(); !query.eof(); query.next())
            csv.row(query);
        if (!options.pdfPath.isEmpty())
            tools::writeConferencePdf(connection, query, options, options.pdfPath);
        query.close();
        connection.releaseHandle();
    } catch (const report::ReportError& e) {
        fail(e.message());
        return 1;
    } catch (const tools::UsageError& e) {
        fail(QString::fromUtf8(e.what()));
        return 2;
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.message());
        return 1;
    }

    if (!options.csvPath.isEmpty() && !writeOut(options.csvPath, csv.text())) {
        fail(QStringLiteral("cannot write %1").arg(options.csvPath));
        return 1;
    }
    return 0;
}
