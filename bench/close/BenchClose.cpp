// Times keeping a close against the comparison it keeps: the month's comparison and its
// causes, as the tool runs them (2 part connections), then the store's save of that result
// (the first version) and its reopening (each further version), and reading the close back.
//   bench_close --db CONNINFO [--company N] [--branches 0,1,2] [--month 2024-06] [--runs R]
// The database must have the plug-in's schema (db/finctb/install) and no close of that search
// yet: each run adds a version. Prints the rows, the comparison's and the causes' best
// seconds, each save's and the best reopening's seconds with their ratio to the comparison,
// the read-back's, and the client's peak resident memory.
#include "balance/BalanceSearch.h"
#include "balance/CauseTables.h"
#include "balance/SearchSession.h"
#include "close/CloseStore.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>

using namespace finctb;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionCloser>;

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

struct Arguments
{
    QByteArray conninfo;
    double company = 1;
    QStringList branches{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    QDate month{2024, 6, 1};
    int runs = 3;
};

Arguments parse(const QStringList& args)
{
    Arguments a;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--db"))
            a.conninfo = value.toUtf8();
        else if (key == QLatin1String("--company"))
            a.company = value.toDouble();
        else if (key == QLatin1String("--branches"))
            a.branches = value.split(u',');
        else if (key == QLatin1String("--month"))
            a.month = QDate::fromString(value + QStringLiteral("-01"), Qt::ISODate);
        else if (key == QLatin1String("--runs"))
            a.runs = std::max(1, value.toInt());
        else
            throw std::runtime_error("unknown option " + key.toStdString());
    }
    if (a.conninfo.isEmpty() || !a.month.isValid())
        throw std::runtime_error("usage: bench_close --db CONNINFO [--company N] [--branches "
                                 "0,1,2] [--month YYYY-MM] [--runs R]");
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const Arguments a = parse(app.arguments());
        ConnectionPtr handle(PQconnectdb(a.conninfo.constData()));
        if (PQstatus(handle.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(handle.get()));
        db::Connection host(QStringLiteral("bench_close"));
        host.adopt(handle.get());
        db::ConnectionPool pool(QStringLiteral("bench_close parte"));
        pool.setSize(2);

        balance::BalanceSearch search;
        balance::BalanceParameters& p = search.parameters;
        p.codigoEmpresa = a.company;
        p.dataInicial = a.month;
        p.dataFinal = a.month.addMonths(1).addDays(-1);
        p.dataBase = p.dataFinal;
        balance::resolveBranches(host, search, a.branches);
        balance::SearchSession session(host, search, pool.connectionsLike(host));

        close::CloseStore store(host);
        if (!store.available())
            throw std::runtime_error("no schema finctb: run db/finctb/install first");

        double comparison = std::numeric_limits<double>::max();
        double causes = comparison, reopen = comparison, read = comparison;
        double firstSave = 0;
        int rows = 0, divergent = 0, keptRows = 0;
        for (int run = 0; run < a.runs; ++run) {
            db::Query query(host);
            QElapsedTimer timer;
            timer.start();
            std::optional<balance::ComparisonResult> result = session.compare(query);
            const double compared = seconds(timer);
            if (!result)
                throw std::runtime_error("the comparison was cancelled");
            timer.start();
            std::optional<balance::CauseTables> explained = session.explain(*result, true);
            const double explaining = seconds(timer);
            if (!explained)
                throw std::runtime_error("the causes were cancelled");
            query.close();
            rows = result->size();
            divergent = int(std::count_if(result->rows().cbegin(), result->rows().cend(),
                                          [](const auto& row) { return row.divergent(); }));

            // The first run keeps the first version; each further run a new one.
            timer.start();
            const close::CloseHeader kept =
                run == 0 && !store.current(close::CloseKey::of(result->search()))
                    ? store.save(*result, *explained)
                    : store.reopen(*result, *explained,
                                   QStringLiteral("medição %1").arg(run + 1));
            const double saving = seconds(timer);
            timer.start();
            keptRows = int(store.rows(kept.id).size());
            const double reading = seconds(timer);

            comparison = std::min(comparison, compared);
            causes = std::min(causes, explaining);
            if (kept.version == 1)
                firstSave = saving;
            else
                reopen = std::min(reopen, saving);
            read = std::min(read, reading);
            std::printf("run %d: comparison %.2f s, causes %.2f s, %s %.2f s (version %d), "
                        "read back %.2f s\n",
                        run + 1, compared, explaining, kept.version == 1 ? "save" : "reopen",
                        saving, kept.version, reading);
            std::fflush(stdout);
        }
        std::printf("rows %d (divergent %d, kept %d): comparison %.2f s, causes %.2f s", rows,
                    divergent, keptRows, comparison, causes);
        if (firstSave > 0)
            std::printf(", save %.2f s (%.2f x comparison)", firstSave, firstSave / comparison);
        if (reopen < std::numeric_limits<double>::max())
            std::printf(", reopen %.2f s (%.2f x comparison)", reopen, reopen / comparison);
        std::printf(", read back %.2f s, peak RSS %.0f MB\n", read, peakMegabytes());
        host.releaseHandle();
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_close: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_close: %s\n", e.what());
    }
    return 1;
}
