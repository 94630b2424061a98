// Times the balance comparison against a lower bound measured in the same run, and the
// divergence detail statement for the busiest client and the busiest supplier; with
// --statement causes, the causes of every difference against the comparison's own time.
//   bench_balance --db CONNINFO --scale N [--runs R] [--explain]
//                 [--statement balance|detail|both|causes]
//                 [--reference DIR] [--plan-cache auto|generic|custom] [--period month|year]
// Prints one line per period (and counterpart): scale, period, rows, statement seconds
// (with the balance: lower-bound seconds and their ratio), and the client's peak resident
// memory. The statement is sent as the windows send it (planned per call); its first call on
// the connection and the best of the further calls are shown. --plan-cache runs it instead
// as a prepared statement under that plan_cache_mode. --reference DIR also times the former
// literal statements kept in DIR (balance_statement.sql, detail_statement.sql) in the same
// run.
#include "dbutil/Routines.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "balance/BalanceParameters.h"
#include "balance/BalanceStatement.h"
#include "balance/CausesStatement.h"
#include "balance/DetailStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sys/resource.h>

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

    const QStringList lowerBoundSql =
        readLines(QCoreApplication::applicationDirPath() + QStringLiteral("/lower_bound.sql"));
    db::Query lowerBound(connection);
    lowerBound.setSql(lowerBoundSql);
    lowerBound.bindFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    lowerBound.bindDate(QStringLiteral("DATA_INICIAL"), p.dataInicial);
    lowerBound.bindDate(QStringLiteral("DATA_FINAL"), p.dataFinal);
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
    const QList<balance::ComparedRow> rows = balance::comparedRows(comparison);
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
    const QString which =
        value("--statement").isEmpty() ? QStringLiteral("balance") : value("--statement");
    const QString referenceDir = value("--reference");
    const QString planCache = value("--plan-cache");
    const QString onlyPeriod = value("--period");
    if (conninfo.isEmpty() ||
        !QStringList{"balance", "detail", "both", "causes"}.contains(which) ||
        !QStringList{"", "auto", "generic", "custom"}.contains(planCache) ||
        !QStringList{"", "month", "year"}.contains(onlyPeriod)) {
        std::fprintf(stderr, "usage: bench_balance --db CONNINFO --scale N [--runs R] [--explain] "
                             "[--statement balance|detail|both|causes] [--reference DIR] "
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
        const bool causes = which == QLatin1String("causes");
        const bool balance = !causes && which != QLatin1String("detail");
        const bool detail = !causes && which != QLatin1String("balance");
        const double client = detail
                                  ? busiest(connection, QStringLiteral("talor_fin.titulo_receber"),
                                            QStringLiteral("codigo_cliente"))
                                  : 0;
        const double supplier = detail
                                    ? busiest(connection, QStringLiteral("talor_fin.titulo_pagar"),
                                              QStringLiteral("codigo_fornecedor"))
                                    : 0;
        const bool prepared = !planCache.isEmpty();
        for (const Period& period : periods) {
            if (!onlyPeriod.isEmpty() && onlyPeriod != QLatin1String(period.name))
                continue;
            if (causes)
                benchCauses(connection, period, scale, runs, explain);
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
        connection.releaseHandle();
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_balance: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
