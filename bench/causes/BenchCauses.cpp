// The whole search's causes beside the plain comparison, on the fault world (every movement
// posted, then each fault injected at known counterparts) grown to many counterparts with
// few movements each: three titles a counterpart, clients and suppliers in equal numbers.
//   bench_causes --db CONNINFO [--counterparts N] [--connections LIST] [--runs R]
// Builds the world in the database (which must hold the empty host schema) and commits it;
// then, for each number of part connections in LIST (default "2,0": the tool's default and
// one statement), times the comparison and the causes with their dating
// (SearchSession::explain(result, true)), best of R runs (default 3) each, and the causes
// without the dating, to show what the dating adds. Every run's causes are checked: each
// row's parts add up to its four differences, the divergent rows are those the faults moved,
// and the amounts found under each cause are those injected under it; a wrong answer ends
// the program with status 1.
#include "FaultWorld.h"
#include "HostWorld.h"

#include "balance/BalanceSearch.h"
#include "balance/CauseTables.h"
#include "balance/SearchSession.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

using namespace finctb;
using balance::Cause;
using balance::Differences;
using core::Decimal;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionCloser>;

ConnectionPtr connect(const QByteArray& conninfo)
{
    ConnectionPtr conn(PQconnectdb(conninfo.constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
}

void execute(PGconn* conn, const char* sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql), PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + " in: " + sql);
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The process's peak resident memory since the last reset, in MB; each configuration resets
// it so that its figure is its own (Linux: writing 5 to clear_refs resets the peak).
class PeakMemory
{
public:
    static void reset()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
    static double megabytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_maxrss) / 1024;
    }
};

// The fault world at `counterparts` (half clients, half suppliers), committed, its
// statistics taken as a database in use has them. What each fault did, by code and cause.
struct BuiltWorld
{
    QMap<test::FaultWorld::Key, Differences> expected;
    QSet<qint64> moved; // the codes some fault moved
    balance::BalanceSearch search;
    double buildSeconds = 0;
    double analyzeSeconds = 0;
};

BuiltWorld buildWorld(const QByteArray& conninfo, int counterparts)
{
    BuiltWorld built;
    ConnectionPtr conn = connect(conninfo);
    QElapsedTimer timer;
    timer.start();
    // The fault world's temporary tables go at the commit.
    execute(conn.get(), "BEGIN");
    test::HostWorld host(conn.get());
    test::FaultWorld world(host, counterparts / 2);
    world.balancesFromPostings();
    world.inject();
    world.balancesFromPostings();
    world.adjustBalances();
    execute(conn.get(), "COMMIT");
    built.buildSeconds = seconds(timer);
    timer.start();
    execute(conn.get(), "VACUUM ANALYZE");
    built.analyzeSeconds = seconds(timer);

    built.expected = world.expected();
    for (auto it = built.expected.cbegin(); it != built.expected.cend(); ++it)
        if (!it.value().isZero())
            built.moved.insert(it.key().first);
    built.search.parameters = world.parameters();
    for (double branch : world.keys().branches)
        built.search.branchIds << branch;
    for (double account : world.keys().accounts)
        built.search.accounts << qint64(account);
    return built;
}

double number(const Decimal& d)
{
    return d.toString().toDouble();
}

QList<Decimal> amountsOf(const Differences& d)
{
    return {d.opening, d.debits, d.credits, d.closing};
}

double magnitude(const Differences& d)
{
    double sum = 0;
    for (const Decimal& a : amountsOf(d))
        sum += std::fabs(number(a));
    return sum;
}

// What a configuration's causes are checked against: the first failure, if any, and the
// share of the injected amounts found under their own cause and of the amounts attributed
// that were injected there.
struct Check
{
    QString failure;
    double recall = 0;
    double precision = 0;
};

Check checkCauses(const BuiltWorld& world, const balance::ComparisonResult& result,
                  const balance::CauseTables& causes)
{
    Check check;
    // By code: past 4,000 counterparts a client and a supplier share some codes (clients
    // 1001..., suppliers 5001...), each on its own row.
    QSet<qint64> divergent;
    int divergentRows = 0;
    for (const balance::ComparisonRow& row : result.rows())
        if (balance::comparedRowOf(row).divergent) {
            divergent.insert(row.code);
            ++divergentRows;
        }
    if (divergent != world.moved)
        check.failure = QStringLiteral("%1 divergent codes, %2 moved by a fault")
                            .arg(divergent.size())
                            .arg(world.moved.size());
    if (causes.rows().size() != divergentRows && check.failure.isEmpty())
        check.failure = QStringLiteral("%1 rows explained of %2 divergent")
                            .arg(causes.rows().size())
                            .arg(divergentRows);

    QMap<test::FaultWorld::Key, Differences> found;
    for (const balance::RowCauses& row : causes.rows()) {
        Differences sum;
        for (const balance::CausePart& part : row.parts) {
            sum += part.amounts;
            found[{row.row.code, part.cause}] += part.amounts;
        }
        if (!(sum == row.row.difference) && check.failure.isEmpty())
            check.failure = QStringLiteral("%1 (%2): its parts do not add up to its differences")
                                .arg(row.row.code)
                                .arg(row.row.tipo);
    }

    double injected = 0, attributed = 0, right = 0;
    // Every code and cause injected or found (the map for its ordered, hash-free keys).
    QMap<test::FaultWorld::Key, bool> keys;
    for (auto it = world.expected.cbegin(); it != world.expected.cend(); ++it)
        keys.insert(it.key(), true);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        keys.insert(it.key(), true);
    for (const test::FaultWorld::Key& key : keys.keys()) {
        const Differences want = world.expected.value(key), got = found.value(key);
        injected += magnitude(want);
        attributed += magnitude(got);
        const QList<Decimal> w = amountsOf(want), g = amountsOf(got);
        for (int k = 0; k < 4; ++k)
            if (!w[k].isZero() && w[k].sign() == g[k].sign())
                right += std::min(std::fabs(number(w[k])), std::fabs(number(g[k])));
    }
    check.recall = injected > 0 ? right / injected : 1;
    check.precision = attributed > 0 ? right / attributed : 1;
    if ((check.recall < 0.99 || check.precision < 0.99) && check.failure.isEmpty())
        check.failure = QStringLiteral("recall %1 %, precision %2 %")
                            .arg(100 * check.recall, 0, 'f', 1)
                            .arg(100 * check.precision, 0, 'f', 1);
    return check;
}

// One configuration's figures: the best run of each step.
struct Figures
{
    int connections = 0;
    bool ranInParts = false;
    int rows = 0;
    int divergent = 0;
    int causeDocuments = 0; // the causes statement's rows
    int causeParts = 0;     // the explained rows' parts, one per cause of a row
    int datedOpenings = 0;  // opening parts with a start
    double comparison = 1e30;
    double causes = 1e30;
    double undated = 1e30; // the same causes without their dating, for where the time goes
    double peakMegabytes = 0;
    Check check;
};

Figures measure(db::Connection& host, db::ConnectionPool& pool, const BuiltWorld& world,
                int connections, int runs)
{
    Figures f;
    f.connections = connections;
    PeakMemory::reset();
    pool.setSize(connections);
    balance::SearchSession session(host, world.search,
                                   connections > 0 ? pool.connectionsLike(host)
                                                   : std::vector<db::Connection*>{});
    for (int run = 0; run < runs; ++run) {
        db::Query rows(host);
        QElapsedTimer timer;
        timer.start();
        std::optional<balance::ComparisonResult> result = session.compare(rows);
        const double compared = seconds(timer);
        if (!result)
            throw std::runtime_error("the comparison was cancelled");
        f.ranInParts = session.ranInParts();
        timer.start();
        std::optional<balance::CauseTables> causes = session.explain(*result, true);
        const double explained = seconds(timer);
        if (!causes)
            throw std::runtime_error("the causes were cancelled");
        f.comparison = std::min(f.comparison, compared);
        f.causes = std::min(f.causes, explained);

        f.rows = result->size();
        f.divergent = 0;
        for (const balance::ComparisonRow& row : result->rows())
            f.divergent += balance::comparedRowOf(row).divergent ? 1 : 0;
        f.causeDocuments = int(causes->documents().size());
        f.causeParts = f.datedOpenings = 0;
        for (const balance::RowCauses& row : causes->rows())
            for (const balance::CausePart& part : row.parts) {
                ++f.causeParts;
                f.datedOpenings += part.divergingSince.has_value() ? 1 : 0;
            }
        const Check check = checkCauses(world, *result, *causes);
        if (run == 0 || !check.failure.isEmpty())
            f.check = check;
        // Not held beside the undated ones: the peak is that of one set of causes.
        causes.reset();
        timer.start();
        if (!session.explain(*result, false))
            throw std::runtime_error("the causes were cancelled");
        const double undated = seconds(timer);
        f.undated = std::min(f.undated, undated);
        std::fprintf(stderr,
                     "  %d part connections, run %d: comparison %.2f s, causes %.2f s, "
                     "undated %.2f s\n",
                     connections, run + 1, compared, explained, undated);
    }
    f.peakMegabytes = PeakMemory::megabytes();
    return f;
}

QList<int> connectionCounts(const QString& list)
{
    QList<int> counts;
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 8)
            return {};
        counts << n;
    }
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const char* option, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(option));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QByteArray conninfo = value("--db", {}).toUtf8();
    const int counterparts = value("--counterparts", QStringLiteral("10000")).toInt();
    const QList<int> connections = connectionCounts(value("--connections", QStringLiteral("2,0")));
    const int runs = value("--runs", QStringLiteral("3")).toInt();
    if (conninfo.isEmpty() || counterparts < 2 || connections.isEmpty() || runs < 1) {
        std::fprintf(stderr, "usage: bench_causes --db CONNINFO [--counterparts N]"
                             " [--connections LIST] [--runs R]\n");
        return 2;
    }

    try {
        const BuiltWorld world = buildWorld(conninfo, counterparts);
        std::printf("fault world: %d clients and %d suppliers, built in %.1f s, analyzed in "
                    "%.1f s; %lld codes moved by a fault\n",
                    counterparts / 2, counterparts / 2, world.buildSeconds, world.analyzeSeconds,
                    static_cast<long long>(world.moved.size()));

        ConnectionPtr handle = connect(conninfo);
        db::Connection host(QStringLiteral("bench"));
        host.adopt(handle.get());
        db::ConnectionPool pool(QStringLiteral("bench parte"));
        std::vector<Figures> figures;
        for (int n : connections)
            figures.push_back(measure(host, pool, world, n, runs));
        pool.close();
        host.releaseHandle();

        std::printf("best of %d | part connections | rows | divergent | cause documents | cause "
                    "parts | dated openings | comparison | causes | ratio | causes undated | peak RSS | "
                    "recall | "
                    "precision | check\n",
                    runs);
        bool ok = true;
        for (const Figures& f : figures) {
            std::printf("| %d%s | %d | %d | %d | %d | %d | %.2f s | %.2f s | %.2f | %.2f s | "
                        "%.0f MB | "
                        "%.1f %% | %.1f %% | %s |\n",
                        f.connections, f.ranInParts ? " (in parts)" : " (one statement)", f.rows,
                        f.divergent, f.causeDocuments, f.causeParts, f.datedOpenings,
                        f.comparison, f.causes, f.causes / f.comparison, f.undated,
                        f.peakMegabytes,
                        100 * f.check.recall, 100 * f.check.precision,
                        f.check.failure.isEmpty() ? "ok" : qPrintable(f.check.failure));
            ok &= f.check.failure.isEmpty();
        }
        // The same causes whichever way the statements ran.
        for (const Figures& f : figures)
            if (f.causeDocuments != figures.front().causeDocuments ||
                f.causeParts != figures.front().causeParts || f.rows != figures.front().rows) {
                std::printf("the configurations found different causes\n");
                ok = false;
            }
        return ok ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_causes: %s\n", qPrintable(e.message()));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_causes: %s\n", e.what());
        return 2;
    }
}
