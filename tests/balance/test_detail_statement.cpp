// The divergence detail statement: documents and origins of the movement branches, its
// edge cases, and its sums against the balance comparison's for the same filters.
#include "Scenario.h"

#include "balance/DetailSides.h"
#include "balance/DetailStatement.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QTest>

using namespace finctb;
using namespace finctb::test;

namespace {

// Month comes before day, so d(3, 10) is the tenth of March.
QDate d(int month, int day)
{
    return HostWorld::day(month, day);
}

// Accounts of the ledger: clients (analytic 'C'), suppliers ('F'), and two without analysis.
constexpr qint64 kClients = 1120;
constexpr qint64 kSuppliers = 2110;
constexpr qint64 kRevenue = 3110;
constexpr qint64 kBank = 1110;

// Marks the two accounts whose postings name a counterpart. Cases that post to the ledger call it
// before their entries; cases without postings can leave it out.
void analyticAccounts(HostWorld& w)
{
    w.account(kClients, "C");
    w.account(kSuppliers, "F");
}

// What the detail window binds: one counterpart, advances as ordinary titles, every kind
// and account, the freight current account on.
balance::BalanceParameters detailParameters(qint64 code)
{
    // Starts from the March parameters the tests share and overrides only two fields. Cases then
    // change single fields of the result, such as the code or the supplier side.
    balance::BalanceParameters p = marchParameters();
    // The parameter is a double, so the integer code is converted here; whole numbers of this size
    // convert exactly.
    p.codigoFavorecido = static_cast<double>(code);
    p.adiantamento = true;
    return p;
}

// One expected detail row, found by document (a null QVariant: no document) and date;
// a null value expects a null column.
struct DetailRow
{
    QVariant document;
    QDate date;
    // Only the columns listed here are compared. A column left out of the map can hold anything
    // without failing the case.
    QVariantMap values;
};
using DetailRows = QList<DetailRow>;

const QString kLabel = QStringLiteral("ORIGEM_FINANCEIRO");
const QString kFinDebit = QStringLiteral("VALOR_DEBITO_FIN");
const QString kFinCredit = QStringLiteral("VALOR_CREDITO_FIN");
const QString kLedgerDebit = QStringLiteral("VALOR_CTB_DEBITO");
const QString kLedgerCredit = QStringLiteral("VALOR_CTB_CREDITO");
// Differences are the financial amount minus the ledger amount: a posting of 100 with no movement
// expects -100, a movement of 100 with no posting expects 100.
const QString kDifDebit = QStringLiteral("DIF_DEBITO");
const QString kDifCredit = QStringLiteral("DIF_CREDITO");
// Despite its name the column carries a payable's key too, as 503 in the open payable case. Rows
// that come only from the ledger, and a carrier's items, expect 0 here, not null.
const QString kTitle = QStringLiteral("SEQUENCIAL_TITULO_RECEBER");
// Serves in both places where null has a meaning: as a document it asks for a row without one, as
// a value it asks for a null column.
const QVariant kNull;

// Takes the map by value and returns the extended copy. Listing all six amounts makes checkRows
// demand a real 0 in each one; a null amount fails, and so does an amount that slips in from
// outside the period.
QVariantMap zeroAmounts(QVariantMap values)
{
    for (const QString& c :
         {kFinDebit, kFinCredit, kLedgerDebit, kLedgerCredit, kDifDebit, kDifCredit})
        values.insert(c, 0);
    return values;
}

// Null matches null alone, so an empty text is not taken for a missing document. Other documents
// are compared as text, which lets a number from the database equal the digits in the expectation.
bool sameDocument(const ResultRow& row, const QVariant& document)
{
    const QVariant actual = row.value(QStringLiteral("DOCUMENTO"));
    return document.isNull() ? actual.isNull()
                             : !actual.isNull() && actual.toString() == document.toString();
}

double sumOf(const QList<ResultRow>& rows, const QString& column)
{
    double sum = 0;
    for (const ResultRow& row : rows)
        sum += row.value(column).toDouble();
    return sum;
}

// Compares without regard to row order: first the number of rows, then one row for each expected
// document and date, then the listed columns. A failed check returns from this function only, so
// callers make it their last step.
void checkRows(const QList<ResultRow>& rows, const DetailRows& expected)
{
    // Collects document and date of every row returned, so that a failure message shows what came
    // back and not just what was absent.
    QStringList seen;
    for (const ResultRow& row : rows)
        seen << row.value("DOCUMENTO").toString() + u'/' + row.value("DATA").toString();
    const QByteArray context = ("rows: " + seen.join(QStringLiteral(", "))).toUtf8();
    // The count catches surplus rows, which the loop below would not notice because it only looks
    // for the expected ones.
    QVERIFY2(rows.size() == expected.size(), context.constData());
    for (const DetailRow& e : expected) {
        const QByteArray where =
            QStringLiteral("%1 of %2")
                .arg(e.document.isNull() ? QStringLiteral("(no document)") : e.document.toString(),
                     e.date.toString(Qt::ISODate))
                .toUtf8();
        // Gathers every candidate instead of stopping at the first, so a document split over two
        // rows of the same date fails as well as an absent one.
        QList<ResultRow> matching;
        for (const ResultRow& row : rows)
            if (sameDocument(row, e.document) && row.value("DATA").toDate() == e.date)
                matching << row;
        QVERIFY2(matching.size() == 1, ("no single row for " + where + "; " + context).constData());
        // The expected value picks the comparison: null asks for null, a text is compared as text,
        // and anything else as a number.
        for (auto it = e.values.cbegin(); it != e.values.cend(); ++it) {
            const QVariant actual = matching[0].value(it.key());
            const QByteArray what = where + ", " + it.key().toUtf8();
            // Null is tested first because a null expectation has no type to choose by. In the
            // numeric case the actual value must also be non-null, as a null would otherwise
            // convert to 0 and pass for it.
            if (it.value().isNull())
                QVERIFY2(actual.isNull(), (what + " is " + actual.toString().toUtf8()).constData());
            else if (it.value().metaType().id() == QMetaType::QString)
                QCOMPARE(actual.toString(), it.value().toString());
            else
                QVERIFY2(!actual.isNull() && actual.toDouble() == it.value().toDouble(),
                         (what + " is " + actual.toString().toUtf8()).constData());
        }
    }
}

// A receivable issued in February and settled on `date`.
qint64 settledReceivable(HostWorld& w, const char* number, const QDate& date, qint64 client = 100)
{
    // February lies before the period and the title does not stay open, so the title itself gives
    // no row. Left open it would add a row of zero amounts on its issue date, as DP-2 does, and
    // break the row counts of the receipt cases.
    return w.receivable({{"numero_titulo", number},
                         {"codigo_cliente", client},
                         {"data_emissao", d(2, 10)},
                         {"data_baixa", date}});
}

// The payable counterpart of settledReceivable, with the same February issue date for the same
// reason. It defaults to supplier 200, so a case using it has to point codigoFavorecido away from
// client 100.
qint64 settledPayable(HostWorld& w, const char* number, const QDate& date, qint64 supplier = 200)
{
    return w.payable({{"numero_titulo", number},
                      {"codigo_fornecedor", supplier},
                      {"data_emissao", d(2, 10)},
                      {"data_baixa", date}});
}

// Links a title to an invoice whose number the detail then shows as the document. The one id keys
// both invoice tables, so a second invoice needs another id; calling this twice for one title
// gives that title two invoices.
void salesInvoice(HostWorld& w, qint64 title, int id, int number)
{
    w.add("talor_nfe.nota_fiscal", {{"id_nota_fiscal", id}, {"situacao", "A"}});
    w.add("talor_mat.nota_saida",
          {{"sequencial_nota_saida", id}, {"nota_saida", number}, {"id_nota_fiscal", id}});
    w.add("talor_fin.relacionamento_titulo_receber",
          {{"sequencial_titulo_receber", title}, {"sequencial_nota_saida", id}});
}

// The receipt takes the title's key as its own, which allows one cheque receipt per title. Its
// date is fixed at 15 March, the settlement date the callers give the title. The cheque is only
// referred to here: the caller adds the cheque row, or leaves it out to test that case.
void chequeReceipt(HostWorld& w, qint64 title, const QVariant& cheque, double amount)
{
    w.add("talor_fin.recebimento_titulo_cheque", {{"id_recebimento_titulo_cheque", title},
                                                  {"sequencial_titulo_receber", title},
                                                  {"data", d(3, 15)},
                                                  {"valor_bruto", amount}});
    w.add("talor_fin.link_recebimento_cheque",
          {{"id_recebimento_titulo_cheque", title}, {"sequencial_cheque_pre", cheque}});
}

// Client and supplier 150, each with a movement and its posting.
void sharedCode(HostWorld& w)
{
    // The accounts need their analytic kind before the postings below can count for client or
    // supplier 150.
    analyticAccounts(w);
    w.client(150, QStringLiteral("ALIANCA CLIENTE"));
    w.supplier(150, QStringLiteral("ALIANCA FORNECEDOR"));
    w.receivable({{"numero_titulo", "DP-5"}, {"codigo_cliente", 150}, {"data_baixa", d(3, 10)}});
    w.payable({{"numero_titulo", "NF-5"},
               {"codigo_fornecedor", 150},
               {"data_emissao", d(3, 12)},
               {"data_baixa", d(3, 12)},
               {"valor", 70}});
    // In each entry only the leg on the analytic account carries code 150. The receivable's 100 is
    // a debit of the clients account, the payable's 70 a credit of the suppliers account, so both
    // agree with their movement.
    w.ledgerEntry(d(3, 10), "DP-5", {{kClients, "D", 100, 150}, {kRevenue, "C", 100}});
    w.ledgerEntry(d(3, 12), "NF-5", {{kBank, "D", 70}, {kSuppliers, "C", 70, 150}}, "P");
}

// The number is what the detail shows as document, while the id is what payables and due dates
// refer to.
void entryNote(HostWorld& w, int id, int number, const QDate& date)
{
    w.add("talor_mat.nota_entrada",
          {{"sequencial_nota_entrada", id}, {"nota_entrada", number}, {"data_entrada", date}});
}

// Each call inserts its own kind row, so two calls in one world need different kinds. The
// operation on the kind, not the sign of the amount, picks the column: 25 under 'D' is expected as
// a debit, 40 under 'C' as a credit. Entity 500 has to be the carrier the case created.
void carrierItem(HostWorld& w, int kind, const char* operation, const QDate& date, double amount)
{
    w.add("talor_fin.especie_comissao",
          {{"sequencial_especie_comissao", kind}, {"operacao", operation}});
    w.add("talor_ven.conta_corrente_entidade", {{"codigo_empresa", 1},
                                                {"id_entidade", 500},
                                                {"tipo", "FV"},
                                                {"sequencial_tipo_despesa", 500},
                                                {"sequencial_especie_comissao", kind},
                                                {"data", date},
                                                {"valor", amount}});
}

// A fresh host world, the detail window's parameters for client 100, and a setup applied.
struct PreparedWorld
{
    // Holds everything a case needs alive together, so the test body can run the statement after
    // the setup has returned.
    explicit PreparedWorld(const Setup& setup)
        : world(conn.get()), parameters(detailParameters(100))
    {
        // The scenario refers to the members themselves: what a setup changes in s.p or the key
        // sets is what the statement later runs with.
        Scenario scenario{world, parameters, keys};
        setup(scenario);
    }
    // The order of the members matters. Members are initialised as declared and destroyed in
    // reverse, so the session exists before the world that uses its connection and outlives it.
    WorldSession conn;
    HostWorld world;
    balance::BalanceParameters parameters;
    KeySets keys;
};

// Covers March 2025, the month of the demo data, for company 1. No counterpart is set, so the
// comparison returns all of them; the detail tests fill in one code at a time.
balance::BalanceParameters demoParameters(bool advancesAsOrdinary)
{
    balance::BalanceParameters p;
    p.codigoEmpresa = 1;
    p.dataInicial = QDate(2025, 3, 1);
    // The base date is the last day of the period.
    p.dataFinal = p.dataBase = QDate(2025, 3, 31);
    p.adiantamento = advancesAsOrdinary;
    return p;
}

} // namespace

// Lets the test table store and fetch the expected rows. The macro specialises a Qt template, so
// it has to stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(DetailRows)

class TestDetailStatement : public QObject
{
    Q_OBJECT

private slots:
    void statementTextAndParameters();
    void edgeCases_data();
    // Has the same body as documentsAndOrigins; the two differ only in the table that the _data
    // slot of the same name fills.
    void edgeCases() { run(); }
    void documentsAndOrigins_data();
    void documentsAndOrigins() { run(); }
    void everyMovementCounts_data();
    void everyMovementCounts();
    void sumsMatchTheComparison_data();
    void sumsMatchTheComparison();
    void demoDivergences();
    void titleWithTwoInvoicesFails();

private:
    // The column names here must match the variable names in run(), because QFETCH looks a column
    // up by the name of its variable.
    static void columns()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<DetailRows>("expect");
    }
    static void run()
    {
        // Each table row gets a PreparedWorld of its own, so parameters changed by one case do not
        // carry over to the next.
        QFETCH(Setup, setup);
        QFETCH(DetailRows, expect);
        PreparedWorld w(setup);
        checkRows(runDetail(w.conn.get(), w.parameters, w.keys), expect);
    }
};

// Pins the contract between the statement and the code around it: the parameters it asks for, that
// the shared binder satisfies them, and the names and order of its result columns.
void TestDetailStatement::statementTextAndParameters()
{
    WorldSession conn;
    db::Connection connection;
    // The Connection borrows the session's handle. It is released at the end so that the session
    // remains its one owner when both go out of scope.
    connection.adopt(conn.get());
    db::Query q(connection);
    q.setSql(balance::detailStatement());
    QStringList names = q.paramNames();
    // Sorted because only the set of names matters, not the order in which the text mentions them.
    names.sort();
    QCOMPARE(names, (QStringList{"ADIANTAMENTO", "CLIENTE", "CODIGO_EMPRESA", "CODIGO_FAVORECIDO",
                                 "CONTA", "CONTA_CORRENTE_ENTIDADE", "DATA_BASE", "DATA_FINAL",
                                 "DATA_INICIAL", "ESPECIE_TITULO", "FORNECEDOR"}));
    // The one binder of both statements serves the detail too.
    balance::bindBalanceParameters(q, detailParameters(100));
    // The world holds no data for this, and none is needed: the result's columns are known even
    // when it has no rows.
    q.open();
    QStringList columns;
    for (int c = 0; c < q.fieldCount(); ++c)
        columns << q.fieldAt(c).name();
    QCOMPARE(columns, balance::detailColumns());
    // The number is pinned apart from the list, so a column added to both the statement and
    // detailColumns() still has to be acknowledged here.
    QCOMPARE(columns.size(), 15);
    connection.releaseHandle();
}

void TestDetailStatement::edgeCases_data()
{
    columns();
    // Movement and posting meet on document 123 and 10 March, and 100 on both sides leaves a
    // difference of 0. The document is the invoice's number, not the title's. The revenue leg has
    // no analytic account and adds nothing, and since no credit hits the clients account the
    // credit account column stays null.
    QTest::newRow("a matched document is one row without differences")
        << Setup([](Scenario& s) {
               analyticAccounts(s.w);
               // Only the key is given; client 100, the issue date of 10 March and the amount of
               // 100 that the expected row shows come from the world's defaults.
               const qint64 t = s.w.receivable({{"sequencial_titulo_receber", 501}});
               salesInvoice(s.w, t, 1, 123);
               s.w.ledgerEntry(d(3, 10), "123", {{kClients, "D", 100, 100}, {kRevenue, "C", 100}});
           })
        << DetailRows{{"123",
                       d(3, 10),
                       {{kLabel, "Títulos a Receber"},
                        {kTitle, 501},
                        {kFinDebit, 100},
                        {kFinCredit, 0},
                        {kLedgerDebit, 100},
                        {kLedgerCredit, 0},
                        {kDifDebit, 0},
                        {kDifCredit, 0},
                        {"CODIGO_CONTA_DEBITO", 10000 + kClients},
                        {"CODIGO_CONTA_CREDITO", kNull},
                        {"ORIGEM_CONTABIL", "R"},
                        {"ORIGEM_ANALITICA", "C"},
                        {"CODIGO_ANALITICO", 100}}}};
    // Rows pair on document and date together. DP-1 posted a day late gives two rows, 100 - 0 =
    // 100 and 0 - 100 = -100, which cancel in the total but stay visible in the detail. The credit
    // of 40 on X-9 has no movement and gives -40.
    QTest::newRow("postings of another document or date are rows of their own")
        << Setup([](Scenario& s) {
               analyticAccounts(s.w);
               s.w.receivable({{"numero_titulo", "DP-1"}, {"data_baixa", d(3, 10)}});
               s.w.ledgerEntry(d(3, 11), "DP-1", {{kClients, "D", 100, 100}});
               // The last argument is the entry's origin, expected back in ORIGEM_CONTABIL.
               s.w.ledgerEntry(d(3, 12), "X-9", {{kClients, "C", 40, 100}}, "M");
           })
        << DetailRows{{"DP-1",
                       d(3, 10),
                       {{kLabel, "Títulos a Receber"},
                        {kFinDebit, 100},
                        {kLedgerDebit, 0},
                        {kDifDebit, 100},
                        {"ORIGEM_CONTABIL", kNull}}},
                      {"DP-1",
                       d(3, 11),
                       {{kLabel, kNull}, {kTitle, 0}, {kFinDebit, 0}, {kDifDebit, -100}}},
                      {"X-9",
                       d(3, 12),
                       {{kLabel, kNull},
                        {kTitle, 0},
                        {kLedgerCredit, 40},
                        {kDifCredit, -40},
                        {"ORIGEM_CONTABIL", "M"},
                        {"CODIGO_CONTA_CREDITO", 10000 + kClients},
                        {"CODIGO_CONTA_DEBITO", kNull}}}};
    QTest::newRow("a receivable open since before the period: zero amounts")
        << Setup([](Scenario& s) {
               const qint64 t = s.w.receivable({{"sequencial_titulo_receber", 502},
                                                {"numero_titulo", "DP-2"},
                                                {"data_emissao", d(2, 10)}});
               // A receipt before the period gives no row of its own and changes none of the
               // amounts in the title's row, which remain 0 even though 30 was received.
               s.w.add("talor_fin.recebimento_titulo",
                       {{"sequencial_titulo_receber", t}, {"data", d(2, 20)}, {"valor_bruto", 30}});
           })
        << DetailRows{
               {"DP-2", d(2, 10), zeroAmounts({{kLabel, "Títulos a Receber"}, {kTitle, 502}})}};
    QTest::newRow("a payable open since before the period: zero amounts") << Setup([](Scenario& s) {
        s.w.payable({{"sequencial_titulo_pagar", 503},
                     {"numero_titulo", "NF-2"},
                     {"data_emissao", d(2, 10)}});
        // PreparedWorld starts with client 100, so payable cases have to switch to supplier 200 or
        // their title would not be selected.
        s.p.codigoFavorecido = 200;
    }) << DetailRows{{"NF-2", d(2, 10), zeroAmounts({{kLabel, "Títulos a Pagar"}, {kTitle, 503}})}};
    // The two receipts agree in title, date and amount, so anything that removes duplicates would
    // leave 30. They share one row because document and date are the same: 30 + 30 = 60.
    QTest::newRow("two identical movements both count") << Setup([](Scenario& s) {
        const qint64 t = settledReceivable(s.w, "DP-3", d(3, 15));
        for (int i = 0; i < 2; ++i)
            s.w.add("talor_fin.recebimento_titulo",
                    {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 30}});
    }) << DetailRows{{"DP-3", d(3, 15), {{kLabel, "Recebimento de Títulos"}, {kFinCredit, 60}}}};
    // Cheque 9 is referred to but has no row. The receipt must keep its 100 and fall back to the
    // title's number as its document.
    QTest::newRow("a cheque receipt without its cheque row shows its title")
        << Setup([](Scenario& s) {
               chequeReceipt(s.w, settledReceivable(s.w, "DP-4", d(3, 15)), 9, 100);
           })
        << DetailRows{{"DP-4", d(3, 15), {{kLabel, "Recebimento de Cheques"}, {kFinCredit, 100}}}};
    // With both sides on, code 150 selects the client's and the supplier's movements and postings
    // in one result.
    QTest::newRow("a code of a client and a supplier shows both")
        << Setup([](Scenario& s) {
               sharedCode(s.w);
               s.p.codigoFavorecido = 150;
           })
        << DetailRows{{"DP-5",
                       d(3, 10),
                       {{kFinDebit, 100}, {kLedgerDebit, 100}, {kDifDebit, 0}, {kDifCredit, 0}}},
                      {"NF-5",
                       d(3, 12),
                       {{kFinCredit, 70}, {kLedgerCredit, 70}, {kDifDebit, 0}, {kDifCredit, 0}}}};
    // Turning suppliers off removes NF-5 altogether, the posting as well as the movement; a
    // posting left behind would come back as a row with a difference.
    QTest::newRow("the same code with clients only") << Setup([](Scenario& s) {
        sharedCode(s.w);
        s.p.codigoFavorecido = 150;
        s.p.fornecedor = false;
    }) << DetailRows{{"DP-5", d(3, 10), {{kFinDebit, 100}, {kLedgerDebit, 100}}}};
    QTest::newRow("postings of another branch, company or kind of account are not shown")
        << Setup([](Scenario& s) {
               analyticAccounts(s.w);
               s.w.receivable({{"numero_titulo", "DP-6"}, {"data_baixa", d(3, 10)}});
               // All four legs share document and date with the movement, so a wrong one would
               // land in the same row. Their amounts differ to tell the filters apart: a ledger
               // debit of 107 means branch 12 got in, 108 the suppliers account, 109 the account
               // without analysis.
               s.w.ledgerEntry(d(3, 10), "DP-6",
                               {{kClients, "D", 100, 100, 11},
                                {kClients, "D", 7, 100, 12},
                                {kSuppliers, "D", 8, 100},
                                {kRevenue, "D", 9, 100}});
               // Written straight to the tables because it belongs to company 3. If it were
               // counted, the ledger debit would be 106.
               s.w.add("talor_fis.lancamento_contabil", {{"id_lancamento_contabil", 99},
                                                         {"codigo_empresa", 3},
                                                         {"data", d(3, 10)},
                                                         {"documento", "DP-6"}});
               // The item refers to the account by its stored code, 10000 plus the account number:
               // 11120 for the clients account. The expected account columns use the same form.
               s.w.add("talor_fis.item_lancamento_contabil",
                       {{"id_lancamento_contabil", 99},
                        {"codigo_conta_contabil", 10000 + kClients},
                        {"tipo", "D"},
                        {"valor", 6},
                        {"codigo_analitico", 100}});
               // Suppliers are off, which is what makes the leg on the suppliers account one of
               // another kind.
               s.p.fornecedor = false;
           })
        << DetailRows{{"DP-6", d(3, 10), {{kFinDebit, 100}, {kLedgerDebit, 100}, {kDifDebit, 0}}}};
}

// Takes the movement branches in turn and checks which number becomes the document and which label
// the origin gets. The branch names in the titles tell which part of the statement a failure
// points to.
void TestDetailStatement::documentsAndOrigins_data()
{
    columns();
    QTest::newRow("R3 title receipt: the title number") << Setup([](Scenario& s) {
        const qint64 t = settledReceivable(s.w, "DP-7", d(3, 15));
        s.w.add("talor_fin.recebimento_titulo",
                {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 100}});
    }) << DetailRows{{"DP-7", d(3, 15), {{kLabel, "Recebimento de Títulos"}, {kFinCredit, 100}}}};
    // The cheque's own number wins over the title's when there is one. It is stored as a number
    // and compared as text.
    QTest::newRow("R4 cheque receipt: the cheque number") << Setup([](Scenario& s) {
        chequeReceipt(s.w, settledReceivable(s.w, "DP-8", d(3, 15)), 9, 100);
        s.w.add("talor_fin.cheque_pre", {{"sequencial_cheque_pre", 9}, {"numero_cheque", 445566}});
    }) << DetailRows{{"445566", d(3, 15), {{kLabel, "Recebimento de Cheques"}, {kFinCredit, 100}}}};
    // Here the cheque row exists but was given no number, unlike the edge case where the row
    // itself is absent. Both fall back to the title's number.
    QTest::newRow("R4 cheque without a number: the title number") << Setup([](Scenario& s) {
        chequeReceipt(s.w, settledReceivable(s.w, "DP-9", d(3, 15)), 9, 100);
        s.w.add("talor_fin.cheque_pre", {{"sequencial_cheque_pre", 9}});
    }) << DetailRows{{"DP-9", d(3, 15), {{kLabel, "Recebimento de Cheques"}, {kFinCredit, 100}}}};
    // The receipt reaches its kind through codigo_tipo_baixa, so the kind row has to exist with
    // the matching code. The document is the title's number with the prefix 'NF '.
    QTest::newRow("R5 invoice receipt: NF and the title number")
        << Setup([](Scenario& s) {
               const qint64 t = settledReceivable(s.w, "DP-10", d(3, 15));
               s.w.add("talor_fin.tipo_baixa", {{"codigo_tipo_baixa", 1}, {"tipo", "F"}});
               s.w.add("talor_fin.recebimento_fatura", {{"sequencial_titulo_receber", t},
                                                        {"codigo_tipo_baixa", 1},
                                                        {"data", d(3, 15)},
                                                        {"valor_bruto", 100}});
           })
        << DetailRows{
               {"NF DP-10", d(3, 15), {{kLabel, "Recebimento de Fatura"}, {kFinCredit, 100}}}};
    QTest::newRow("R7 instruction: the title number") << Setup([](Scenario& s) {
        // Instruction 9, used below, is neither of the two that the company's parameters name.
        s.w.add("talor_fin.parametros", {{"codigo_empresa", 1},
                                         {"instrucao_integral_deposito", 7},
                                         {"codigo_instrucao_integral", 8}});
        s.w.add(
            "talor_fin.instrucao_cobranca",
            {{"codigo_instrucao_cobranca", 9}, {"atualiza_titulo", 1}, {"campo_modificacao", "A"}});
        // Settled on the 31st, after the instruction of the 15th. The row takes the instruction's
        // date, and the settlement itself adds none.
        const qint64 t = settledReceivable(s.w, "DP-11", d(3, 31));
        // The amount comes from the complement, which is text: '12' is expected as a credit of 12.
        s.w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                               {"codigo_instrucao_cobranca", 9},
                                               {"data", d(3, 15)},
                                               {"complemento", "12"}});
    }) << DetailRows{{"DP-11", d(3, 15), {{kLabel, "Instrução de Cobrança"}, {kFinCredit, 12}}}};
    // The title names note 2 while a due date ties it to note 1. Expecting 4401 shows that the due
    // date's note comes first; both notes have the same date, so the date cannot be what decides.
    QTest::newRow("P1 open payable: the entry invoice of its due dates") << Setup([](Scenario& s) {
        s.p.codigoFavorecido = 200;
        const qint64 t = s.w.payable({{"numero_titulo", "NF-1"},
                                      {"data_emissao", d(2, 10)},
                                      {"sequencial_nota_entrada", 2}});
        entryNote(s.w, 1, 4401, d(2, 10));
        entryNote(s.w, 2, 4402, d(2, 10));
        s.w.add("talor_mat.vencimentos_nota",
                {{"sequencial_nota_entrada", 1}, {"sequencial_titulo_pagar", t}});
    }) << DetailRows{{"4401", d(2, 10), zeroAmounts({{kLabel, "Títulos a Pagar"}})}};
    // Without a due date row the note named by the title supplies 4402. With neither, the title's
    // own number remains, as NF-2 shows in the edge cases.
    QTest::newRow("P1 open payable: else the entry invoice it names") << Setup([](Scenario& s) {
        s.p.codigoFavorecido = 200;
        s.w.payable({{"numero_titulo", "NF-1"},
                     {"data_emissao", d(2, 10)},
                     {"sequencial_nota_entrada", 2}});
        entryNote(s.w, 2, 4402, d(2, 10));
    }) << DetailRows{{"4402", d(2, 10), zeroAmounts({{kLabel, "Títulos a Pagar"}})}};
    QTest::newRow("P4 title payment: the title number") << Setup([](Scenario& s) {
        s.p.codigoFavorecido = 200;
        const qint64 t = settledPayable(s.w, "NF-12", d(3, 18));
        s.w.add("talor_fin.pagamento_titulo",
                {{"sequencial_titulo_pagar", t}, {"data", d(3, 18)}, {"valor_bruto", 100}});
    }) << DetailRows{{"NF-12", d(3, 18), {{kLabel, "Pagamento Titulo"}, {kFinDebit, 100}}}};
    QTest::newRow("P7, P8 advance settled by a note: the note number, no label")
        << Setup([](Scenario& s) {
               s.p.codigoFavorecido = 200;
               // The detail window's parameters treat advances as ordinary titles; this case needs
               // the other treatment, in which the entry note settles the advance.
               s.p.adiantamento = false;
               const qint64 t = s.w.payable({{"numero_titulo", "AD-1"},
                                             {"origem", "A"},
                                             {"data_emissao", d(3, 5)},
                                             {"data_baixa", d(3, 20)}});
               s.w.add("talor_fin.custo_titulo_pagar",
                       {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 5001}, {"valor", 100}});
               entryNote(s.w, 1, 555, d(3, 20));
               // The 100 paid through the note appears as both debit and credit in one row, under
               // the note's number and date of 20 March. The advance's own number and its issue on
               // the 5th give no row.
               s.w.add("talor_mat.vencimentos_nota", {{"sequencial_nota_entrada", 1},
                                                      {"sequencial_titulo_pagar", t},
                                                      {"valor_pago", 100}});
           })
        << DetailRows{{"555", d(3, 20), {{kLabel, kNull}, {kFinDebit, 100}, {kFinCredit, 100}}}};
    // Without documents only the date keeps rows apart, so the two items and the balance are put
    // on three different days. The balance of 80 must not show as an amount: its row has the label
    // and zeros, while the items have amounts and no label.
    QTest::newRow("P2, P9, P10 carrier: no document")
        << Setup([](Scenario& s) {
               s.p.codigoFavorecido = 300;
               // The movements are stored under entity 500 but the search is by code 300, so the
               // case depends on the carrier linking the two.
               s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
               s.w.add("talor_ven.saldo_entidade", {{"id_entidade", 500},
                                                    {"codigo_empresa", 1},
                                                    {"tipo", "FV"},
                                                    {"data", d(3, 25)},
                                                    {"saldo_atual", 80}});
               carrierItem(s.w, 1, "D", d(3, 12), 25);
               carrierItem(s.w, 2, "C", d(3, 20), 40);
           })
        << DetailRows{{kNull, d(3, 12), {{kLabel, kNull}, {kFinDebit, 25}, {kTitle, 0}}},
                      {kNull, d(3, 20), {{kLabel, kNull}, {kFinCredit, 40}}},
                      {kNull, d(3, 25), zeroAmounts({{kLabel, "Conta Corrente Entidade"}})}};
    // Receipt and payment share document D-1 and 15 March and so fall into one row with a credit
    // of 40 and a debit of 25. It can show one label only; a numeric minimum would choose code 2
    // and give the receipt's label.
    QTest::newRow("the smallest origin code is taken as text")
        << Setup([](Scenario& s) {
               // Code 2 (a receipt) and code 10 (an invoice payment) on one document: '10' < '2'.
               s.w.client(150, QStringLiteral("ALIANCA CLIENTE"));
               s.w.supplier(150, QStringLiteral("ALIANCA FORNECEDOR"));
               s.p.codigoFavorecido = 150;
               const qint64 r = settledReceivable(s.w, "D-1", d(3, 15), 150);
               s.w.add("talor_fin.recebimento_titulo",
                       {{"sequencial_titulo_receber", r}, {"data", d(3, 15)}, {"valor_bruto", 40}});
               const qint64 p = settledPayable(s.w, "D-1", d(3, 15), 150);
               s.w.add("talor_fin.pagamento_fatura",
                       {{"sequencial_titulo_pagar", p}, {"data", d(3, 15)}, {"valor_bruto", 25}});
           })
        << DetailRows{{"D-1",
                       d(3, 15),
                       {{kLabel, "Pagamento Titulo"}, {kFinCredit, 40}, {kFinDebit, 25}}}};
}

void TestDetailStatement::everyMovementCounts_data()
{
    // Movements a set union or an inner join used to lose: the detail's sum is the row's.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<double>("credit");
    QTest::newRow("identical receipts") << Setup([](Scenario& s) {
        const qint64 t = settledReceivable(s.w, "DP-3", d(3, 15));
        for (int i = 0; i < 2; ++i)
            s.w.add("talor_fin.recebimento_titulo",
                    {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 30}});
    }) << 60.0;
    QTest::newRow("a cheque receipt without its cheque row") << Setup([](Scenario& s) {
        const qint64 t = settledReceivable(s.w, "DP-4", d(3, 15));
        // Dropping the receipt whose cheque row does not exist would leave only the 5 below;
        // keeping it gives 100 + 5 = 105.
        chequeReceipt(s.w, t, 9, 100);
        s.w.add("talor_fin.recebimento_titulo",
                {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 5}});
    }) << 105.0;
}

// Runs detail and comparison on the same world and holds both to the same figure, so a movement
// lost by either one fails, and so does one lost by both.
void TestDetailStatement::everyMovementCounts()
{
    QFETCH(Setup, setup);
    QFETCH(double, credit);
    PreparedWorld w(setup);
    const QList<ResultRow> detail = runDetail(w.conn.get(), w.parameters, w.keys);
    QCOMPARE(sumOf(detail, kFinCredit), credit);
    const BalanceResult comparison = runBalance(w.conn.get(), w.parameters, w.keys);
    QCOMPARE(comparison.of(100).value("VALOR_CREDITO_FINANCEIRO").toDouble(), credit);
    // The receipt without a cheque row shows its title's number.
    for (const ResultRow& row : detail)
        QVERIFY(!row.value("DOCUMENTO").isNull());
}

// The flag changes which branches advances pass through, so the sums are compared under both
// settings.
void TestDetailStatement::sumsMatchTheComparison_data()
{
    QTest::addColumn<bool>("advancesAsOrdinary");
    QTest::newRow("advances as ordinary titles") << true;
    QTest::newRow("advances through entry notes") << false;
}

void TestDetailStatement::sumsMatchTheComparison()
{
    // The demo touches every movement branch and has a ledger behind every balance: per row,
    // the detail of the row's code and sides has the row's financial figures as its financial
    // sums and the row's accounting debits and credits as its ledger sums. Client and
    // supplier 150 share the code as two counterparts: each row and its detail are one side.
    QFETCH(bool, advancesAsOrdinary);
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr conn = database.connect();
    const balance::BalanceParameters p = demoParameters(advancesAsOrdinary);
    const BalanceResult comparison = runBalance(conn.get(), p);
    QStringList rows;
    for (const ResultRow& row : comparison.rows)
        rows << row.value("CODIGO").toString() + u' ' + row.value("TIPO").toString();
    // Fixes the number of counterparts in the demo, so the loop below cannot pass by having little
    // or nothing to compare.
    QCOMPARE(rows.size(), 10);
    QVERIFY2(rows.contains("150 Cliente") && rows.contains("150 Fornecedor"),
             qPrintable(rows.join(", ")));
    for (int i = 0; i < rows.size(); ++i) {
        const ResultRow& row = comparison.rows[i];
        // A fresh copy for each row, so that the sides chosen for one counterpart do not stay on
        // for the next.
        balance::BalanceParameters detail = p;
        detail.codigoFavorecido = row.value("CODIGO").toDouble();
        {
            db::Connection connection;
            connection.adopt(conn.get());
            writeKeySets(connection, KeySets{});
            // Restricts the detail to the side of this row's TIPO. Without it the two rows of code
            // 150 would both be compared with the movements of client and supplier together.
            balance::setDetailSides(connection, detail, row.value("TIPO").toString());
            // The handle goes back before runDetail uses the same connection.
            connection.releaseHandle();
        }
        const QList<ResultRow> lines = runDetail(conn.get(), detail);
        const QByteArray where = rows[i].toUtf8();
        // An empty detail sums to 0 and would agree with a row of zero figures, so it is ruled out
        // first.
        QVERIFY2(!lines.isEmpty(), where.constData());
        // Pairs each detail column with its comparison column, because the two statements name the
        // same figure differently.
        for (const auto& [column, figure] : {std::pair{kFinDebit, "VALOR_DEBITO_FINANCEIRO"},
                                             std::pair{kFinCredit, "VALOR_CREDITO_FINANCEIRO"},
                                             std::pair{kLedgerDebit, "VALOR_DEBITO_CONTABIL"},
                                             std::pair{kLedgerCredit, "VALOR_CREDITO_CONTABIL"}})
            QVERIFY2(sumOf(lines, column) == row.value(figure).toDouble(),
                     (where + ' ' + figure).constData());
    }
}

void TestDetailStatement::demoDivergences()
{
    // With the detail window's parameters, the documents that carry a difference are those
    // the demo data documents, and every other document agrees.
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr conn = database.connect();
    balance::BalanceParameters p = demoParameters(true);
    // Each entry reads document, date, debit difference/credit difference. For 203, document 4512
    // has 0/1000 on the 4th and -1000/-1000 on the 22nd: the credits cancel over the month, the
    // debits do not. An empty list demands that every document of that counterpart agrees.
    const QMap<qint64, QStringList> expected{
        {101, {"NP-5003 2025-03-12 10/10"}},
        {102, {}},
        {103, {"NF DP-5020 2025-03-25 0/800"}},
        {104, {}},
        {150, {}},
        {201, {}},
        {202, {}},
        {203, {"4512 2025-03-04 0/1000", "4512 2025-03-22 -1000/-1000"}},
        {301, {}}};
    QMap<qint64, QStringList> actual;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        p.codigoFavorecido = static_cast<double>(it.key());
        QStringList differing;
        for (const ResultRow& row : runDetail(conn.get(), p)) {
            const double debit = row.value(kDifDebit).toDouble();
            const double credit = row.value(kDifCredit).toDouble();
            // One differing side is enough to list the document; the other is then printed as 0.
            if (debit != 0 || credit != 0)
                differing << QStringLiteral("%1 %2 %3/%4")
                                 .arg(row.value("DOCUMENTO").toString(),
                                      row.value("DATA").toDate().toString(Qt::ISODate))
                                 .arg(debit)
                                 .arg(credit);
        }
        // Puts the lines in text order, so the expectation does not depend on the order of the
        // statement's rows. The expected lists must be written in that order too.
        differing.sort();
        actual.insert(it.key(), differing);
    }
    // Compared once after the loop, so every counterpart is computed before the test can fail.
    QCOMPARE(actual, expected);
}

// Keeps the failure visible: the statement has to raise a database error here, not pick one of the
// invoices or count the title twice.
void TestDetailStatement::titleWithTwoInvoicesFails()
{
    // The document of an issued receivable is a single-row subquery: two invoices break it.
    WorldSession conn;
    HostWorld w(conn.get());
    // Issued within the period by the world's defaults, which brings it to the branch that looks
    // up the invoice number.
    const qint64 t = w.receivable();
    salesInvoice(w, t, 1, 123);
    salesInvoice(w, t, 2, 124);
    QVERIFY_THROWS_EXCEPTION(db::DbError, runDetail(conn.get(), detailParameters(100)));
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDetailStatement)
#include "test_detail_statement.moc"
