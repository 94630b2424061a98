/*
 * Builds two clients whose titles and ledger postings disagree, and writes the matching balance
 * rows by hand. Nothing here derives those rows from the postings, so changing an amount or a date
 * means changing each later running balance of that client too.
 */
#include "DivergenceWorld.h"

namespace finctb::test {

DivergenceWorld::DivergenceWorld(HostWorld& w)
{
    using P = HostWorld::Posting;
    const auto day = HostWorld::day;
    w.account(1120, QStringLiteral("C"));

    const qint64 a = w.receivable(
        {{"numero_titulo", "DP-A"}, {"data_emissao", day(1, 15)}, {"data_baixa", day(3, 10)}});
    w.add("talor_fin.recebimento_titulo",
          {{"sequencial_titulo_receber", a}, {"data", day(3, 10)}, {"valor_bruto", 100}});
    w.receivable({{"numero_titulo", "DP-B"}, {"data_emissao", day(3, 5)}, {"valor", 50}});
    w.ledgerEntry(day(1, 15), "DP-A", {P{1120, "D", 100, kParted}});
    w.ledgerEntry(partedOn(), "MAN-1", {P{1120, "C", 30, kParted}}, "M");
    w.ledgerEntry(day(3, 5), "DP-B", {P{1120, "D", 50, kParted}});
    w.ledgerEntry(day(3, 10), "DP-A", {P{1120, "C", 100, kParted}});
    // Running balance: debits less credits.
    w.balance(1120, "DAC", kParted, day(1, 15), 0, 100, 100);
    // The manual credit comes off the running balance: 100 - 30 = 70, then 70 + 50 = 120 and 120 -
    // 100 = 20. The titles leave 50 open, so the gap of 30 stays.
    w.balance(1120, "DAC", kParted, partedOn(), 30, 0, 70);
    w.balance(1120, "DAC", kParted, day(3, 5), 0, 50, 120);
    w.balance(1120, "DAC", kParted, day(3, 10), 100, 0, 20);

    w.client(kPartedInMarch, QStringLiteral("CLIENTE OITO"));
    w.receivable({{"codigo_cliente", kPartedInMarch},
                  {"numero_titulo", "DP-8"},
                  {"data_emissao", day(1, 20)},
                  {"valor", 60}});
    w.ledgerEntry(day(1, 20), "DP-8", {P{1120, "D", 60, kPartedInMarch}});
    w.ledgerEntry(day(3, 12), "X-8", {P{1120, "C", 40, kPartedInMarch}}, "M");
    w.balance(1120, "DAC", kPartedInMarch, day(1, 20), 0, 60, 60);
    w.balance(1120, "DAC", kPartedInMarch, day(3, 12), 40, 0, 20);
}

} // namespace finctb::test
