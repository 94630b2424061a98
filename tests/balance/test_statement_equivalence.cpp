// The balance comparison and divergence detail statements against their former literal
// texts (reference/*.sql), on the demo world and on the benchmark generator's scale-1 data,
// over a matrix that varies each of the fourteen parameters and the key sets: the same
// rows, to the cent, in the same order. The comparison run in parts on connections that share
// one snapshot, its outer levels over the parts' rows, gives them too.
#include "ReferenceStatements.h"
#include "WorldSession.h"

#include "balance/BalanceSearch.h"
#include "balance/BalanceStatement.h"
#include "balance/ComparisonParts.h"
#include "balance/ComparisonRun.h"
#include "balance/DetailSides.h"
#include "balance/DetailStatement.h"
#include "platform/core/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

using namespace finctb;
using namespace finctb::test;
using balance::BalanceParameters;

namespace {

// One host database with the values a parameter matrix needs to reach its rows.
struct World
{
    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the database outlives the connection opened on it.
    std::unique_ptr<TestDatabase> database;
    PgConnPtr conn;
    QDate from, to, mid, yearFrom, yearTo;
    // Keys of counterparts the cases pick from. A shared key of 0 means that the world has no
    // counterpart that is both client and supplier.
    qint64 client = 0, supplier = 0, carrier = 0, shared = 0;
    QList<double> branches, accounts, kinds;
    qint64 otherCompany = 0;
};

// The demo world: company 1, its branches and affiliate, March 2025; every movement branch.
World demoWorld()
{
    World w;
    w.database = std::make_unique<TestDatabase>(TestDatabase::Demo);
    w.conn = w.database->connect();
    w.from = QDate(2025, 3, 1);
    w.to = QDate(2025, 3, 31);
    w.mid = QDate(2025, 3, 15);
    w.yearFrom = QDate(2025, 1, 1);
    w.yearTo = QDate(2025, 12, 31);
    w.client = 101;
    w.supplier = 201;
    w.carrier = 301;
    // A counterpart used for the case of a client and supplier in one; the generated world has
    // none to offer.
    w.shared = 150;
    w.branches = {0, 11, 12, 13, 15};
    w.accounts = {2110102};
    w.kinds = {1, 2};
    w.otherCompany = 2;
    return w;
}

// The benchmark generator's data at scale 1 (20,000 titles, two years of balances).
World generatedWorld()
{
    World w;
    w.database = std::make_unique<TestDatabase>(TestDatabase::Generated);
    w.conn = w.database->connect();
    w.from = QDate(2024, 6, 1);
    w.to = QDate(2024, 6, 30);
    w.mid = QDate(2024, 6, 12);
    w.yearFrom = QDate(2024, 1, 1);
    w.yearTo = QDate(2024, 12, 31);
    w.client = 17;
    w.supplier = 1000017;
    w.carrier = 2000003;
    // With 0 here the case "a client and supplier" changes nothing and keeps the client that
    // search() has set, so it repeats the client case in this world.
    w.shared = 0;
    w.branches = {0, 11, 12};
    w.accounts = {2110102, 1120101};
    w.kinds = {1, 3};
    w.otherCompany = 4;
    return w;
}

// One line of the matrix: what it changes from the world's month with every counterpart.
using Change = std::function<void(const World&, BalanceParameters&, KeySets&)>;
// The name is more than a label: mayBeEmpty() reads it to decide whether a case may find no rows.
// Rewording a name can therefore loosen or tighten its check.
struct Case
{
    const char* name;
    Change change;
};

// Built once and then read by position: the data functions store an index and the tests look it up
// here again. The first line must stay the unchanged month, as balanceInParts() compares the
// column types on index 0 only.
const QList<Case>& balanceCases()
{
    static const QList<Case> cases{
        {"month", [](const World&, BalanceParameters&, KeySets&) {}},
        {"year",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.dataInicial = w.yearFrom;
             // The base date moves with the end of the period, as search() sets the two alike. The
             // cases about a base date inside the period part them on purpose.
             p.dataFinal = p.dataBase = w.yearTo;
         }},
        {"clients off", [](const World&, BalanceParameters& p, KeySets&) { p.cliente = false; }},
        {"suppliers off",
         [](const World&, BalanceParameters& p, KeySets&) { p.fornecedor = false; }},
        {"accounts listed",
         [](const World& w, BalanceParameters& p, KeySets& k) {
             // The flag and the key set go together: the flag tells the statement to restrict by
             // accounts, and the set says which ones. The kinds below work the same way.
             p.conta = true;
             k.accounts = w.accounts;
         }},
        {"kinds listed",
         [](const World& w, BalanceParameters& p, KeySets& k) {
             p.especieTitulo = true;
             k.kinds = w.kinds;
         }},
        {"a client",
         [](const World& w, BalanceParameters& p, KeySets&) { p.codigoFavorecido = w.client; }},
        {"a supplier",
         [](const World& w, BalanceParameters& p, KeySets&) { p.codigoFavorecido = w.supplier; }},
        {"a carrier, without movement S",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoFavorecido = w.carrier;
             p.favorecidoSemSaldo = true;
         }},
        {"advance S", [](const World&, BalanceParameters& p, KeySets&) { p.adiantamento = true; }},
        {"without movement S",
         [](const World&, BalanceParameters& p, KeySets&) { p.favorecidoSemSaldo = true; }},
        {"only DIF layout D",
         [](const World&, BalanceParameters& p, KeySets&) {
             p.statusDif = true;
             p.layout = QStringLiteral("D");
         }},
        {"only DIF layout S",
         [](const World&, BalanceParameters& p, KeySets&) {
             p.statusDif = true;
             p.layout = QStringLiteral("S");
         }},
        {"freight off",
         [](const World&, BalanceParameters& p, KeySets&) { p.contaCorrenteEntidade = false; }},
        {"base date inside the period",
         [](const World& w, BalanceParameters& p, KeySets&) { p.dataBase = w.mid; }},
        {"no branches", [](const World&, BalanceParameters&, KeySets& k) { k.branches = {}; }},
        {"the company's own branch only",
         [](const World&, BalanceParameters&, KeySets& k) { k.branches = {0}; }},
        {"another company",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoEmpresa = static_cast<double>(w.otherCompany);
         }},
        {"everything listed, year, base inside",
         [](const World& w, BalanceParameters& p, KeySets& k) {
             // Puts the restrictions together, so that an error showing only when several of them
             // meet has a case too. The base date lies inside the year and not at its end.
             p.dataInicial = w.yearFrom;
             p.dataFinal = w.yearTo;
             p.dataBase = w.mid;
             p.conta = p.especieTitulo = true;
             k.accounts = w.accounts;
             k.kinds = w.kinds;
             p.adiantamento = p.favorecidoSemSaldo = true;
             p.contaCorrenteEntidade = false;
         }},
    };
    return cases;
}

// The detail is always of one counterpart, the way its window binds it.
const QList<Case>& detailCases()
{
    // The first case changes nothing because search() already binds the world's client for a
    // detail. The other cases replace the counterpart or keep that client.
    static const QList<Case> cases{
        {"a client", [](const World&, BalanceParameters&, KeySets&) {}},
        {"a supplier",
         [](const World& w, BalanceParameters& p, KeySets&) { p.codigoFavorecido = w.supplier; }},
        {"a carrier",
         [](const World& w, BalanceParameters& p, KeySets&) { p.codigoFavorecido = w.carrier; }},
        {"a client and supplier",
         [](const World& w, BalanceParameters& p, KeySets&) {
             // Without a shared counterpart the client stays bound; a key of 0 would be searched
             // as a counterpart otherwise.
             if (w.shared)
                 p.codigoFavorecido = w.shared;
         }},
        {"a client, year",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.dataInicial = w.yearFrom;
             p.dataFinal = p.dataBase = w.yearTo;
         }},
        {"a supplier, year",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoFavorecido = w.supplier;
             p.dataInicial = w.yearFrom;
             p.dataFinal = p.dataBase = w.yearTo;
         }},
        {"a supplier, suppliers off",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoFavorecido = w.supplier;
             p.fornecedor = false;
         }},
        {"a client, clients off",
         [](const World&, BalanceParameters& p, KeySets&) { p.cliente = false; }},
        {"a supplier, accounts and kinds listed",
         [](const World& w, BalanceParameters& p, KeySets& k) {
             p.codigoFavorecido = w.supplier;
             p.conta = p.especieTitulo = true;
             k.accounts = w.accounts;
             k.kinds = w.kinds;
         }},
        {"a supplier, advance N, freight off",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoFavorecido = w.supplier;
             // Has to be said here, since search() turns the advance on for every detail.
             p.adiantamento = false;
             p.contaCorrenteEntidade = false;
         }},
        {"a carrier, base date inside",
         [](const World& w, BalanceParameters& p, KeySets&) {
             p.codigoFavorecido = w.carrier;
             p.dataBase = w.mid;
         }},
        {"a client, no branches",
         [](const World&, BalanceParameters&, KeySets& k) { k.branches = {}; }},
    };
    return cases;
}

// Cases that may rightly find nothing in a world (the check then only proves both agree).
bool mayBeEmpty(const QString& caseName)
{
    // Goes by parts of the name, with case. "freight off" matches by "off", "the company's own
    // branch only" by "company" and "no branches" by "branches", while "a supplier, year" matches
    // nothing and so must reach a row.
    return caseName.contains(QLatin1String("off")) || caseName.contains(QLatin1String("company")) ||
           caseName.contains(QLatin1String("branches")) ||
           caseName.contains(QLatin1String("only DIF"));
}

// Finds a result column by name whatever its case and gives the first match. A missing column ends
// the whole program through qFatal, so callers can use the index without a check.
int columnOf(const db::Query& q, const char* name)
{
    for (int c = 0; c < q.fieldCount(); ++c)
        if (q.fieldAt(c).name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    qFatal("no column %s", name);
}

} // namespace

class TestStatementEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void balance_data() { matrix(balanceCases()); }
    void balance() { run(balance::balanceStatement(), referenceBalanceStatement(), false); }
    void balanceInParts_data();
    void balanceInParts();
    void detail_data() { matrix(detailCases()); }
    void detail() { run(balance::detailStatement(), referenceDetailStatement(), true); }
    void detailExplainsEveryRow_data();
    void detailExplainsEveryRow();
    void cleanupTestCase()
    {
        // The parts' connections go first, as they are open on the databases that the worlds own
        // and take down with them.
        parts_.clear();
        worlds_.clear();
    }

private:
    // Makes one row for each world and case: 19 balance cases on two worlds give 38 rows. A row
    // carries only the world's name and the case's index, so the test must look it up in the same
    // list. The worlds have to exist by now, and they do: Qt Test runs initTestCase() before it
    // asks for data.
    void matrix(const QList<Case>& cases)
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<int>("index");
        for (const auto& [name, world] : worlds_)
            for (int i = 0; i < cases.size(); ++i)
                QTest::addRow("%s: %s", qPrintable(name), cases[i].name) << name << i;
    }

    // The common body of balance() and detail(): it sets up one line of the matrix, runs both
    // texts with the same parameters and key sets on the same connection, and compares the
    // results.
    void run(const QStringList& current, const QStringList& reference, bool detail)
    {
        QFETCH(QString, world);
        QFETCH(int, index);
        const World& w = worlds_.at(world);
        const auto [p, k] = search(w, (detail ? detailCases() : balanceCases())[index], detail);

        db::Connection connection(QStringLiteral("equivalence"));
        // The wrapper only borrows the world's open connection, which the later rows use again.
        connection.adopt(w.conn.get());
        writeKeySets(connection, k);
        // The comparison must give its rows in the reference's order. For the detail only the rows
        // themselves count, not their order.
        const Comparison result = compareWithReference(connection, current, reference, p,
                                                       detail ? Order::Unordered : Order::Same);
        // Given back before the checks, because a failing QVERIFY2 returns from the function at
        // once and would skip it.
        connection.releaseHandle();
        QVERIFY2(result.difference.isEmpty(), qPrintable(result.difference));
        // Two empty results agree whatever the statements say, so a case must reach at least one
        // row unless its name allows it to find none.
        if (!mayBeEmpty(QString::fromLatin1((detail ? detailCases() : balanceCases())[index].name)))
            QVERIFY2(result.rows > 0, "the case reaches no row: it proves nothing");
    }

    // The parameters and key sets of one line of the matrix.
    static std::pair<BalanceParameters, KeySets> search(const World& w, const Case& c, bool detail)
    {
        // Starts from company 1, the world's month and its branches, with the base date on the
        // last day.
        BalanceParameters p;
        p.codigoEmpresa = 1;
        p.dataInicial = w.from;
        p.dataFinal = p.dataBase = w.to;
        if (detail) {
            // As the detail window binds it.
            p.codigoFavorecido = static_cast<double>(w.client);
            p.adiantamento = true;
        }
        KeySets k;
        k.branches = w.branches;
        // Applied last, so a case can override any value set above, the detail's counterpart and
        // advance included.
        c.change(w, p, k);
        return {p, k};
    }

    std::map<QString, World> worlds_;
    // Connections of the test's own per world, opened like the world's session: enough for
    // the parts with the open titles in halves.
    std::map<QString, std::vector<std::unique_ptr<db::Connection>>> parts_;
};

// Opens both worlds once for the whole run, and the parts' connections with them. Every row reuses
// them, so a test has to leave them fit for the next one.
void TestStatementEquivalence::initTestCase()
{
    worlds_.emplace(QStringLiteral("demo"), demoWorld());
    worlds_.emplace(QStringLiteral("generated"), generatedWorld());
    for (const auto& [name, world] : worlds_)
        for (int i = 0; i < balance::kConnectionsForHalves; ++i) {
            auto part = std::make_unique<db::Connection>(QStringLiteral("part"));
            part->connectLike(world.conn.get());
            parts_[name].push_back(std::move(part));
        }
}

// Every line of the matrix on two connections (the open titles whole) and on enough for the
// open titles in halves.
void TestStatementEquivalence::balanceInParts_data()
{
    QTest::addColumn<QString>("world");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("connections");
    for (const auto& [name, world] : worlds_)
        for (const int connections : {2, balance::kConnectionsForHalves})
            for (int i = 0; i < balanceCases().size(); ++i)
                QTest::addRow("%s, %d connections: %s", qPrintable(name), connections,
                              balanceCases()[i].name)
                    << name << i << connections;
}

// Does what run() does, but lets ComparisonRun fill the rows over several connections. The result
// is then compared with the same reference as the whole statement.
void TestStatementEquivalence::balanceInParts()
{
    QFETCH(QString, world);
    QFETCH(int, index);
    QFETCH(int, connections);
    const World& w = worlds_.at(world);
    const auto [p, k] = search(w, balanceCases()[index], false);
    // The run takes a search and not the bare parameters, so the lists of the matrix line are
    // copied into it. The accounts and kinds are whole numbers held as doubles, and the conversion
    // loses nothing.
    balance::BalanceSearch s;
    s.parameters = p;
    for (double branch : k.branches)
        s.branchIds << branch;
    for (double account : k.accounts)
        s.accounts << qint64(account);
    for (double kind : k.kinds)
        s.kinds << qint64(kind);

    db::Connection connection(QStringLiteral("equivalence"));
    connection.adopt(w.conn.get());
    // A guard here, unlike in run(), because several checks that may return early come while the
    // handle is in use. It is declared after the connection and before the query and the run, so
    // these two are gone when the handle is released.
    auto release = qScopeGuard([&] { connection.releaseHandle(); });
    // Key sets 1 and 3 as the matrix line has them: cleared when it lists none.
    writeKeySets(connection, k);
    // Takes the first connections of the world, as many as the row asks for. These are plain
    // pointers: parts_ keeps the ownership and must outlive the run.
    std::vector<db::Connection*> parts;
    for (const auto& part : parts_.at(world))
        if (int(parts.size()) < connections)
            parts.push_back(part.get());
    db::Query rows(connection);
    balance::ComparisonRun run(rows, s, parts);
    QVERIFY(run.open());
    // The whole statement would give the same rows, so equal results alone do not show that the
    // parts were used. This check does.
    QVERIFY(run.ranInParts());
    const Comparison result =
        compareRowsWithReference(connection, rows, referenceBalanceStatement(), p);
    QVERIFY2(result.difference.isEmpty(), qPrintable(result.difference));
    if (!mayBeEmpty(QString::fromLatin1(balanceCases()[index].name)))
        QVERIFY2(result.rows > 0, "the case reaches no row: it proves nothing");
    // Once for each world and number of connections is enough: the month case stands for all, as
    // the parameters change the rows and not the columns.
    if (index == 0) {
        // The columns' types too: the grid and the files read the result by them.
        db::Query whole(connection);
        whole.setSql(balance::balanceStatement());
        balance::bindBalanceParameters(whole, p);
        whole.open();
        // Comes before the loop because a failed QCOMPARE returns, so the loop never asks the rows
        // for a column they do not have.
        QCOMPARE(rows.fieldCount(), whole.fieldCount());
        for (int c = 0; c < whole.fieldCount(); ++c)
            QCOMPARE(rows.columnTypeName(c), whole.columnTypeName(c));
    }
}

void TestStatementEquivalence::detailExplainsEveryRow_data()
{
    QTest::addColumn<QString>("world");
    for (const auto& entry : worlds_)
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// For the month of each world as the consultation searches it, the detail of every row (as
// its window binds it) sums to the row's debits and credits.
void TestStatementEquivalence::detailExplainsEveryRow()
{
    QFETCH(QString, world);
    const World& w = worlds_.at(world);
    // The same search serves the rows and, copied for each row, their details. The two sides of
    // the sum therefore differ only in the counterpart and the sides that the row itself gives.
    BalanceParameters search;
    search.codigoEmpresa = 1;
    search.dataInicial = w.from;
    search.dataFinal = search.dataBase = w.to;
    search.adiantamento = true;
    KeySets k;
    k.branches = w.branches;

    db::Connection connection(QStringLiteral("detail sums"));
    connection.adopt(w.conn.get());
    auto release = qScopeGuard([&] { connection.releaseHandle(); });
    writeKeySets(connection, k);
    db::Query rows(connection);
    rows.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(rows, search);
    rows.open();
    // With few or no rows the loop below would have next to nothing to check and would pass.
    QVERIFY(rows.recordCount() > 3);

    // The detail's sums against the row's figures, in this order.
    const char* const sums[] = {"VALOR_CREDITO_FIN", "VALOR_DEBITO_FIN", "VALOR_CTB_CREDITO",
                                "VALOR_CTB_DEBITO"};
    // Paired by position with the list above: the detail's VALOR_CREDITO_FIN is summed against the
    // row's VALOR_CREDITO_FINANCEIRO. The two financial pairs must stay in front, since a count of
    // 2 checks just these and leaves out the ledger's.
    const char* const figures[] = {"VALOR_CREDITO_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO",
                                   "VALOR_CREDITO_CONTABIL", "VALOR_DEBITO_CONTABIL"};
    // The generator writes the ledger's analytic balances and its postings independently, so
    // only the demo's postings add up to its balances; the financial side always must.
    const int checked = world == QLatin1String("demo") ? 4 : 2;
    db::Query detail(connection);
    detail.setSql(balance::detailStatement());
    QStringList wrong;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const auto text = [&](const char* name) {
            return rows.cell(r, columnOf(rows, name)).asString();
        };
        BalanceParameters p = search;
        p.codigoFavorecido = text("CODIGO").toDouble();
        // Comes before the binding, which takes its values from p. A code may stand in the rows
        // under more than one TIPO, so the sides are set anew for each row.
        balance::setDetailSides(connection, p, text("TIPO"));
        // One query serves every row: it is closed and its old bindings are dropped before the
        // next row's values go in.
        detail.close();
        detail.clearBindings();
        balance::bindBalanceParameters(detail, p);
        detail.open();
        for (int i = 0; i < checked; ++i) {
            // The cells are added as decimals from their text, not as doubles, so the equality
            // below can be exact and needs no tolerance.
            core::DecimalSum sum;
            const int column = columnOf(detail, sums[i]);
            for (int d = 0; d < detail.recordCount(); ++d)
                sum.add(detail.cell(d, column).asString());
            // Both sides are decimals, so they are compared as numbers. The row's figure must be
            // readable as one, because the parsed value is used without a check.
            if (!(sum.total() == *core::Decimal::parse(text(figures[i]))))
                wrong << QStringLiteral("%1 %2: detail %3 %4, row %5")
                             .arg(text("CODIGO"), text("TIPO"), QLatin1String(sums[i]),
                                  sum.total().toString(), text(figures[i]));
        }
    }
    // Differences are gathered over all the rows and reported together, so one run shows whether a
    // single counterpart or a whole column is off.
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 sums wrong over %2 rows:\n%3")
                                             .arg(wrong.size())
                                             .arg(rows.recordCount())
                                             .arg(wrong.join(u'\n'))));
}

// As in the composer's test, no GUI application is started, and the moc output follows because the
// class lives in this source file.
QTEST_GUILESS_MAIN(TestStatementEquivalence)
#include "test_statement_equivalence.moc"
