// Searches while the server ends the library's idle part connections: a second session, on a
// thread of its own, terminates them every few seconds (pg_terminate_backend), always between
// two searches, as an idle-session timeout or a DBA does. Every search must still give the
// first search's rows.
//   bench_reopen --db CONNINFO [--searches N] [--every SECONDS] [--connections N]
// Prints the searches, the failures, how many in parts and as one statement, how many part
// connections the server ended and how many the library opened again, and the times.
#include "balance/BalanceSearch.h"
#include "balance/SearchSession.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace finctb;

namespace {

struct ConnectionCloser
{
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionCloser>;

// The demo's March 2025 for every branch of company 1.
balance::BalanceSearch demoSearch()
{
    balance::BalanceSearch search;
    search.parameters.codigoEmpresa = 1;
    search.parameters.dataInicial = QDate(2025, 3, 1);
    search.parameters.dataFinal = search.parameters.dataBase = QDate(2025, 3, 31);
    search.parameters.adiantamento = true;
    search.branchIds = {0, 11, 12, 13, 15};
    return search;
}

// Every cell of the result, in order, as one digest.
QByteArray digestOf(const db::Query& rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int r = 0; r < rows.recordCount(); ++r)
        for (int c = 0; c < rows.fieldCount(); ++c) {
            hash.addData(rows.cell(r, c).asString().toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
    return hash.result();
}

QSet<int> backendPids(const std::vector<db::Connection*>& connections)
{
    QSet<int> pids;
    for (db::Connection* connection : connections)
        if (connection->isOpen())
            pids.insert(PQbackendPID(connection->handle()));
    return pids;
}

// The second session: every `every` milliseconds, at the next gap between two searches,
// ends every other client backend of the database (the part connections) and waits until
// each has gone.
class Terminator
{
public:
    Terminator(const QByteArray& conninfo, int hostPid, int every)
        : conn_(PQconnectdb(conninfo.constData())), hostPid_(hostPid), every_(every)
    {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw Error(QString::fromUtf8(PQerrorMessage(conn_.get())));
        thread_ = std::thread([this] { loop(); });
    }
    ~Terminator()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Terminator(const Terminator&) = delete;
    Terminator& operator=(const Terminator&) = delete;

    // Called between two searches: lets a due ending run, and returns once it is done.
    void betweenSearches()
    {
        std::unique_lock lock(mutex_);
        if (!due_)
            return;
        gap_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !due_; });
    }
    int ended() const { return ended_; }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (changed_.wait_for(lock, std::chrono::milliseconds(every_), [this] { return stop_; }))
                return;
            due_ = true;
            changed_.wait(lock, [this] { return gap_ || stop_; });
            if (stop_)
                return;
            lock.unlock();
            terminate();
            lock.lock();
            due_ = gap_ = false;
            changed_.notify_all();
        }
    }

    void terminate()
    {
        const QByteArray sql =
            QByteArrayLiteral("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 5000))"
                              " FROM pg_stat_activity WHERE datname = current_database()"
                              " AND backend_type = 'client backend'"
                              " AND pid NOT IN (pg_backend_pid(), ") +
            QByteArray::number(hostPid_) + ')';
        std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn_.get(), sql.constData()),
                                                        PQclear);
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK)
            ended_ += std::atoi(PQgetvalue(r.get(), 0, 0));
        else
            std::fprintf(stderr, "terminator: %s", PQerrorMessage(conn_.get()));
    }

    ConnectionPtr conn_;
    int hostPid_;
    int every_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool due_ = false; // an ending waits for the next gap
    bool gap_ = false; // the searches wait for it
    std::atomic<int> ended_ = 0;
    std::thread thread_;
};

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
    const int searches = value("--searches", QStringLiteral("200")).toInt();
    const double every = value("--every", QStringLiteral("2")).toDouble();
    const int connections = value("--connections", QStringLiteral("2")).toInt();
    if (conninfo.isEmpty() || searches < 1 || every <= 0 || connections < 1) {
        std::fprintf(stderr, "usage: bench_reopen --db CONNINFO [--searches N] [--every SECONDS]"
                             " [--connections N]\n");
        return 2;
    }
    ConnectionPtr handle(PQconnectdb(conninfo.constData()));
    if (PQstatus(handle.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(handle.get()));
        return 2;
    }
    db::Connection host(QStringLiteral("bench"));
    host.adopt(handle.get());
    db::ConnectionPool pool(QStringLiteral("bench parte"));
    pool.setSize(connections);

    QByteArray expected;
    int failures = 0, inParts = 0, whole = 0, reopened = 0;
    std::vector<qint64> times;
    QSet<int> before;
    QElapsedTimer total;
    {
        Terminator terminator(conninfo, PQbackendPID(handle.get()), int(every * 1000));
        total.start();
        for (int i = 0; i < searches; ++i) {
            terminator.betweenSearches();
            QElapsedTimer timer;
            timer.start();
            try {
                // As a window does: the parts taken from the pool for each search.
                balance::SearchSession session(host, demoSearch(), pool.connectionsLike(host));
                db::Query rows(host);
                if (!session.compare(rows))
                    throw Error(QStringLiteral("cancelled"));
                const QByteArray digest = digestOf(rows);
                if (expected.isEmpty())
                    expected = digest;
                if (digest != expected)
                    throw Error(QStringLiteral("other rows"));
                (session.ranInParts() ? inParts : whole) += 1;
            } catch (const Error& e) {
                ++failures;
                std::fprintf(stderr, "search %d: %s\n", i + 1, qPrintable(e.message()));
            }
            times.push_back(timer.nsecsElapsed() / 1000);
            const QSet<int> now = backendPids(pool.openConnections());
            if (i > 0)
                reopened += int((now - before).size());
            before = now;
        }
        const qint64 wall = total.elapsed();
        std::sort(times.begin(), times.end());
        std::printf("searches %d, failures %d, in parts %d, one statement %d\n", searches,
                    failures, inParts, whole);
        std::printf("part connections ended by the server %d, opened again %d\n",
                    terminator.ended(), reopened);
        std::printf("wall %.1f s; per search median %.1f ms, max %.1f ms\n", wall / 1000.0,
                    times[times.size() / 2] / 1000.0, times.back() / 1000.0);
    }
    host.releaseHandle();
    return failures == 0 ? 0 : 1;
}
