// Times the balance comparison against a lower bound measured in the same run, and the
// divergence detail statement for the busiest client and the busiest supplier; with
// --statement causes, the causes of every difference against the comparison's own time.
//   bench_balance --db CONNINFO --scale N [--runs R] [--explain]
//                 [--statement balance|detail|both|causes|parts|outer|history|divergence|window[,...]]
//                 [--connections N] [--reference DIR] [--plan-cache auto|generic|custom] [--period month|year]
// Prints one line per period (and counterpart): scale, period, rows, statement seconds
// (with the balance: lower-bound seconds and their ratio), and the client's peak resident
// memory. The statement is sent as the windows send it (planned per call); its first call on
// the connection and the best of the further calls are shown. --plan-cache runs it instead
// as a prepared statement under that plan_cache_mode. --reference DIR also times the former
// literal statements kept in DIR (balance_statement.sql, detail_statement.sql) in the same
// run. --statement parts compares the comparison as one statement (A) with the comparison in
// parts on N connections of the bench's own (B, default 2), interleaved with the lower bound
// (L A B L A B ..., --runs times, at least 5), and prints the medians, the server CPU time of
// each form (every backend it used, from /proc), when each part and the outer statement were
// sent and done within the run in parts (medians), and each part's time run alone. Several
// --statement values, comma-separated, run one after the other per period.
// --statement outer times only each part alone and the outer levels over their rows (best of
// --runs; --explain adds the outer levels' plan). --statement history times the twelve monthly balances of the busiest client and supplier,
// --statement divergence the dating of both their opening differences, then each one's
// detail window; --statement window that detail window alone.
#include "balance/BalanceSearch.h"
#include "balance/ComparisonParts.h"
#include "balance/ComparisonRun.h"
#include "dbutil/Routines.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "balance/BalanceParameters.h"
#include "balance/BalanceStatement.h"
#include "balance/CauseTables.h"
#include "balance/CausesStatement.h"
#include "balance/BalanceHistory.h"
#include "balance/DetailStatement.h"
#include "balance/DivergenceStart.h"
#include "balance/SearchSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace finctb;

namespace {

struct Period
{
    const char* name;
    QDate from;
    QDate to;
};

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The scan-and-sum the statement's time is compared with (lower_bound.sql beside the program).
void setLowerBound(db::Query& query, const balance::BalanceParameters& p)
{
    query.setSql(
        readLines(QCoreApplication::applicationDirPath() + QStringLiteral("/lower_bound.sql")));
    query.bindFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    query.bindDate(QStringLiteral("DATA_INICIAL"), p.dataInicial);
    query.bindDate(QStringLiteral("DATA_FINAL"), p.dataFinal);
}

double timedOpen(db::Query& query)
{
    query.close();
    QElapsedTimer timer;
    timer.start();
    query.open();
    return timer.nsecsElapsed() / 1e9;
}

// Best of `runs` timings of opening the query; returns seconds and leaves it open.
double bestOf(db::Query& query, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timedOpen(query));
    return best;
}

// A statement's first call on the connection, and the best of `runs` further calls.
struct PreparedTimes
{
    double first;
    double later;
};
PreparedTimes preparedTimes(db::Query& query, int runs, bool prepared)
{
    query.setPrepared(prepared);
    const double first = timedOpen(query);
    return {first, bestOf(query, runs)};
}

// The reference statement in `dir`, or nothing when no --reference was given.
QStringList referenceStatement(const QString& dir, const char* file)
{
    if (dir.isEmpty())
        return {};
    QStringList lines = readLines(dir + u'/' + QLatin1String(file));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.last().endsWith(u';'))
        lines.last().chop(1);
    return lines;
}

// " reference X s (Y x)" when a reference was timed.
void printReference(db::Connection& connection, const QStringList& reference,
                    const balance::BalanceParameters& p, int runs, int rows)
{
    if (reference.isEmpty())
        return;
    db::Query old(connection);
    old.setSql(reference);
    balance::bindBalanceParameters(old, p);
    const double seconds = bestOf(old, runs);
    std::printf("  reference %8.3f s%s", seconds,
                old.recordCount() == rows ? "" : "  (ROW COUNT DIFFERS)");
}

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void printPlan(db::Connection& connection, const QStringList& statement,
               const balance::BalanceParameters& p)
{
    db::Query plan(connection);
    plan.setSql(QStringList{QStringLiteral("EXPLAIN (ANALYZE, BUFFERS)")} + statement);
    balance::bindBalanceParameters(plan, p);
    plan.open();
    for (; !plan.eof(); plan.next())
        std::printf("%s\n", qPrintable(plan.fieldAt(0).asString()));
}

// The counterpart with the most titles issued in 2024 among the companies of the scope.
double busiest(db::Connection& connection, const QString& title, const QString& counterpart)
{
    db::Query q(connection);
    q.setSql({QStringLiteral("SELECT %1 FROM %2 WHERE codigo_empresa IN (1, 2, 3)")
                  .arg(counterpart, title),
              QStringLiteral("   AND data_emissao BETWEEN DATE '2024-01-01' AND DATE '2024-12-31'"),
              QStringLiteral(" GROUP BY %1 ORDER BY count(*) DESC, %1 LIMIT 1").arg(counterpart)});
    q.open();
    return q.fieldAt(0).asFloat();
}

void benchBalance(db::Connection& connection, const Period& period, const QString& scale, int runs,
                  bool explain, const QStringList& reference, bool prepared)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = period.from;
    p.dataFinal = p.dataBase = period.to;

    db::Query lowerBound(connection);
    setLowerBound(lowerBound, p);
    const double lowerSeconds = bestOf(lowerBound, runs);

    db::Query statement(connection);
    statement.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(statement, p);
    const PreparedTimes t = preparedTimes(statement, runs, prepared);
    std::printf("scale %-4s %-5s rows %7d  statement %8.3f s (first call %8.3f s)  lower bound "
                "%8.3f s  ratio %5.2f",
                qPrintable(scale), period.name, statement.recordCount(), t.later, t.first,
                lowerSeconds, t.later / lowerSeconds);
    printReference(connection, reference, p, runs, statement.recordCount());
    std::printf("  client peak RSS %ld MB\n", peakResidentKb() / 1024);
    std::fflush(stdout);
    if (explain)
        printPlan(connection, balance::balanceStatement(), p);
}

// The detail as its window binds it: one counterpart, advances as ordinary titles.
void benchDetail(db::Connection& connection, const Period& period, const QString& scale, int runs,
                 bool explain, const char* kind, double code, const QStringList& reference,
                 bool prepared)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = period.from;
    p.dataFinal = p.dataBase = period.to;
    p.codigoFavorecido = code;
    p.adiantamento = true;

    db::Query statement(connection);
    statement.setSql(balance::detailStatement());
    balance::bindBalanceParameters(statement, p);
    const PreparedTimes t = preparedTimes(statement, runs, prepared);
    std::printf("scale %-4s %-5s detail of %-8s %7.0f  rows %5d  statement %8.3f s (first call "
                "%8.3f s)",
                qPrintable(scale), period.name, kind, code, statement.recordCount(), t.later,
                t.first);
    printReference(connection, reference, p, runs, statement.recordCount());
    std::printf("  client peak RSS %ld MB\n", peakResidentKb() / 1024);
    std::fflush(stdout);
    if (explain)
        printPlan(connection, balance::detailStatement(), p);
}

// The causes of the whole search's differences, as the consultation reads them after its rows,
// beside the comparison itself.
// The monthly balances of one counterpart over the twelve months up to the period's end, as
// the detail's chart asks for them.
void benchHistory(db::Connection& connection, const Period& period, const QString& scale, int runs,
                  const char* kind, double code)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = period.from;
    p.dataFinal = p.dataBase = period.to;
    p.codigoFavorecido = code;

    db::Query statement(connection);
    statement.setSql(balance::balanceHistoryStatement());
    balance::bindBalanceParameters(statement, p);
    statement.bindDate(QStringLiteral("MES_INICIAL"), period.to.addMonths(-11));
    const PreparedTimes t = preparedTimes(statement, runs, false);
    std::printf("scale %-4s %-5s history of %-8s %7.0f  rows %5d  statement %8.3f s (first call "
                "%8.3f s)\n",
                qPrintable(scale), period.name, kind, code, statement.recordCount(), t.later,
                t.first);
    std::fflush(stdout);
}

// The dating of the opening differences of the busiest client and supplier: both at once,
// as a whole search dates its rows, then each alone, its code bound, as its detail does.
void benchDivergence(db::Connection& connection, const Period& period, const QString& scale,
                     int runs, double client, double supplier)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = period.from;
    p.dataFinal = p.dataBase = period.to;
    const auto bindRows = [](db::Query& query, const QString& codes, const QString& sides,
                             const QString& counts) {
        query.bindText(QStringLiteral("DATAR_CODIGO"), codes);
        query.bindText(QStringLiteral("DATAR_LADO"), sides);
        query.bindText(QStringLiteral("DATAR_LINHAS"), counts);
    };

    db::Query statement(connection);
    statement.setSql(balance::divergenceStatement());
    balance::bindBalanceParameters(statement, p);
    bindRows(statement, QStringLiteral("{%1,%2}").arg(qint64(client)).arg(qint64(supplier)),
             QStringLiteral("{C,F}"), QStringLiteral("{1,1}"));
    const PreparedTimes t = preparedTimes(statement, runs, false);
    std::printf("scale %-4s %-5s divergence of %7.0f and %7.0f  rows %5d  statement %8.3f s "
                "(first call %8.3f s)\n",
                qPrintable(scale), period.name, client, supplier, statement.recordCount(), t.later,
                t.first);
    std::fflush(stdout);

    for (const auto& [code, side] : {std::pair{client, "C"}, std::pair{supplier, "F"}}) {
        balance::BalanceParameters one = p;
        one.codigoFavorecido = code;
        db::Query single(connection);
        single.setSql(balance::divergenceStatement());
        balance::bindBalanceParameters(single, one);
        bindRows(single, QStringLiteral("{%1}").arg(qint64(code)),
                 QStringLiteral("{%1}").arg(QLatin1String(side)), QStringLiteral("{1}"));
        const PreparedTimes s = preparedTimes(single, runs, false);
        std::printf("scale %-4s %-5s divergence of %7.0f alone  rows %5d  statement %8.3f s "
                    "(first call %8.3f s)\n",
                    qPrintable(scale), period.name, code, single.recordCount(), s.later, s.first);
        std::fflush(stdout);
    }
}

// Everything the detail window runs for one row, as its session runs it: the code's kinds,
// the detail, the causes of its documents, the dating of its opening difference, its
// monthly balances.
void benchDetailWindow(db::Connection& connection, const Period& period, const QString& scale,
                       int runs, double code)
{
    balance::BalanceSearch search;
    search.parameters.codigoEmpresa = 1;
    search.parameters.dataInicial = period.from;
    search.parameters.dataFinal = search.parameters.dataBase = period.to;
    search.parameters.adiantamento = true;
    search.parameters.codigoFavorecido = code;
    search.branchIds = {0, 11, 12};
    balance::SearchSession session(connection, search);
    db::Query comparison(connection);
    const std::optional<balance::ComparisonResult> result = session.compare(comparison);
    if (!result || result->isEmpty()) {
        std::printf("scale %-4s %-5s detail window of %7.0f: no row\n", qPrintable(scale),
                    period.name, code);
        return;
    }
    double best = 1e9, earlierBest = 1e9;
    int documents = 0;
    QString since = QStringLiteral("no opening difference");
    for (int run = 0; run < std::max(runs, 1); ++run) {
        db::Query rows(connection);
        QElapsedTimer timer;
        timer.start();
        const std::optional<balance::CounterpartDetail> detail =
            session.detail(result->row(0), rows);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        documents = rows.recordCount();
        if (!detail)
            return;
        if (detail->divergingSince.isValid())
            since = QStringLiteral("diverging since %1")
                        .arg(detail->divergingSince.toString(QStringLiteral("yyyy-MM-dd")));
        // "Causas do período anterior", when the opening difference began before the period.
        if (detail->earlierToExplain()) {
            timer.restart();
            session.earlierCauses(*detail);
            earlierBest = std::min(earlierBest, timer.nsecsElapsed() / 1e9);
        }
    }
    std::printf("scale %-4s %-5s detail window of %7.0f  %5d document rows  all its statements "
                "%8.3f s  (%s",
                qPrintable(scale), period.name, code, documents, best, qPrintable(since));
    if (earlierBest < 1e9)
        std::printf("; earlier causes %8.3f s", earlierBest);
    std::printf(")\n");
    std::fflush(stdout);
}

void benchCauses(db::Connection& connection, const Period& period, const QString& scale, int runs,
                 bool explain)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = period.from;
    p.dataFinal = p.dataBase = period.to;
    p.adiantamento = true;

    db::Query comparison(connection);
    comparison.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(comparison, p);
    const double comparisonSeconds = bestOf(comparison, runs);
    QList<balance::ComparedRow> rows;
    const balance::ComparisonResult result = balance::ComparisonResult::read(comparison, {});
    for (const balance::ComparisonRow& row : result.rows())
        rows << balance::comparedRowOf(row);
    const auto divergent = std::count_if(rows.begin(), rows.end(),
                                         [](const balance::ComparedRow& r) { return r.divergent; });

    db::Query causes(connection);
    causes.setSql(balance::causesStatement());
    balance::bindBalanceParameters(causes, p);
    const double causesSeconds = bestOf(causes, runs);
    QElapsedTimer assigning;
    assigning.start();
    const QList<balance::RowCauses> explained =
        balance::explainDifferences(connection, p, rows);
    std::printf("scale %-4s %-5s rows %7lld  divergent %6lld  comparison %8.3f s  causes %8.3f s "
                "(%5.2f x; %d cause rows; statement and assignment %8.3f s)  client peak RSS %ld "
                "MB\n",
                qPrintable(scale), period.name, static_cast<long long>(rows.size()),
                static_cast<long long>(divergent), comparisonSeconds, causesSeconds,
                causesSeconds / comparisonSeconds, causes.recordCount(),
                assigning.nsecsElapsed() / 1e9, peakResidentKb() / 1024);
    std::fflush(stdout);
    if (explained.size() != divergent)
        std::printf("  EXPLAINED ROWS DIFFER: %lld\n", static_cast<long long>(explained.size()));
    if (explain)
        printPlan(connection, balance::causesStatement(), p);
}

// User and system CPU seconds the server process `pid` has used so far (it runs on this
// machine: the bench connects through a local socket).
double processCpuSeconds(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

double cpuOf(const std::vector<int>& pids)
{
    double seconds = 0;
    for (int pid : pids)
        seconds += processCpuSeconds(pid);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every cell of two results as text; empty when they agree.
QString differenceBetween(const db::Query& a, const db::Query& b)
{
    if (a.recordCount() != b.recordCount() || a.fieldCount() != b.fieldCount())
        return QStringLiteral("%1 rows against %2").arg(a.recordCount()).arg(b.recordCount());
    for (int r = 0; r < a.recordCount(); ++r)
        for (int c = 0; c < a.fieldCount(); ++c)
            if (a.cell(r, c).asString() != b.cell(r, c).asString())
                return QStringLiteral("row %1 column %2").arg(r + 1).arg(c + 1);
    return {};
}

// Where the time goes: each part alone on one connection, then the outer levels over
// their rows (as the run sends them, rows as parameters), best of `runs`.
void benchPartsAlone(db::Connection& connection, const balance::BalanceSearch& search,
                     int connections, int runs, bool explain)
{
    const balance::BalanceParameters& p = search.parameters;
    writeKeySets(connection, search);
    const std::vector<balance::ComparisonPart>& parts = balance::comparisonParts(connections);
    std::vector<std::unique_ptr<db::Query>> rows;
    for (const balance::ComparisonPart& part : parts) {
        auto q = std::make_unique<db::Query>(connection);
        q->setSql(part.statement);
        balance::bindBalanceParameters(*q, p);
        const double seconds = bestOf(*q, runs); // leaves the part's rows open for the outer levels
        std::printf("    %-44s %8.3f s  %7d rows\n", qPrintable(part.name), seconds,
                    q->recordCount());
        rows.push_back(std::move(q));
    }
    std::vector<const db::Query*> partRows;
    for (const auto& q : rows)
        partRows.push_back(q.get());
    QElapsedTimer timer;
    timer.start();
    db::Query outer(connection);
    balance::setOuterStatement(outer, parts, partRows);
    balance::bindBalanceParameters(outer, p);
    const double shipping = timer.nsecsElapsed() / 1e9;
    const double outerSeconds = bestOf(outer, runs);
    std::printf("    %-44s %8.3f s  %7d rows (the rows as parameters: %.3f s)\n",
                "outer levels", outerSeconds, outer.recordCount(), shipping);
    std::fflush(stdout);
    if (explain) {
        db::Query plan(connection);
        balance::setOuterStatement(plan, parts, partRows); // binds the rows' arrays too
        plan.setSql(QStringList{QStringLiteral("EXPLAIN (ANALYZE, BUFFERS)")} + outer.sql());
        balance::bindBalanceParameters(plan, p);
        plan.open();
        for (; !plan.eof(); plan.next())
            std::printf("%s\n", qPrintable(plan.fieldAt(0).asString()));
    }
}

void benchParts(db::Connection& connection, db::ConnectionPool& pool, const Period& period,
                const QString& scale, int runs, bool explain)
{
    balance::BalanceSearch search;
    search.parameters.codigoEmpresa = 1;
    search.parameters.dataInicial = period.from;
    search.parameters.dataFinal = search.parameters.dataBase = period.to;
    search.branchIds = {0, 11, 12};
    const balance::BalanceParameters& p = search.parameters;

    db::Query lowerBound(connection);
    setLowerBound(lowerBound, p);

    const std::vector<db::Connection*> parts = pool.connectionsLike(connection);
    if (int(parts.size()) != pool.size())
        throw Error(QStringLiteral("only %1 of %2 part connections opened")
                        .arg(parts.size())
                        .arg(pool.size()));
    std::vector<int> hostPid{PQbackendPID(connection.handle())};
    std::vector<int> allPids = hostPid;
    for (db::Connection* part : parts)
        allPids.push_back(PQbackendPID(part->handle()));

    db::Query whole(connection), inParts(connection);
    std::vector<double> bound, single, parallel, singleCpu, parallelCpu;
    std::vector<std::vector<double>> sent, done; // per step of the run in parts, per round
    QStringList stepNames;
    // The first call of each form is left out of the medians: the plan caches and the server
    // processes' memory warm up there.
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        lowerBound.close();
        lowerBound.open();
        const double l = timer.nsecsElapsed() / 1e9;

        double cpu = cpuOf(hostPid);
        timer.restart();
        if (!balance::ComparisonRun(whole, search, {}).open())
            throw Error(QStringLiteral("cancelled"));
        const double a = timer.nsecsElapsed() / 1e9;
        const double aCpu = cpuOf(hostPid) - cpu;

        cpu = cpuOf(allPids);
        timer.restart();
        balance::ComparisonRun run(inParts, search, parts);
        if (!run.open() || !run.ranInParts())
            throw Error(QStringLiteral("the comparison did not run in parts"));
        const double b = timer.nsecsElapsed() / 1e9;
        const double bCpu = cpuOf(allPids) - cpu;
        std::printf("  run %d: bound %.3f s  one statement %.3f s (server CPU %.2f s)  parts "
                    "%.3f s (server CPU %.2f s)\n",
                    i, l, a, aCpu, b, bCpu);
        std::fflush(stdout);
        if (i == 0)
            continue;
        bound.push_back(l);
        single.push_back(a);
        parallel.push_back(b);
        singleCpu.push_back(aCpu);
        parallelCpu.push_back(bCpu);
        const std::vector<balance::ComparisonRun::Step>& steps = run.steps();
        sent.resize(steps.size());
        done.resize(steps.size());
        stepNames.clear();
        for (std::size_t s = 0; s < steps.size(); ++s) {
            stepNames << steps[s].name;
            sent[s].push_back(steps[s].sent);
            done[s].push_back(steps[s].done);
        }
    }
    const QString difference = differenceBetween(whole, inParts);
    const double l = median(bound), a = median(single), b = median(parallel);
    std::printf("scale %-4s %-5s rows %7d  bound %7.3f s  one statement %7.3f s (%5.2f x, CPU "
                "%6.2f s)  in parts on %d %7.3f s (%5.2f x, CPU %6.2f s, %4.2f of one)  %s  "
                "client peak RSS %ld MB\n",
                qPrintable(scale), period.name, whole.recordCount(), l, a, a / l,
                median(singleCpu), int(parts.size()), b, b / l, median(parallelCpu),
                median(parallelCpu) / median(singleCpu),
                difference.isEmpty() ? "same rows" : qPrintable("ROWS DIFFER: " + difference),
                peakResidentKb() / 1024);
    std::printf("  within the run in parts on %d (medians; seconds since it began):\n",
                int(parts.size()));
    for (std::size_t s = 0; s < sent.size(); ++s)
        std::printf("    %-44s sent %7.3f  done %7.3f  (%6.3f s)\n", qPrintable(stepNames[qsizetype(s)]),
                    median(sent[s]), median(done[s]), median(done[s]) - median(sent[s]));

    benchPartsAlone(connection, search, int(parts.size()), 2, explain);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const char* option) {
        const qsizetype i = args.indexOf(QLatin1String(option));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const QString conninfo = value("--db");
    const QString scale = value("--scale");
    const bool explain = args.contains(QLatin1String("--explain"));
    const int runs = value("--runs").isEmpty() ? 2 : value("--runs").toInt();
    // One or several, comma-separated, run in this order per period: parts,causes,divergence.
    const QStringList which =
        (value("--statement").isEmpty() ? QStringLiteral("balance") : value("--statement"))
            .split(u',');
    const QStringList known{"balance", "detail",  "both",      "causes",
                            "parts",   "history", "divergence", "outer",
                            "window"};
    const QString referenceDir = value("--reference");
    const QString planCache = value("--plan-cache");
    const QString onlyPeriod = value("--period");
    if (conninfo.isEmpty() ||
        !std::all_of(which.begin(), which.end(),
                     [&](const QString& w) { return known.contains(w); }) ||
        !QStringList{"", "auto", "generic", "custom"}.contains(planCache) ||
        !QStringList{"", "month", "year"}.contains(onlyPeriod)) {
        std::fprintf(stderr, "usage: bench_balance --db CONNINFO --scale N [--runs R] [--explain] "
                             "[--statement balance|detail|both|causes|parts|outer|history|divergence|window"
                             "[,...]] [--connections N] [--reference DIR] "
                             "[--plan-cache auto|generic|custom] [--period month|year]\n");
        return 2;
    }

    std::unique_ptr<PGconn, ConnectionCloser> handle(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(handle.get()));
        return 2;
    }
    try {
        db::Connection connection(QStringLiteral("bench"));
        connection.adopt(handle.get());
        if (!planCache.isEmpty()) {
            db::Query mode(connection);
            mode.setSql({planCache == QLatin1String("auto")
                             ? QStringLiteral("SET plan_cache_mode = auto")
                             : QStringLiteral("SET plan_cache_mode = force_%1_plan").arg(planCache)});
            mode.exec();
        }
        const QStringList balanceReference =
            referenceStatement(referenceDir, "balance_statement.sql");
        const QStringList detailReference = referenceStatement(referenceDir, "detail_statement.sql");
        dbutil::LimpaClausulaIn(4, connection);
        for (double branch : {0.0, 11.0, 12.0})
            dbutil::InsereClausulaIn(4, dbutil::Variant::real(branch), connection);

        const Period periods[] = {{"month", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                                  {"year", QDate(2024, 1, 1), QDate(2024, 12, 31)}};
        const bool causes = which.contains(QLatin1String("causes"));
        const bool inParts = which.contains(QLatin1String("parts"));
        const bool outerOnly = which.contains(QLatin1String("outer"));
        const bool history = which.contains(QLatin1String("history"));
        const bool divergence = which.contains(QLatin1String("divergence"));
        const bool window = divergence || which.contains(QLatin1String("window"));
        const bool balance =
            which.contains(QLatin1String("balance")) || which.contains(QLatin1String("both"));
        const bool detail =
            which.contains(QLatin1String("detail")) || which.contains(QLatin1String("both"));
        db::ConnectionPool pool(QStringLiteral("bench part"));
        pool.setSize(value("--connections").isEmpty() ? 2 : value("--connections").toInt());
        const bool counterparts = detail || history || window;
        const double client = counterparts
                                  ? busiest(connection, QStringLiteral("talor_fin.titulo_receber"),
                                            QStringLiteral("codigo_cliente"))
                                  : 0;
        const double supplier = counterparts
                                    ? busiest(connection, QStringLiteral("talor_fin.titulo_pagar"),
                                              QStringLiteral("codigo_fornecedor"))
                                    : 0;
        const bool prepared = !planCache.isEmpty();
        for (const Period& period : periods) {
            if (!onlyPeriod.isEmpty() && onlyPeriod != QLatin1String(period.name))
                continue;
            if (causes)
                benchCauses(connection, period, scale, runs, explain);
            if (history) {
                benchHistory(connection, period, scale, runs, "client", client);
                benchHistory(connection, period, scale, runs, "supplier", supplier);
            }
            if (divergence)
                benchDivergence(connection, period, scale, runs, client, supplier);
            if (window) {
                benchDetailWindow(connection, period, scale, runs, client);
                benchDetailWindow(connection, period, scale, runs, supplier);
            }
            if (outerOnly) {
                balance::BalanceSearch search;
                search.parameters.codigoEmpresa = 1;
                search.parameters.dataInicial = period.from;
                search.parameters.dataFinal = search.parameters.dataBase = period.to;
                search.branchIds = {0, 11, 12};
                std::printf("scale %-4s %-5s each part alone, then the outer levels:\n",
                            qPrintable(scale), period.name);
                benchPartsAlone(connection, search, pool.size(), runs, explain);
            }
            if (inParts)
                benchParts(connection, pool, period, scale, std::max(runs, 5), explain);
            if (balance)
                benchBalance(connection, period, scale, runs, explain, balanceReference,
                             prepared);
            if (detail) {
                benchDetail(connection, period, scale, runs, explain, "client", client,
                            detailReference, prepared);
                benchDetail(connection, period, scale, runs, explain, "supplier", supplier,
                            detailReference, prepared);
            }
        }
        pool.close();
        connection.releaseHandle();
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_balance: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
