// Movement branches R1-R7 and P1-P10 and the title rules of the balance comparison, each
// on a small host world of its own (March 2024, base date March 31 unless a row says not).
#include "Scenario.h"

#include <QTest>

using namespace finctb;
using namespace finctb::test;

namespace {

// Result columns are looked up by these exact upper-case names; a misspelt one fails with "no
// column".
const QString kDebit = QStringLiteral("VALOR_DEBITO_FINANCEIRO");
const QString kCredit = QStringLiteral("VALOR_CREDITO_FINANCEIRO");
// In the rows that expect all four values, opening = closing - credit + debit. A receivable issued
// and settled in March with no receipt row has closing 0 and debit 100, hence an opening of 0 - 0
// + 100 = 100.
const QString kOpening = QStringLiteral("VALOR_ANTERIOR_FINANCEIRO");
const QString kClosing = QStringLiteral("VALOR_ATUAL_FINANCEIRO");
// A null value makes runScenario expect no row at all for the counterpart; the column named beside
// it then serves only to label a failure.
const QVariant kAbsent;

// Month first, and the year is 2024: d(3, 10) is 10 March 2024.
QDate d(int month, int day)
{
    return HostWorld::day(month, day);
}

// A receivable issued and settled in the period: a debit of `amount` keeps client 100 listed.
void receivableAnchor(HostWorld& w, double amount)
{
    // Being settled before the end date, the title adds nothing to the closing balance. Rows whose
    // own title should yield no movement use it so that there is still a result row to check for a
    // zero.
    w.receivable({{"valor", amount}, {"data_baixa", d(3, 10)}});
}

// A payable issued and settled in the period: a credit of `amount` keeps supplier 200 listed.
void payableAnchor(HostWorld& w, double amount)
{
    w.payable({{"valor", amount}, {"data_baixa", d(3, 10)}});
}

// Gives currency 2 two quotations, so that a wrong choice of date or of rate changes the result.
// Ten units come to 70 at the later buying rate and 80 at the later selling rate, against 50 and
// 60 at the earlier ones.
void currencyTwo(HostWorld& w)
{
    // Rates move inside the period: conversions must take the base date's.
    w.add("talor_fin.cotacao_moeda",
          {{"codigo_moeda", 2}, {"data", d(3, 1)}, {"taxa_compra", 5}, {"taxa_venda", 6}});
    w.add("talor_fin.cotacao_moeda",
          {{"codigo_moeda", 2}, {"data", d(3, 25)}, {"taxa_compra", 7}, {"taxa_venda", 8}});
}

void collectionParameters(HostWorld& w)
{
    // The company's parameters twice: the instruction branches must not count twice.
    for (int i = 0; i < 2; ++i)
        w.add("talor_fin.parametros", {{"codigo_empresa", 1},
                                       {"instrucao_integral_deposito", 7},
                                       {"codigo_instrucao_integral", 8}});
    // Instruction 7 is one of the two codes named in the company's parameters; 9 and 10 are not.
    // The last two differ only in campo_modificacao, and the R7 rows expect "A" to count and "V"
    // not to.
    w.add("talor_fin.instrucao_cobranca",
          {{"codigo_instrucao_cobranca", 7}, {"atualiza_titulo", 1}});
    w.add("talor_fin.instrucao_cobranca",
          {{"codigo_instrucao_cobranca", 9}, {"atualiza_titulo", 1}, {"campo_modificacao", "A"}});
    w.add("talor_fin.instrucao_cobranca",
          {{"codigo_instrucao_cobranca", 10}, {"atualiza_titulo", 1}, {"campo_modificacao", "V"}});
}

// Builds an advance (origem "A") that an entry note settles: the payable, its cost line, the note
// of 20 March and the due date that joins note and title with the amount paid. The title gets no
// settlement date here, which is why it can still stand open when advances are treated as ordinary
// titles.
qint64 advanceSettledByNote(HostWorld& w)
{
    const qint64 t = w.payable({{"origem", "A"}, {"data_emissao", d(3, 5)}});
    w.add("talor_fin.custo_titulo_pagar",
          {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 5001}, {"valor", 100}});
    w.add("talor_mat.nota_entrada",
          {{"sequencial_nota_entrada", 1}, {"nota_entrada", 555}, {"data_entrada", d(3, 20)}});
    w.add("talor_mat.vencimentos_nota",
          {{"sequencial_nota_entrada", 1}, {"sequencial_titulo_pagar", t}, {"valor_pago", 100}});
    return t;
}

// Writes a current-account item of 25 for entity 500, which is fixed here, so the scenario has to
// create its carrier under that same number. The operation, "D" or "C", goes into the commission
// kind the item points to. A title ties the item to a payable; left null, the item stands alone.
// The default date lies inside the period.
void carrierItem(HostWorld& w, const char* operation, const QVariant& title = {},
                 const QDate& date = d(3, 12))
{
    w.add("talor_fin.especie_comissao",
          {{"sequencial_especie_comissao", 1}, {"operacao", operation}});
    w.add("talor_ven.conta_corrente_entidade", {{"codigo_empresa", 1},
                                                {"id_entidade", 500},
                                                {"tipo", "FV"},
                                                {"sequencial_tipo_despesa", 500},
                                                {"sequencial_especie_comissao", 1},
                                                {"sequencial_titulo_pagar", title},
                                                {"data", date},
                                                {"valor", 25}});
}

// Writes whatever state it is given, not just cancelled ones: the title rules pass "C", "G" and
// also "A". The invoice affects a title only once the scenario links the two through a sales or
// entry note.
void cancelledInvoice(HostWorld& w, int id, const char* state)
{
    w.add("talor_nfe.nota_fiscal", {{"id_nota_fiscal", id}, {"situacao", state}});
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and calls the test once for each
// row that slot adds. The rows hold a setup function and the expected values, so a new case needs
// a row and no new slot. The helpers stay outside the slots section, because Qt Test would
// otherwise run them as tests.
class TestBalanceBranches : public QObject
{
    Q_OBJECT

private slots:
    void receivables_data();
    void receivables() { run(); }
    void payables_data();
    void payables() { run(); }
    void titleRules_data();
    void titleRules() { run(); }

private:
    // Has to come before the first newRow of a _data slot, since the columns define what a row
    // holds. The order setup, expect is the order in which each row streams its values, and run()
    // fetches them by these names and types.
    static void columns()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Expectations>("expect");
    }
    static void run()
    {
        QFETCH(Setup, setup);
        QFETCH(Expectations, expect);
        // Keep this as the last step: the check macros return from runScenario alone, so code
        // placed after this call would still run when an expectation has failed.
        runScenario(setup, expect);
    }
};

void TestBalanceBranches::receivables_data()
{
    columns();
    QTest::newRow("R1 open at the end date, taken without movement")
        << Setup([](Scenario& s) {
               // Issued in February for 100 with 30 received before the period, so 70 is open.
               // Receivables carry a negative sign in the balance, hence -70. Nothing moves in
               // March, so opening equals closing, and the row sets favorecidoSemSaldo because the
               // client has no movement to be listed by.
               const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}});
               s.w.add("talor_fin.recebimento_titulo",
                       {{"sequencial_titulo_receber", t}, {"data", d(2, 20)}, {"valor_bruto", 30}});
               s.p.favorecidoSemSaldo = true;
           })
        << Expectations{
               {100, kClosing, -70}, {100, kOpening, -70}, {100, kCredit, 0}, {100, kDebit, 0}};
    QTest::newRow("R1 settled after the end date is open at it") << Setup([](Scenario& s) {
        // Both the settlement and its receipt of 100 fall on 5 April, past the end date. Neither
        // may lower the balance at 31 March, so the full 100 is open and the credit stays 0.
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(4, 5)}});
        s.w.add("talor_fin.recebimento_titulo",
                {{"sequencial_titulo_receber", t}, {"data", d(4, 5)}, {"valor_bruto", 100}});
        s.p.favorecidoSemSaldo = true;
    }) << Expectations{{100, kClosing, -100}, {100, kCredit, 0}};
    QTest::newRow("R1 settled on the end date is not open") << Setup([](Scenario& s) {
        // The boundary case: a settlement dated on the end date itself already closes the title.
        // With no balance and no movement the client is not listed, even though favorecidoSemSaldo
        // is set.
        s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 31)}});
        s.p.favorecidoSemSaldo = true;
    }) << Expectations{{100, kClosing, kAbsent}};
    QTest::newRow("R2 issued in the period is a debit")
        << Setup([](Scenario& s) {
               // No receipt row is written, so the settlement date alone brings the closing
               // balance to 0 and produces no credit. That is why the opening value comes out as
               // +100.
               s.w.receivable({{"data_baixa", d(3, 10)}});
           })
        << Expectations{
               {100, kDebit, 100}, {100, kCredit, 0}, {100, kClosing, 0}, {100, kOpening, 100}};
    QTest::newRow("R2 issued after the base date is left out") << Setup([](Scenario& s) {
        // The two dates work separately here. Issued on the 25th, the title is past the base date
        // of the 20th and gives no debit, yet it is open at the end date of the 31st and still
        // shows as -100.
        s.w.receivable({{"data_emissao", d(3, 25)}});
        s.p.dataBase = d(3, 20);
        s.p.favorecidoSemSaldo = true;
    }) << Expectations{{100, kDebit, 0}, {100, kClosing, -100}};
    QTest::newRow("R2 converted at the base date's buying rate") << Setup([](Scenario& s) {
        currencyTwo(s.w);
        // 10 units at the buying rate of 25 March give 10 x 7 = 70. The title was settled on 10
        // March, when the rate was 5, so a result of 50 would mean that the settlement date had
        // been used.
        s.w.receivable({{"valor", 10}, {"codigo_indice", 2}, {"data_baixa", d(3, 10)}});
    }) << Expectations{{100, kDebit, 70}};
    QTest::newRow("R3 title receipt is a credit") << Setup([](Scenario& s) {
        // Issued before the period, the title gives no debit in March; the receipt is the sole
        // movement. The closing balance is 0, so the opening is 0 - 100 + 0 = -100.
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.recebimento_titulo",
                {{"sequencial_titulo_receber", t}, {"data", d(3, 15)}, {"valor_bruto", 100}});
    })
                                                  << Expectations{{100, kCredit, 100},
                                                                  {100, kDebit, 0},
                                                                  {100, kClosing, 0},
                                                                  {100, kOpening, -100}};
    QTest::newRow("R3 receipt converted from its own currency") << Setup([](Scenario& s) {
        currencyTwo(s.w);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // The title keeps its ordinary currency and the receipt alone names currency 2, so 10 x 7
        // = 70 shows that the receipt's currency decides the conversion.
        s.w.add("talor_fin.recebimento_titulo", {{"sequencial_titulo_receber", t},
                                                 {"data", d(3, 15)},
                                                 {"valor_bruto", 10},
                                                 {"moeda_recebimento", 2}});
    }) << Expectations{{100, kCredit, 70}};
    QTest::newRow("R4 cheque receipt is a credit") << Setup([](Scenario& s) {
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.recebimento_titulo_cheque", {{"id_recebimento_titulo_cheque", 1},
                                                        {"sequencial_titulo_receber", t},
                                                        {"data", d(3, 15)},
                                                        {"valor_bruto", 100}});
        // This link row, matched by the cheque receipt's id, is what makes the receipt count; the
        // next case leaves it out and expects no credit.
        s.w.add("talor_fin.link_recebimento_cheque", {{"id_recebimento_titulo_cheque", 1}});
    }) << Expectations{{100, kCredit, 100}};
    QTest::newRow("R4 cheque receipt without its link is not") << Setup([](Scenario& s) {
        // The cheque receipt should yield nothing, so the anchor supplies the result row. The
        // debit of 50 is the anchor's alone, because the other title was issued in February.
        receivableAnchor(s.w, 50);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.recebimento_titulo_cheque", {{"id_recebimento_titulo_cheque", 1},
                                                        {"sequencial_titulo_receber", t},
                                                        {"data", d(3, 15)},
                                                        {"valor_bruto", 100}});
    }) << Expectations{{100, kCredit, 0}, {100, kDebit, 50}};
    QTest::newRow("R5 invoice receipt is a credit") << Setup([](Scenario& s) {
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // The settlement type decides: an invoice receipt of type "CD" counts, while the case
        // after this one uses "X" and expects a credit of 0.
        s.w.add("talor_fin.tipo_baixa", {{"codigo_tipo_baixa", 1}, {"tipo", "CD"}});
        s.w.add("talor_fin.recebimento_fatura", {{"sequencial_titulo_receber", t},
                                                 {"codigo_tipo_baixa", 1},
                                                 {"data", d(3, 15)},
                                                 {"valor_bruto", 100}});
    }) << Expectations{{100, kCredit, 100}};
    QTest::newRow("R5 invoice receipt of another settlement type is not") << Setup([](Scenario& s) {
        receivableAnchor(s.w, 50);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.tipo_baixa", {{"codigo_tipo_baixa", 2}, {"tipo", "X"}});
        s.w.add("talor_fin.recebimento_fatura", {{"sequencial_titulo_receber", t},
                                                 {"codigo_tipo_baixa", 2},
                                                 {"data", d(3, 15)},
                                                 {"valor_bruto", 100}});
    }) << Expectations{{100, kCredit, 0}};
    QTest::newRow("R6 full-settlement instruction counts once") << Setup([](Scenario& s) {
        collectionParameters(s.w);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // The amount travels as text in complemento. The company's parameters exist twice, so a
        // plain join to them would give 80; the expected 40 shows that the instruction is counted
        // once.
        s.w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                               {"codigo_instrucao_cobranca", 7},
                                               {"data", d(3, 15)},
                                               {"complemento", "40"}});
    }) << Expectations{{100, kCredit, 40}};
    QTest::newRow("R6 instruction matched by a receipt's discounts is left out")
        << Setup([](Scenario& s) {
               collectionParameters(s.w);
               const qint64 t =
                   s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
               s.w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                                      {"codigo_instrucao_cobranca", 8},
                                                      {"data", d(3, 15)},
                                                      {"complemento", "40"}});
               // The discounts, 30 + 10, equal the instruction's 40, so the two describe the same
               // reduction and the instruction is dropped. What remains is the receipt's 60;
               // counting both would give 100. The receipt is dated a day after the instruction,
               // so the match does not need equal dates.
               s.w.add("talor_fin.recebimento_titulo", {{"sequencial_titulo_receber", t},
                                                        {"data", d(3, 16)},
                                                        {"valor_bruto", 60},
                                                        {"desconto1", 30},
                                                        {"desconto2", 10}});
           })
        << Expectations{{100, kCredit, 60}};
    QTest::newRow("R7 other instruction counts even when negative") << Setup([](Scenario& s) {
        collectionParameters(s.w);
        receivableAnchor(s.w, 50);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // The sign is kept: "-5" lowers the credit to -5 instead of being dropped or made
        // positive. The anchor's debit of 50 is unaffected.
        s.w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                               {"codigo_instrucao_cobranca", 9},
                                               {"data", d(3, 15)},
                                               {"complemento", "-5"}});
    }) << Expectations{{100, kCredit, -5}, {100, kDebit, 50}};
    QTest::newRow("R7 instruction changing another field is not") << Setup([](Scenario& s) {
        collectionParameters(s.w);
        receivableAnchor(s.w, 50);
        const qint64 t = s.w.receivable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // Same setup as the case before, but with instruction 10, whose campo_modificacao is "V".
        // Its 12 must not reach the credit.
        s.w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                               {"codigo_instrucao_cobranca", 10},
                                               {"data", d(3, 15)},
                                               {"complemento", "12"}});
    }) << Expectations{{100, kCredit, 0}};
}

void TestBalanceBranches::payables_data()
{
    columns();
    QTest::newRow("P1 open payable, positive")
        << Setup([](Scenario& s) {
               // The counterpart of the first R1 case: the same dates and amounts, 100 less a
               // payment of 30, but payables carry a positive sign, so 70 is open at both ends of
               // the period.
               const qint64 t = s.w.payable({{"data_emissao", d(2, 10)}});
               s.w.add("talor_fin.pagamento_titulo",
                       {{"sequencial_titulo_pagar", t}, {"data", d(2, 20)}, {"valor_bruto", 30}});
               s.p.favorecidoSemSaldo = true;
           })
        << Expectations{
               {200, kClosing, 70}, {200, kOpening, 70}, {200, kDebit, 0}, {200, kCredit, 0}};
    QTest::newRow("P1 split by cost lines, one line's account selected") << Setup([](Scenario& s) {
        const qint64 t = s.w.payable({{"data_emissao", d(2, 10)}});
        // The cost lines divide the title 60 to 40, and the open amount of 100 - 30 = 70 is shared
        // in that proportion. With account 5001 alone selected, 70 x 60 / 100 = 42 remains; the
        // other line would hold 28.
        s.w.add("talor_fin.custo_titulo_pagar",
                {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 5001}, {"valor", 60}});
        s.w.add("talor_fin.custo_titulo_pagar",
                {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 5002}, {"valor", 40}});
        s.w.add("talor_fin.pagamento_titulo",
                {{"sequencial_titulo_pagar", t}, {"data", d(2, 20)}, {"valor_bruto", 30}});
        s.p.favorecidoSemSaldo = true;
        // The account filter takes both the flag and the key set. Account 5002 is left out of the
        // set so that its share drops away.
        s.p.conta = true;
        s.k.accounts = {5001};
    }) << Expectations{{200, kClosing, 42}};
    QTest::newRow("P2 carrier's latest balance by the end date") << Setup([](Scenario& s) {
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        // Three balances of one carrier: the one of 20 March is the latest not after the end date,
        // so 80 is expected, not April's 99 nor a sum. The first pair is spelt out because the
        // list's element type is deduced from it. The result is listed under supplier 300, not
        // under entity 500.
        for (const auto& [date, amount] : {std::pair{d(2, 10), 50}, {d(3, 20), 80}, {d(4, 5), 99}})
            s.w.add("talor_ven.saldo_entidade", {{"id_entidade", 500},
                                                 {"codigo_empresa", 1},
                                                 {"tipo", "FV"},
                                                 {"data", date},
                                                 {"saldo_atual", amount}});
        s.p.favorecidoSemSaldo = true;
    }) << Expectations{{300, kClosing, 80}, {300, kCredit, 0}};
    QTest::newRow("P2 needs the freight current account") << Setup([](Scenario& s) {
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        s.w.add("talor_ven.saldo_entidade", {{"id_entidade", 500},
                                             {"codigo_empresa", 1},
                                             {"tipo", "FV"},
                                             {"data", d(3, 20)},
                                             {"saldo_atual", 80}});
        s.p.favorecidoSemSaldo = true;
        // With this flag off the carrier's balance is not read, so supplier 300 has nothing to
        // show and is absent even with favorecidoSemSaldo set.
        s.p.contaCorrenteEntidade = false;
    }) << Expectations{{300, kClosing, kAbsent}};
    QTest::newRow("P3 issued in the period is a credit")
        << Setup([](Scenario& s) { s.w.payable(); })
        << Expectations{
               {200, kCredit, 100}, {200, kDebit, 0}, {200, kClosing, 100}, {200, kOpening, 0}};
    QTest::newRow("P4 title payment is a debit")
        << Setup([](Scenario& s) {
               // Issued in February, so there is no credit in March, and the payment is the sole
               // movement. Opening is 0 - 0 + 100 = 100.
               const qint64 t = s.w.payable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
               s.w.add("talor_fin.pagamento_titulo",
                       {{"sequencial_titulo_pagar", t}, {"data", d(3, 15)}, {"valor_bruto", 100}});
           })
        << Expectations{
               {200, kDebit, 100}, {200, kCredit, 0}, {200, kClosing, 0}, {200, kOpening, 100}};
    QTest::newRow("P4 payment converted at the base date's selling rate") << Setup([](Scenario& s) {
        currencyTwo(s.w);
        const qint64 t = s.w.payable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        // Payables convert at the selling rate where receivables take the buying one: 10 x 8 = 80
        // here, against 70 in the R3 case with the same amount and dates.
        s.w.add("talor_fin.pagamento_titulo", {{"sequencial_titulo_pagar", t},
                                               {"data", d(3, 15)},
                                               {"valor_bruto", 10},
                                               {"moeda_pagamento", 2}});
    }) << Expectations{{200, kDebit, 80}};
    QTest::newRow("P5 invoice payment is a debit") << Setup([](Scenario& s) {
        const qint64 t = s.w.payable({{"data_emissao", d(2, 10)}, {"data_baixa", d(3, 15)}});
        s.w.add("talor_fin.pagamento_fatura",
                {{"sequencial_titulo_pagar", t}, {"data", d(3, 15)}, {"valor_bruto", 100}});
    }) << Expectations{{200, kDebit, 100}};
    QTest::newRow("P6 the title's abatement is a debit") << Setup([](Scenario& s) {
        // The abatement sits on the title itself and is a separate debit of 10; the credit stays
        // at the title's full 100 and is not reduced to 90.
        s.w.payable({{"abatimento", 10}});
    }) << Expectations{{200, kDebit, 10}, {200, kCredit, 100}};
    QTest::newRow("P6 an abatement occurrence replaces it, other occurrences do not count")
        << Setup([](Scenario& s) {
               // The title's own 10 gives way to the occurrence of 15, so the debit is neither 10
               // nor 25. The second occurrence has another complement type and another modified
               // field; its 999 is large enough to be unmistakable if it were counted.
               const qint64 t = s.w.payable({{"abatimento", 10}});
               s.w.add("talor_fin.ocorrencia_pagar", {{"id_ocorrencia_pagar", 1},
                                                      {"tipo_complemento", "N"},
                                                      {"campo_modificacao", "A"}});
               s.w.add("talor_fin.ocorrencia_pagar", {{"id_ocorrencia_pagar", 2},
                                                      {"tipo_complemento", "D"},
                                                      {"campo_modificacao", "V"}});
               s.w.add("talor_fin.historico_ocorrencia", {{"sequencial_titulo_pagar", t},
                                                          {"id_ocorrencia_pagar", 1},
                                                          {"data", d(3, 12)},
                                                          {"complemento", "15"}});
               s.w.add("talor_fin.historico_ocorrencia", {{"sequencial_titulo_pagar", t},
                                                          {"id_ocorrencia_pagar", 2},
                                                          {"data", d(3, 13)},
                                                          {"complemento", "999"}});
           })
        << Expectations{{200, kDebit, 15}};
    QTest::newRow("P6 undated occurrences count on the issue date, each of them")
        << Setup([](Scenario& s) {
               const qint64 t = s.w.payable({{"abatimento", 10}});
               s.w.add("talor_fin.ocorrencia_pagar", {{"id_ocorrencia_pagar", 1},
                                                      {"tipo_complemento", "N"},
                                                      {"campo_modificacao", "A"}});
               // The history rows carry no date, so the title's issue date has to place them in
               // the period. Each one counts, 12 + 3 = 15, and together they replace the title's
               // own abatement of 10.
               for (const char* complement : {"12", "3"})
                   s.w.add("talor_fin.historico_ocorrencia", {{"sequencial_titulo_pagar", t},
                                                              {"id_ocorrencia_pagar", 1},
                                                              {"complemento", complement}});
           })
        << Expectations{{200, kDebit, 15}, {200, kCredit, 100}};
    QTest::newRow("P7 and P8 count an advance settled by an entry note twice")
        << Setup([](Scenario& s) { advanceSettledByNote(s.w); })
        << Expectations{{200, kDebit, 100}, {200, kCredit, 100}, {200, kClosing, 0}};
    QTest::newRow("P7 and P8 are silent when advances are ordinary titles")
        << Setup([](Scenario& s) {
               advanceSettledByNote(s.w);
               // Now the advance is an ordinary payable: its issue gives the credit of 100, the
               // note adds no debit, and since the title is not settled the 100 stays open.
               s.p.adiantamento = true;
           })
        << Expectations{{200, kDebit, 0}, {200, kCredit, 100}, {200, kClosing, 100}};
    QTest::newRow("P9 carrier current-account debit") << Setup([](Scenario& s) {
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        // The operation picks the side: "D" puts the 25 in the debit column, and the next case
        // uses "C" to put it in the credit column. Both are listed under the carrier's supplier
        // 300.
        carrierItem(s.w, "D");
    }) << Expectations{{300, kDebit, 25}, {300, kCredit, 0}};
    QTest::newRow("P10 carrier current-account credit") << Setup([](Scenario& s) {
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        carrierItem(s.w, "C");
    }) << Expectations{{300, kCredit, 25}, {300, kDebit, 0}};
    QTest::newRow("P9 and P10 need the freight current account") << Setup([](Scenario& s) {
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        carrierItem(s.w, "C");
        // The same item as in the P10 case, but without the freight current account it gives no
        // movement, so the supplier is not listed.
        s.p.contaCorrenteEntidade = false;
    }) << Expectations{{300, kCredit, kAbsent}};
}

void TestBalanceBranches::titleRules_data()
{
    columns();
    // X1: a payable tied to a freight item leaves P3 while the freight account is on.
    const auto freightLinked = [](Scenario& s) {
        // The freight item is dated 1 February, outside the period, so it serves to link the
        // payable without adding a March movement of its own. The anchor of 50 keeps supplier 200
        // listed when the linked payable of 100 is dropped.
        payableAnchor(s.w, 50);
        const qint64 t = s.w.payable({{"data_baixa", d(3, 10)}});
        s.w.carrier(500, 300, QStringLiteral("TRANSPORTADORA"));
        carrierItem(s.w, "D", t, d(2, 1));
    };
    QTest::newRow("X1 freight-linked payable left out")
        << Setup(freightLinked) << Expectations{{200, kCredit, 50}};
    QTest::newRow("X1 freight-linked payable kept without the freight account")
        << Setup([=](Scenario& s) {
               freightLinked(s);
               // The flag must be changed after the shared setup has run. With the freight account
               // off the link no longer excludes the payable, and the credit is 50 + 100 = 150.
               s.p.contaCorrenteEntidade = false;
           })
        << Expectations{{200, kCredit, 150}};
    QTest::newRow("X2 kind excluded by the accounting parameter") << Setup([](Scenario& s) {
        // The parameter's value names kind 3, otherwise a booked kind. The first payable has that
        // kind and is left out; the second keeps the helper's kind, and its 50, being unsettled,
        // is both the credit and the closing balance.
        s.w.add("talor_fis.parametro_contabil",
                {{"nome", "v$especie_nao_contabiliza_entrada_titulo_avulso#1"}, {"valor_c", "3"}});
        s.w.payable({{"sequencial_especie_titulo", 3}});
        s.w.payable({{"valor", 50}});
    }) << Expectations{{200, kCredit, 50}, {200, kClosing, 50}};
    // A receivable of 100 tied to a sales invoice in `state`, beside an anchor of 50.
    const auto invoicedReceivable = [](const char* state) {
        // The lambda keeps the pointer and runs long after this function has returned. That holds
        // because the callers pass string literals, which live as long as the program; a temporary
        // buffer would not do.
        return Setup([state](Scenario& s) {
            receivableAnchor(s.w, 50);
            const qint64 t = s.w.receivable({{"data_baixa", d(3, 10)}});
            cancelledInvoice(s.w, 1, state);
            // The chain runs from the title through the relation row and the sales note to the
            // invoice. When the invoice removes the title, the anchor's 50 is left; when it does
            // not, the debit is 50 + 100 = 150.
            s.w.add("talor_mat.nota_saida", {{"sequencial_nota_saida", 1}, {"id_nota_fiscal", 1}});
            s.w.add("talor_fin.relacionamento_titulo_receber",
                    {{"sequencial_titulo_receber", t}, {"sequencial_nota_saida", 1}});
        });
    };
    QTest::newRow("cancelled sales invoice removes its receivable")
        << invoicedReceivable("C") << Expectations{{100, kDebit, 50}};
    QTest::newRow("denied sales invoice removes its receivable")
        << invoicedReceivable("G") << Expectations{{100, kDebit, 50}};
    QTest::newRow("authorised sales invoice keeps it")
        << invoicedReceivable("A") << Expectations{{100, kDebit, 150}};
    QTest::newRow("cancelled entry invoice through its due dates removes its payable")
        << Setup([](Scenario& s) {
               payableAnchor(s.w, 50);
               const qint64 t = s.w.payable({{"data_baixa", d(3, 10)}});
               cancelledInvoice(s.w, 2, "G");
               s.w.add("talor_mat.nota_entrada",
                       {{"sequencial_nota_entrada", 2}, {"id_nota_fiscal", 2}});
               // Here the payable does not name the note itself: the due date row is the one link
               // between them, and it is enough to remove the title.
               s.w.add("talor_mat.vencimentos_nota",
                       {{"sequencial_nota_entrada", 2}, {"sequencial_titulo_pagar", t}});
           })
        << Expectations{{200, kCredit, 50}};
    QTest::newRow("cancelled entry invoice named by the payable removes it") << Setup([](Scenario&
                                                                                             s) {
        payableAnchor(s.w, 50);
        cancelledInvoice(s.w, 2, "C");
        s.w.add("talor_mat.nota_entrada", {{"sequencial_nota_entrada", 2}, {"id_nota_fiscal", 2}});
        // The other path to the same rule: the payable names the entry note directly, and no due
        // date row exists.
        s.w.payable({{"data_baixa", d(3, 10)}, {"sequencial_nota_entrada", 2}});
    }) << Expectations{{200, kCredit, 50}};
    const auto converted = [](Scenario& s) {
        payableAnchor(s.w, 50);
        const qint64 t = s.w.payable({{"data_baixa", d(3, 10)}});
        // The conversion is dated 20 March, between the two base dates used. At 31 March it has
        // taken place and the origin title drops out, leaving 50; at 15 March it is still to come,
        // so the title counts and the credit is 150.
        s.w.add("talor_fin.conversao_titulo_pagar",
                {{"sequencial_conversao", 1}, {"data", d(3, 20)}});
        s.w.add("talor_fin.item_conversao_pagar",
                {{"sequencial_conversao", 1}, {"sequencial_titulo_origem", t}});
    };
    QTest::newRow("payable converted by the base date is left out")
        << Setup(converted) << Expectations{{200, kCredit, 50}};
    QTest::newRow("payable converted after the base date is kept") << Setup([=](Scenario& s) {
        converted(s);
        s.p.dataBase = d(3, 15);
    }) << Expectations{{200, kCredit, 150}};
    // Company scope: company 1 (100), its branch company 2 (branch id 11, 50), company 3 (7).
    const auto threeCompanies = [](Scenario& s) {
        // The amounts 100, 50 and 7 are chosen so that each sum tells which companies were
        // counted: 150 is companies 1 and 2, and 157 would mean that the company outside the scope
        // had slipped in.
        s.w.receivable({{"data_baixa", d(3, 10)}});
        s.w.receivable({{"valor", 50},
                        {"codigo_empresa", 2},
                        {"codigo_empresa_local", 2},
                        {"data_baixa", d(3, 10)}});
        s.w.receivable({{"valor", 7},
                        {"codigo_empresa", 3},
                        {"codigo_empresa_local", 3},
                        {"data_baixa", d(3, 10)}});
    };
    QTest::newRow("scope: the company and its chosen branches")
        << Setup(threeCompanies) << Expectations{{100, kDebit, 150}};
    QTest::newRow("scope: a branch not chosen is left out") << Setup([=](Scenario& s) {
        threeCompanies(s);
        // Drops branch id 11 from the default set of 0 and 11, so company 2's 50 is gone and
        // company 1's 100 remains.
        s.k.branches = {0};
    }) << Expectations{{100, kDebit, 100}};
    QTest::newRow("scope: the company itself whatever key set 4 holds") << Setup([=](Scenario& s) {
        threeCompanies(s);
        // The set now holds branch 11 alone, without 0, and company 1's 100 is still expected
        // beside the branch's 50.
        s.k.branches = {11};
    }) << Expectations{{100, kDebit, 150}};
    QTest::newRow("scope: a branch row naming the company itself counts it once")
        << Setup([=](Scenario& s) {
               threeCompanies(s);
               // This branch row maps company 1 onto itself and its id is selected below. Company
               // 1 is then reachable in two ways, and counting it twice would give 250 instead of
               // 150.
               s.w.add("talor_fis.filial", {{"id_filial", 10},
                                            {"codigo_empresa", 1},
                                            {"codigo_empresa_filial", 1},
                                            {"codigo_filial", 0}});
               s.k.branches = {10, 11};
           })
        << Expectations{{100, kDebit, 150}};
    QTest::newRow("scope: only permitted local companies") << Setup([](Scenario& s) {
        receivableAnchor(s.w, 50);
        // The title's company stays the helper's own; the local company 9, which is not permitted
        // to the user, is enough to exclude it.
        s.w.receivable({{"codigo_empresa_local", 9}, {"data_baixa", d(3, 10)}});
    }) << Expectations{{100, kDebit, 50}};
    const auto twoAccounts = [](Scenario& s) {
        // Two titles of one client on different accounts, with account 1001 alone selected: 100
        // matches and 50 does not.
        s.w.receivable({{"codigo_empenho", 1001}, {"data_baixa", d(3, 10)}});
        s.w.receivable({{"valor", 50}, {"codigo_empenho", 1002}, {"data_baixa", d(3, 10)}});
        s.p.conta = true;
        s.k.accounts = {1001};
    };
    QTest::newRow("account rule: the title's account")
        << Setup(twoAccounts) << Expectations{{100, kDebit, 100}};
    QTest::newRow("account rule: the counterpart's balance on a listed account")
        << Setup([=](Scenario& s) {
               twoAccounts(s);
               // The balance row's amounts are all zero and it is dated before the period, so its
               // mere existence on account 1001 is what counts. It brings in the client's title on
               // account 1002 as well, giving 100 + 50 = 150.
               s.w.balance(1001, QStringLiteral("DAC"), 100, d(1, 15), 0, 0, 0);
           })
        << Expectations{{100, kDebit, 150}};
    QTest::newRow("account rule: a balance of the other origin does not count")
        << Setup([=](Scenario& s) {
               twoAccounts(s);
               // Differs from the case above in the origin alone, "DAF" instead of "DAC". The
               // client's title on account 1002 stays out and the debit is 100.
               s.w.balance(1001, QStringLiteral("DAF"), 100, d(1, 15), 0, 0, 0);
           })
        << Expectations{{100, kDebit, 100}};
    QTest::newRow("kind rule: only the listed kinds") << Setup([](Scenario& s) {
        // Kind 3 is the title of 100, while the anchor has the helper's ordinary kind. The anchor
        // is the one to be filtered out here, so the expected 100 is neither 50 nor 150.
        s.w.receivable({{"sequencial_especie_titulo", 3}, {"data_baixa", d(3, 10)}});
        receivableAnchor(s.w, 50);
        s.p.especieTitulo = true;
        s.k.kinds = {3};
    }) << Expectations{{100, kDebit, 100}};
    QTest::newRow("kind rule: a kind not booked never counts") << Setup([](Scenario& s) {
        // No kind filter is set in this case: kind 2 is left out because it is not booked, and the
        // anchor's 50 remains.
        s.w.receivable({{"sequencial_especie_titulo", 2}, {"data_baixa", d(3, 10)}});
        receivableAnchor(s.w, 50);
    }) << Expectations{{100, kDebit, 50}};
    const auto advanceAndTransfer = [](Scenario& s) {
        // The three amounts tell the origins apart: 50 ordinary, 100 with origem "A" and 7 with
        // origem "T". Without advances 50 remains; with them it is 150, not 157, so the "T" title
        // is left out either way.
        receivableAnchor(s.w, 50);
        s.w.receivable({{"origem", "A"}, {"data_baixa", d(3, 10)}});
        s.w.receivable({{"valor", 7}, {"origem", "T"}, {"data_baixa", d(3, 10)}});
    };
    QTest::newRow("advance rule: advances left out with N")
        << Setup(advanceAndTransfer) << Expectations{{100, kDebit, 50}};
    QTest::newRow("advance rule: advances ordinary with S") << Setup([=](Scenario& s) {
        advanceAndTransfer(s);
        s.p.adiantamento = true;
    }) << Expectations{{100, kDebit, 150}};
    QTest::newRow("payable without approval state left out") << Setup([](Scenario& s) {
        payableAnchor(s.w, 50);
        // An explicit null replaces the approval state that the helper would fill in. The next
        // payable has state "R", and both are expected to drop out, leaving the anchor's 50.
        s.w.payable({{"situacao_aprovacao", QVariant()}, {"data_baixa", d(3, 10)}});
        s.w.payable({{"situacao_aprovacao", "R"}, {"data_baixa", d(3, 10)}});
    }) << Expectations{{200, kCredit, 50}};
    QTest::newRow("payable attributed to the favoured party when the host says so")
        << Setup([](Scenario& s) {
               // The setting is changed on the world's own connection, so it belongs to the
               // session's transaction and is rolled back with it; through another connection it
               // would outlive this case.
               execOrThrow(s.w.connection(),
                           "UPDATE talor.config_talor SET visualiza_fornecedor_favorecido = 1");
               s.w.supplier(201, QStringLiteral("FAVORECIDO"));
               // The payable names both supplier 200, by default, and favoured party 201. With the
               // setting on, the whole credit moves to 201 and supplier 200 has no row at all.
               s.w.payable({{"codigo_favorecido", 201}});
           })
        << Expectations{{201, kCredit, 100}, {200, kCredit, kAbsent}};
    QTest::newRow("favoured party ignored when the host says not") << Setup([](Scenario& s) {
        s.w.supplier(201, QStringLiteral("FAVORECIDO"));
        // The same title with the host's setting left as it is: the credit stays with supplier 200
        // and the favoured party is not listed.
        s.w.payable({{"codigo_favorecido", 201}});
    }) << Expectations{{200, kCredit, 100}, {201, kCredit, kAbsent}};
    QTest::newRow("one counterpart chosen") << Setup([](Scenario& s) {
        receivableAnchor(s.w, 50);
        payableAnchor(s.w, 60);
        // Both anchors have movement in the period, so client 100 is missing because of this
        // choice and not for want of data.
        s.p.codigoFavorecido = 200;
    }) << Expectations{{200, kCredit, 60}, {100, kDebit, kAbsent}};
    QTest::newRow("neither clients nor suppliers") << Setup([](Scenario& s) {
        receivableAnchor(s.w, 50);
        payableAnchor(s.w, 60);
        // With both sides switched off neither anchor may appear, although each has a movement
        // that would otherwise list it.
        s.p.cliente = false;
        s.p.fornecedor = false;
    }) << Expectations{{200, kCredit, kAbsent}, {100, kDebit, kAbsent}};
}

// Supplies a main function with a QCoreApplication, so no display is needed. The .moc include
// below has to stay, because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestBalanceBranches)
#include "test_balance_branches.moc"
