// Accounting figures, comparison, final filter, totals and ordering of the balance
// comparison, and the shape of the statement itself.
#include "Scenario.h"

#include "balance/BalanceStatement.h"
#include "balance/DetailSides.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTest>
#include <libpq-fe.h>

using namespace finctb;
using namespace finctb::test;

namespace {

// Fixture dates share one year, chosen by HostWorld, so the tests name just month and day. March
// falls inside the period that marchParameters() asks for, while January and February dates stand
// for what happened before it.
QDate d(int month, int day)
{
    return HostWorld::day(month, day);
}
// An invalid QVariant, used as the expected value where the code must have no row in the result.
// That differs from expecting 0 or " ", which needs the row to be there.
const QVariant kAbsent;

// The worked example: 100 issued and 30 received in the period, nothing open before.
void workedExample(HostWorld& w)
{
    // Called without values, receivable() makes an open title of 100 for client 100, issued inside
    // the period. The returned key ties the receipt below to it, leaving 0 + 30 - 100 = -70 at the
    // end.
    const qint64 t = w.receivable();
    w.add("talor_fin.recebimento_titulo",
          {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 30}});
}

// Financial: opening 0, debits 100, credits 0, closing -100 (open).
void alfa(HostWorld& w)
{
    w.client(2, QStringLiteral("ALFA"));
    w.receivable({{"codigo_cliente", 2}});
}

// Financial: opening -30, debits 50, closing -80; the ledger agrees.
void beta(HostWorld& w)
{
    w.client(1, QStringLiteral("BETA"));
    // Issued in February and still open, this title puts -80 into the opening.
    w.receivable({{"codigo_cliente", 1}, {"valor", 80}, {"data_emissao", d(2, 10)}});
    // Issued in the period and settled on March 10 with no receipt row, so it adds a debit of 50
    // but no credit, and leaves nothing open. The closing is then -80 from the first title alone,
    // and the opening that fits it is -80 + 50 = -30.
    w.receivable({{"codigo_cliente", 1}, {"valor", 50}, {"data_baixa", d(3, 10)}});
    // After the date come credits, debits and the closing balance. The closing is stored positive
    // for a debit and shown negated, so 30 here becomes a ledger opening of -30. It is given as
    // is, not worked out from the 80 debited on the same row.
    w.balance(1001, QStringLiteral("DAC"), 1, d(2, 10), 0, 80, 30);
    w.balance(1001, QStringLiteral("DAC"), 1, d(3, 10), 0, 50, 80);
}

// Supplier: opening 0, credits 30, closing 30.
void gama(HostWorld& w)
{
    w.supplier(3, QStringLiteral("GAMA"));
    // Payables carry the opposite sign of receivables: an open 30 is a credit and closes at +30.
    w.payable({{"codigo_fornecedor", 3}, {"valor", 30}});
}

// Financial closing 0 (debit 40 settled); the ledger shows debits 60, closing -60.
void delta(HostWorld& w)
{
    w.client(4, QStringLiteral("DELTA"));
    // Settled without a receipt row, as in beta(): debits 40 and closing 0 give an opening of +40,
    // which the totals test counts on.
    w.receivable({{"codigo_cliente", 4}, {"valor", 40}, {"data_baixa", d(3, 10)}});
    w.balance(1001, QStringLiteral("DAC"), 4, d(3, 10), 0, 60, 60);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Renaming one of a pair without the other breaks the
// link.
class TestBalanceFigures : public QObject
{
    Q_OBJECT

private slots:
    void comparison_data();
    void comparison();
    void totalsAfterTheFinalFilter();
    void orderedByNameThenCode();
    void clientAndSupplierSharingACode_data();
    void clientAndSupplierSharingACode();
    void statementTextAndParameters();
    void demoDivergences();
};

void TestBalanceFigures::comparison_data()
{
    // The column names and types must match the QFETCH lines in comparison(). A Setup changes the
    // scenario's world (w), parameters (p) and key sets (k); each expectation names a counterpart
    // code, a result column and its value.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Expectations>("expect");

    // Fixes the sign rule for both halves: closing = opening + credits - debits, here 0 + 30 - 100
    // = -70. The letter follows the value's sign: "D" below zero, "C" above it and a single space
    // at exactly zero.
    QTest::newRow("worked example, ledger in agreement")
        << Setup([](Scenario& s) {
               workedExample(s.w);
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 30, 100, 70);
           })
        << Expectations{{100, "VALOR_ANTERIOR_FINANCEIRO", 0},
                        {100, "VALOR_CREDITO_FINANCEIRO", 30},
                        {100, "VALOR_DEBITO_FINANCEIRO", 100},
                        {100, "VALOR_ATUAL_FINANCEIRO", -70},
                        {100, "SINAL_ANTERIOR_FINANCEIRO", " "},
                        {100, "SINAL_ATUAL_FINANCEIRO", "D"},
                        {100, "VALOR_ANTERIOR_CONTABIL", 0},
                        {100, "VALOR_CREDITO_CONTABIL", 30},
                        {100, "VALOR_DEBITO_CONTABIL", 100},
                        {100, "VALOR_ATUAL_CONTABIL", -70},
                        {100, "SINAL_ANTERIOR_CONTABIL", " "},
                        {100, "SINAL_ATUAL_CONTABIL", "D"},
                        {100, "STATUS", "OK"},
                        {100, "STATUS_SALDO", "OK"},
                        {100, "DIFERENCA_SALDO", 0},
                        {100, "SINAL_DIFERENCA_SALDO", " "},
                        {100, "CODIGO_ANALITICO", 100}};
    // Differences are financial minus ledger, with no tolerance: credits 30 - 30.01 = -0.01 and
    // closings -70 - (-69.99) = -0.01. The debits agree at 0, so one differing figure is enough to
    // turn STATUS to DIF.
    QTest::newRow("a cent of difference is a difference") << Setup([](Scenario& s) {
        workedExample(s.w);
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 30.01, 100, 69.99);
    }) << Expectations{{100, "VALOR_ATUAL_CONTABIL", -69.99}, {100, "STATUS", "DIF"},
                       {100, "STATUS_SALDO", "DIF"},          {100, "DIFERENCA_SALDO", -0.01},
                       {100, "DIFF_CREDITO", -0.01},          {100, "DIFF_DEBITO", 0},
                       {100, "DIFF_VALOR_FINAL", -0.01},      {100, "SINAL_DIFF_VALOR_FINAL", "D"},
                       {100, "SINAL_DIFERENCA_SALDO", "D"}};
    // The groups' latest rows before March are 50, -5 and 7; the 20 of January 10 is superseded by
    // the 50. They add up to 52, shown as -52. The March debit of 10 takes the closing to -62, and
    // the opening difference is 10 - (-52) = 62.
    QTest::newRow("opening from each group's latest balance before the period")
        << Setup([](Scenario& s) {
               s.w.receivable({{"valor", 10}, {"data_baixa", d(3, 10)}});
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(1, 10), 0, 20, 20);
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(2, 10), 0, 30, 50);
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 0, 10, 60);
               // Another account's group of the same counterpart adds its own latest row.
               s.w.balance(1002, QStringLiteral("DAC"), 100, d(1, 20), 5, 0, -5);
               // So does a cost object's group of the first account, with an earlier date.
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(1, 5), 0, 7, 7);
               // Moves the last row into a group of its own by giving it a cost object. The row is
               // found by its closing of 7, so no other balance in this case may use that value.
               test::execOrThrow(s.w.connection(),
                                 "UPDATE talor_fis.saldo_conta "
                                 "SET codigo_objeto_custo = 70 WHERE saldo_atual = 7");
           })
        << Expectations{
               {100, "VALOR_ANTERIOR_CONTABIL", -52},  {100, "VALOR_DEBITO_CONTABIL", 10},
               {100, "VALOR_ATUAL_CONTABIL", -62},     {100, "SINAL_ANTERIOR_CONTABIL", "D"},
               {100, "VALOR_ANTERIOR_FINANCEIRO", 10}, {100, "SINAL_ANTERIOR_FINANCEIRO", "C"},
               {100, "DIFF_VALOR_INICIO", 62},         {100, "SINAL_DIFF_VALOR_INICIO", "C"}};
    // Two balances on the same account and day: 10 without a branch argument and 5 on branch 11.
    // The three cases that follow tell by the debit total which of them were counted: 15, 5 or 10.
    const auto branchBalances = [](Scenario& s) {
        s.w.receivable({{"valor", 10}, {"data_baixa", d(3, 10)}});
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 0, 10, 10);
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 0, 5, 5, 11);
    };
    QTest::newRow("ledger: branch 0 and the chosen branch")
        << Setup(branchBalances) << Expectations{{100, "VALOR_DEBITO_CONTABIL", 15}};
    // The helper is captured by copy because the Setup is stored in the data table and runs after
    // comparison_data() has returned, when a reference to a local would dangle.
    QTest::newRow("ledger: a balance without branch needs branch 0") << Setup([=](Scenario& s) {
        branchBalances(s);
        // With 0 missing from the list, the balance that has no branch drops out and just branch
        // 11's 5 remains.
        s.k.branches = {11};
    }) << Expectations{{100, "VALOR_DEBITO_CONTABIL", 5}};
    QTest::newRow("ledger: another branch's balance left out") << Setup([=](Scenario& s) {
        branchBalances(s);
        s.k.branches = {0};
    }) << Expectations{{100, "VALOR_DEBITO_CONTABIL", 10}};
    QTest::newRow("ledger: another company's accounts left out") << Setup([](Scenario& s) {
        s.w.receivable({{"valor", 10}, {"data_baixa", d(3, 10)}});
        // The same account number, 1001, under company 3 and with its own key 777. Were accounts
        // matched by number alone, its debit of 10 would show up here. With no ledger amount left,
        // the closing is 0 and its letter a space.
        s.w.add("talor_fis.conta_contabil",
                {{"codigo_conta_contabil", 777}, {"codigo_empresa", 3}, {"conta", 1001}});
        s.w.add("talor_fis.saldo_conta", {{"codigo_conta_contabil", 777},
                                          {"origem_analitica", "DAC"},
                                          {"codigo_analitico", 100},
                                          {"data", d(3, 15)},
                                          {"total_debito", 10},
                                          {"saldo_atual", 10}});
    }) << Expectations{{100, "VALOR_DEBITO_CONTABIL", 0}, {100, "SINAL_ATUAL_CONTABIL", " "}};
    QTest::newRow("ledger: the account rule selects accounts") << Setup([](Scenario& s) {
        s.w.receivable({{"valor", 10}, {"data_baixa", d(3, 10)}});
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 0, 10, 10);
        s.w.balance(1002, QStringLiteral("DAC"), 100, d(3, 15), 0, 4, 4);
        // The flag turns the account rule on and the key set names the accounts. Account 1001's 10
        // drops out and 1002's 4 stays, although both belong to the same client.
        s.p.conta = true;
        s.k.accounts = {1002};
    }) << Expectations{{100, "VALOR_DEBITO_CONTABIL", 4}};
    QTest::newRow("ledger only: never listed") << Setup([](Scenario& s) {
        s.w.client(999, QStringLiteral("SO CONTABIL"));
        s.w.balance(1001, QStringLiteral("DAC"), 999, d(3, 15), 0, 10, 10);
        // With counterparts without movement let through, the final filter cannot be what hides
        // client 999. The row is missing because the ledger alone does not bring a counterpart
        // into the list.
        s.p.favorecidoSemSaldo = true;
    }) << Expectations{{999, "VALOR_DEBITO_CONTABIL", kAbsent}};
    // Opening and closing are both -100 and nothing happens in March. The ledger holds 90, so the
    // row would be a difference; the first case shows that even this does not keep it in the list.
    const auto oldOpenTitle = [](Scenario& s) {
        s.w.receivable({{"data_emissao", d(1, 10)}});
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(1, 10), 0, 90, 90);
    };
    QTest::newRow("final filter: no movement, not listed with N")
        << Setup(oldOpenTitle) << Expectations{{100, "STATUS", kAbsent}};
    QTest::newRow("final filter: no movement, listed with S")
        << Setup([=](Scenario& s) {
               oldOpenTitle(s);
               s.p.favorecidoSemSaldo = true;
           })
        << Expectations{{100, "VALOR_ATUAL_FINANCEIRO", -100},
                        {100, "VALOR_ATUAL_CONTABIL", -90},
                        {100, "STATUS", "DIF"}};
    // Credits and debits differ while the closing balances agree.
    const auto closingAgrees = [](Scenario& s) {
        // Opens at -100 and is received in full in March: credits 100, debits 0, closing 0.
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.recebimento_titulo",
                {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 100}});
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(2, 10), 0, 100, 100);
        // Ledger credits of 110 and debits of 10 also go from -100 to 0. The movements are each 10
        // off while the closing agrees, which makes STATUS DIF and STATUS_SALDO OK.
        s.w.balance(1001, QStringLiteral("DAC"), 100, d(3, 15), 110, 10, 0);
        s.p.statusDif = true;
    };
    QTest::newRow("only DIF, detailed layout reads STATUS")
        << Setup(closingAgrees)
        << Expectations{{100, "STATUS", "DIF"}, {100, "STATUS_SALDO", "OK"}};
    QTest::newRow("only DIF, balances layout reads STATUS_SALDO") << Setup([=](Scenario& s) {
        closingAgrees(s);
        // The same data under layout "S": the DIF filter now looks at STATUS_SALDO, finds OK and
        // drops the row that the case above keeps.
        s.p.layout = QStringLiteral("S");
    }) << Expectations{{100, "STATUS", kAbsent}};
    // The difference's letter is its own sign, also where the financial closing is 0 (the
    // ledger's closing is -60, a "D").
    QTest::newRow("the difference's sign with a financial closing of 0")
        << Setup([](Scenario& s) { delta(s.w); })
        << Expectations{{4, "VALOR_ATUAL_FINANCEIRO", 0},
                        {4, "DIFERENCA_SALDO", 60},
                        {4, "SINAL_DIFERENCA_SALDO", "C"}};
}

void TestBalanceFigures::comparison()
{
    // The names fetched must be those of the columns added in comparison_data().
    QFETCH(Setup, setup);
    QFETCH(Expectations, expect);
    runScenario(setup, expect);
}

void TestBalanceFigures::totalsAfterTheFinalFilter()
{
    WorldSession conn;
    HostWorld w(conn.get());
    alfa(w);
    beta(w);
    gama(w);
    delta(w);
    balance::BalanceParameters p = marchParameters();

    // Both runs use the same session and data and differ in statusDif alone, so a change in the
    // totals can come just from the filter.
    const BalanceResult all = runBalance(conn.get(), p);
    QCOMPARE(all.rows.size(), 4);
    p.statusDif = true; // BETA agrees and leaves
    const BalanceResult dif = runBalance(conn.get(), p);
    QCOMPARE(dif.rows.size(), 3);
    // Client 1 is BETA, whose closings are -80 on both sides. Looking up a code without a row
    // gives an empty ResultRow.
    QVERIFY(dif.of(1).isEmpty());

    // The totals' letters are the signs of the sums of the rows in the result. All: openings
    // 0 - 30 + 0 + 40, closings -100 - 80 + 30 + 0, ledger openings -30 (BETA) and 0
    // (DELTA), ledger closings -80 and -60. Without BETA: openings 40, closings -70, ledger
    // opening 0, ledger closing -60.
    const struct
    {
        const BalanceResult* result;
        QStringList letters; // ANT and AT, financial then ledger
    } totals[] = {{&all, {"C", "D", "D", "D"}}, {&dif, {"C", "D", " ", "D"}}};
    // Totals are repeated on each row of the result, so they are checked row by row and not just
    // on the first.
    for (const auto& t : totals) {
        for (const ResultRow& row : t.result->rows) {
            QCOMPARE(row.value("SINAL_TOTAL_ANT_FINANCEIRO").toString(), t.letters[0]);
            QCOMPARE(row.value("SINAL_TOTAL_AT_FINANCEIRO").toString(), t.letters[1]);
            QCOMPARE(row.value("SINAL_TOTAL_ANT_CONTABIL").toString(), t.letters[2]);
            QCOMPARE(row.value("SINAL_TOTAL_AT_CONTABIL").toString(), t.letters[3]);
        }
    }
    // After the filter.
    for (const ResultRow& row : all.rows) {
        QCOMPARE(row.value("VALOR_ATUAL_FINANCEIRO_TOTAL").toDouble(), -150.0);
        QCOMPARE(row.value("VALOR_ATUAL_CONTABIL_TOTAL").toDouble(), -140.0);
        // BETA's own difference is 0, so this total is -10 with or without it: -100 for ALFA, +30
        // for GAMA and +60 for DELTA. It is the two closing totals that show whether the filter
        // ran first.
        QCOMPARE(row.value("DIFERENCA_SALDO_TOTAL").toDouble(), -10.0);
    }
    for (const ResultRow& row : dif.rows) {
        QCOMPARE(row.value("VALOR_ATUAL_FINANCEIRO_TOTAL").toDouble(), -70.0);
        QCOMPARE(row.value("VALOR_ATUAL_CONTABIL_TOTAL").toDouble(), -60.0);
        QCOMPARE(row.value("DIFERENCA_SALDO_TOTAL").toDouble(), -10.0);
        QCOMPARE(row.value("SINAL_DIF_FINANCEIRO_TOTAL").toString(), QStringLiteral("D"));
        QCOMPARE(row.value("SINAL_DIF_CONTABIL_TOTAL").toString(), QStringLiteral("D"));
        QCOMPARE(row.value("SINAL_DIFERENCA_SALDO_TOTAL").toString(), QStringLiteral("D"));
    }
    // Rows: ALFA open 100 without ledger, GAMA a supplier credit, DELTA settled.
    const ResultRow a = dif.of(2);
    QCOMPARE(a.value("CODIGO_ANALITICO").toLongLong(), 2);
    // ALFA has no ledger rows at all. The missing side counts as 0 with a space as its letter, not
    // as null, so the differences are still worked out: debits 100 - 0 and closing -100 - 0.
    QCOMPARE(a.value("SINAL_ANTERIOR_CONTABIL").toString(), QStringLiteral(" "));
    QCOMPARE(a.value("DIFF_DEBITO").toDouble(), 100.0);
    QCOMPARE(a.value("DIFF_VALOR_FINAL").toDouble(), -100.0);
    QCOMPARE(a.value("SINAL_DIFF_VALOR_INICIO").toString(), QStringLiteral(" "));
    const ResultRow g = dif.of(3);
    QCOMPARE(g.value("VALOR_CREDITO_FINANCEIRO").toDouble(), 30.0);
    QCOMPARE(g.value("SINAL_ATUAL_FINANCEIRO").toString(), QStringLiteral("C"));
    QCOMPARE(g.value("SINAL_DIFERENCA_SALDO").toString(), QStringLiteral("C"));
    QCOMPARE(g.value("RAZAO_SOCIAL").toString(), QStringLiteral("GAMA"));

    PGresult* user = PQexec(conn.get(), "SELECT session_user");
    // PQgetvalue points into the result's own memory, so the text is copied to a QString before
    // PQclear frees it.
    const QString sessionUser = QString::fromUtf8(PQgetvalue(user, 0, 0));
    PQclear(user);
    QCOMPARE(g.value("USUARIO").toString(), sessionUser);

    // The layout only matters to the DIF filter.
    p.statusDif = false;
    p.layout = QStringLiteral("S");
    // BETA is back although its balances agree: with statusDif off, layout "S" removes nothing.
    QCOMPARE(runBalance(conn.get(), p).rows.size(), 4);
}

void TestBalanceFigures::orderedByNameThenCode()
{
    WorldSession conn;
    HostWorld w(conn.get());
    // Entered out of order, with two names used twice, so neither insertion order nor code order
    // alone could give the expected list.
    const QList<std::pair<qint64, QString>> clients{
        {7, "OMEGA"}, {5, "ALFA"}, {3, "BETA"}, {4, "ALFA"}, {6, "BETA"}};
    for (const auto& [code, name] : clients) {
        w.client(code, name);
        w.receivable({{"codigo_cliente", code}, {"data_baixa", d(3, 10)}});
    }
    // A supplier that shares the name ALFA and has the lowest code. It must come first among the
    // ALFA rows, which shows that clients and suppliers are sorted together and not as two blocks.
    w.supplier(2, QStringLiteral("ALFA"));
    w.payable({{"codigo_fornecedor", 2}, {"data_baixa", d(3, 10)}});

    const BalanceResult r = runBalance(conn.get(), marchParameters());
    QList<qint64> codes;
    for (const ResultRow& row : r.rows)
        codes << row.value("CODIGO").toLongLong();
    QCOMPARE(codes, (QList<qint64>{2, 4, 5, 3, 6, 7}));
}

void TestBalanceFigures::clientAndSupplierSharingACode_data()
{
    QTest::addColumn<QString>("supplierName");
    QTest::addColumn<bool>("supplierMoves");
    QTest::addColumn<QStringList>("rows");
    // Per row: its kind, ledger debits/credits and status, and the sides its detail reads.
    // Client 150 has an open receivable of 50 and the ledger's 50 on 'DAC'; supplier 150 an
    // open payable of 60 (when it moves) and the ledger's 60 on 'DAF'.
    QTest::newRow("different names: each row its own origin")
        << "OUTRO NOME" << true << QStringList{"Cliente 50/0 OK C", "Fornecedor 0/60 OK F"};
    QTest::newRow("same name: one row of both origins")
        << "MESMO NOME" << true << QStringList{"Ambos 50/60 OK CF"};
    // The code's only financial row keeps both origins: the supplier's postings stay in sight.
    QTest::newRow("a client alone keeps both origins")
        << "OUTRO NOME" << false << QStringList{"Cliente 50/60 DIF CF"};
}

void TestBalanceFigures::clientAndSupplierSharingACode()
{
    QFETCH(QString, supplierName);
    QFETCH(bool, supplierMoves);
    QFETCH(QStringList, rows);
    WorldSession conn;
    HostWorld w(conn.get());
    w.client(150, QStringLiteral("MESMO NOME"));
    w.supplier(150, supplierName);
    w.receivable({{"codigo_cliente", 150}, {"valor", 50}});
    if (supplierMoves)
        w.payable({{"codigo_fornecedor", 150}, {"valor", 60}});
    // The two origins carry different amounts on opposite sides, so the debit/credit pair in a
    // row's text tells which of them it read: 50/0, 0/60 or 50/60.
    w.balance(1001, QStringLiteral("DAC"), 150, d(3, 10), 0, 50, 50);
    w.balance(2001, QStringLiteral("DAF"), 150, d(3, 10), 60, 0, -60);

    const balance::BalanceParameters p = marchParameters();
    const BalanceResult r = runBalance(conn.get(), p);
    db::Connection connection;
    connection.adopt(conn.get());
    writeKeySets(connection, KeySets{});
    QStringList actual;
    double ledgerClosings = 0;
    for (const ResultRow& row : r.rows) {
        // A fresh copy for each row, so the sides set for one row do not carry over to the next.
        balance::BalanceParameters detail = p;
        detail.codigoFavorecido = 150;
        // TIPO alone does not settle the sides: a "Cliente" row reads C in the first case but CF
        // in the third, with the same parameters and code. The data reached through the connection
        // makes the difference, here whether the supplier has a payable.
        balance::setDetailSides(connection, detail, row.value("TIPO").toString());
        actual << QStringLiteral("%1 %2/%3 %4 %5")
                      .arg(row.value("TIPO").toString())
                      .arg(row.value("VALOR_DEBITO_CONTABIL").toDouble())
                      .arg(row.value("VALOR_CREDITO_CONTABIL").toDouble())
                      .arg(row.value("STATUS").toString(),
                           QString(detail.cliente ? "C" : "") + (detail.fornecedor ? "F" : ""));
        ledgerClosings += row.value("VALOR_ATUAL_CONTABIL").toDouble();
    }
    // The handle is still conn's, so the borrowed connection gives it back. This comes ahead of
    // the checks because a failing QCOMPARE returns from the function at once.
    connection.releaseHandle();
    QCOMPARE(actual, rows);
    // The ledger counts once in the totals.
    QCOMPARE(r.rows.first().value("VALOR_ATUAL_CONTABIL_TOTAL").toDouble(), ledgerClosings);
    // The same in the three cases: -50 from the client's origin and +60 from the supplier's. If a
    // posting were counted in two rows, or lost with the silent supplier, the sum would no longer
    // be 10.
    QCOMPARE(ledgerClosings, 10.0);
}

void TestBalanceFigures::statementTextAndParameters()
{
    WorldSession conn;
    db::Connection connection;
    connection.adopt(conn.get());
    db::Query q(connection);
    q.setSql(balance::balanceStatement());
    QStringList names = q.paramNames();
    // Sorted so that the check does not depend on where the parameters stand in the SQL. The
    // expected list must therefore stay in alphabetical order when a name is added.
    names.sort();
    QCOMPARE(names, (QStringList{"ADIANTAMENTO", "CLIENTE", "CODIGO_EMPRESA", "CODIGO_FAVORECIDO",
                                 "CONTA", "CONTA_CORRENTE_ENTIDADE", "DATA_BASE", "DATA_FINAL",
                                 "DATA_INICIAL", "ESPECIE_TITULO", "FAVORECIDO_SEM_SALDO",
                                 "FORNECEDOR", "LAYOUT", "STATUS_DIF"}));
    // Values are bound before opening, and the columns are then read from the result itself, so
    // names and order are those the database returns.
    balance::bindBalanceParameters(q, marchParameters());
    q.open();
    QStringList columns;
    for (int c = 0; c < q.fieldCount(); ++c)
        columns << q.fieldAt(c).name();
    // Order counts here, not just the set of names: balanceColumns() must list the columns as the
    // statement selects them. Adding a column means changing both, and the count below.
    QCOMPARE(columns, balance::balanceColumns());
    QCOMPARE(columns.size(), 37);
    QCOMPARE(columns.last(), QStringLiteral("TIPO"));
    connection.releaseHandle();
}

void TestBalanceFigures::demoDivergences()
{
    TestDatabase database(TestDatabase::Demo);
    // Declared after database and so destroyed before it, since C++ destroys locals in reverse
    // order.
    PgConnPtr conn = database.connect();
    // Starts from default parameters, not marchParameters(), because the demo data has its own
    // company and year.
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = QDate(2025, 3, 1);
    p.dataFinal = p.dataBase = QDate(2025, 3, 31);
    const BalanceResult r = runBalance(conn.get(), p);
    QMap<qint64, QStringList> status;
    for (const ResultRow& row : r.rows)
        status[row.value("CODIGO").toLongLong()] << row.value("TIPO").toString() + u' ' +
                                                        row.value("STATUS").toString() + u'/' +
                                                        row.value("STATUS_SALDO").toString();
    // The divergences the demo data documents; everything else agrees. Code 150 is a client
    // and a different supplier, each in agreement with its own ledger origin.
    const QMap<qint64, QStringList> expected{{101, {"Cliente DIF/OK"}},
                                             {102, {"Cliente OK/OK"}},
                                             {103, {"Cliente DIF/DIF"}},
                                             {104, {"Cliente DIF/DIF"}},
                                             {150, {"Fornecedor OK/OK", "Cliente OK/OK"}},
                                             {201, {"Fornecedor OK/OK"}},
                                             {202, {"Fornecedor DIF/DIF"}},
                                             {203, {"Fornecedor OK/OK"}},
                                             {301, {"Fornecedor OK/OK"}}};
    // Comparing whole maps also catches a code that should not be listed, not just a wrong status.
    QCOMPARE(status, expected);
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestBalanceFigures)
#include "test_balance_figures.moc"
