// Why the comparison's figures differ: in a world where every movement has its posting the
// causes find nothing; with faults injected at known counterparts in known amounts, they
// find each one under its cause (the per-cause table) and add up to every difference.
#include "FaultWorld.h"
#include "ReferenceStatements.h"
#include "WorldSession.h"

#include "balance/BalanceStatement.h"
#include "balance/CauseTables.h"
#include "balance/CausesStatement.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTest>
#include <algorithm>
#include <cmath>

using namespace finctb;
using namespace finctb::test;
using balance::Cause;
using balance::CauseDocument;
using balance::ComparedRow;
using balance::Differences;
using balance::RowCauses;
using core::Decimal;

namespace {

// Plain values copied out of the result, so they outlive the query and the connection explain
// opens, and a test can compare two runs side by side.
struct Explained
{
    // Agreeing rows are kept too: the clean-world check counts them, and the fault check needs
    // them to show that no other counterpart differs.
    QList<ComparedRow> rows;
    QList<CauseDocument> documents;
    QList<RowCauses> causes;
};

// The comparison and its causes for the world's search, as a window runs them.
Explained explain(PGconn* conn, const FaultWorld& world)
{
    // The fault test calls explain twice on one PGconn, each time through a new db::Connection.
    // Dropping the session's prepared statements first means nothing prepared through the earlier
    // wrapper is still there when the new one starts.
    execOrThrow(conn, QStringLiteral("DEALLOCATE ALL"));
    db::Connection connection(QStringLiteral("causes"));
    connection.adopt(conn);
    writeKeySets(connection, world.keys());
    Explained e;
    {
        // The block ends the query before explainRows uses the same connection and before the
        // handle is released below.
        db::Query query(connection);
        query.setSql(balance::balanceStatement());
        balance::bindBalanceParameters(query, world.parameters());
        query.open();
        const balance::ComparisonResult result = balance::ComparisonResult::read(query, {});
        for (const balance::ComparisonRow& row : result.rows())
            e.rows << balance::comparedRowOf(row);
    }
    balance::Explanation explained = balance::explainRows(connection, world.parameters(), e.rows);
    e.documents = std::move(explained.documents);
    e.causes = std::move(explained.rows);
    // The PGconn belongs to the WorldSession and is used again after this call, so the wrapper has
    // to give it up before it goes out of scope.
    connection.releaseHandle();
    return e;
}

// Goes through text to a double, so it serves only ratios, printed figures and rounded texts. The
// checks that must be exact compare Differences themselves.
double number(const Decimal& d)
{
    return d.toString().toDouble();
}

// The order opening, debits, credits, closing is shared by the recall loop, which pairs two lists
// by index, and by amountsText, whose output the expected strings of pairing_data spell out.
QList<Decimal> amountsOf(const Differences& d)
{
    return {d.opening, d.debits, d.credits, d.closing};
}

// The part of an injected amount found under the right cause: the smaller magnitude when
// the signs agree.
double agreement(const Decimal& injected, const Decimal& found)
{
    // Opposite signs count as nothing found: an injected -30 found as 20 gives 0, while -30 found
    // as -20 gives 20.
    if (injected.isZero() || found.isZero() || injected.isNegative() != found.isNegative())
        return 0;
    return std::min(std::fabs(number(injected)), std::fabs(number(found)));
}

// Adds absolute values, since the amounts of one fault often cancel: debits -100 with closing 100
// weigh 200 here, where a plain sum would give 0.
double magnitude(const Differences& d)
{
    double sum = 0;
    for (const Decimal& a : amountsOf(d))
        sum += std::fabs(number(a));
    return sum;
}

// Prints each Decimal in full, unlike amountsText and cents, so a failure message or a compared
// line still shows a difference smaller than a cent.
QString differencesText(const Differences& d)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(d.opening.toString(), d.debits.toString(), d.credits.toString(), d.closing.toString());
}

} // namespace

// Checks the causes at two levels. Most tests build a world in the database and run the real
// statements over it, with the balances derived from the postings before anything is explained;
// assignment and breaksReadBeforehand pass hand-made rows and documents straight to the balance
// functions and need no session. Each test builds its own data, so none depends on the order of
// the slots.
class TestDifferenceCauses : public QObject
{
    Q_OBJECT

private slots:
    void injectedFaultsFoundByCause();
    void oneCounterpartReadsOnlyWhatItsCausesNeed();
    void oneCounterpartHasTheWholeSearchsCauses();
    // Qt Test finds the data function by the suffix _data and runs pairing once for each row it
    // adds; the two pairs below work the same way.
    void pairing_data();
    void pairing();
    void assignment_data();
    void assignment();
    void breaksReadBeforehand_data();
    void breaksReadBeforehand();
};

// Explains one world twice: first clean, which must give no divergent row and no document, then
// with the faults injected. The second run is checked exactly per row, and then per cause as
// recall and precision against world.expected().
void TestDifferenceCauses::injectedFaultsFoundByCause()
{
    // 48 clients and 48 suppliers; FINCTB_FAULT_SCALE=N (bench/README.md) multiplies them,
    // FINCTB_FAULT_SEED=S spreads the faults at random.
    const int scale = std::max(1, qEnvironmentVariableIntValue("FINCTB_FAULT_SCALE"));
    // An unset variable reads as 0: the scale is then raised to 1 by std::max, and the seed is
    // passed on as 0.
    const int seed = qEnvironmentVariableIntValue("FINCTB_FAULT_SEED");
    WorldSession session;
    HostWorld host(session.get());
    FaultWorld world(host, 48 * scale, seed);

    world.balancesFromPostings();
    const Explained clean = explain(session.get(), world);
    // The world's size counts clients and suppliers separately, so a run at scale 1 compares 2 *
    // 48 = 96 rows.
    QCOMPARE(clean.rows.size(), 2 * world.counterparts());
    for (const ComparedRow& row : clean.rows)
        QVERIFY2(!row.divergent,
                 qPrintable(QStringLiteral("clean world: %1 differs").arg(row.code)));
    // value(0) gives a default document when the list is empty, which matters because the message
    // may be built even when the check passes.
    QVERIFY2(clean.documents.isEmpty(),
             qPrintable(QStringLiteral("clean world: %1 causes, the first on %2")
                            .arg(clean.documents.size())
                            .arg(clean.documents.value(0).code)));

    // Injection changes the data the first balances were built from, so they are derived again,
    // and adjustBalances works on the result. The other tests over injected faults keep the same
    // order.
    world.inject();
    world.balancesFromPostings();
    world.adjustBalances();
    const Explained faulty = explain(session.get(), world);

    // Every counterpart a fault moved differs, and no other.
    QSet<qint64> moved;
    // Entries of zero are left out: a fault that moves no figure, such as a date changed within
    // the period, must not make its counterpart differ.
    for (auto it = world.expected().cbegin(); it != world.expected().cend(); ++it)
        if (!it.value().isZero())
            moved.insert(it.key().first);
    QSet<qint64> divergent;
    for (const ComparedRow& row : faulty.rows)
        if (row.divergent)
            divergent.insert(row.code);
    // Comparing the sets catches both errors: a moved counterpart the comparison missed and one
    // that differs without a fault.
    QCOMPARE(divergent, moved);

    // The parts add up to each of the four differences, to the cent and beyond.
    QMap<FaultWorld::Key, Differences> found;
    for (const RowCauses& row : faulty.causes) {
        Differences sum;
        for (const balance::CausePart& part : row.parts) {
            sum += part.amounts;
            // The subscript creates a zero entry the first time, so a part whose amounts are all
            // zero still leaves its key in found. The check on dates inside the period relies on
            // that.
            found[{row.row.code, part.cause}] += part.amounts;
        }
        // An exact comparison of all four amounts. Whatever the documents leave over must
        // therefore appear as a part of its own, or the sum falls short.
        QVERIFY2(sum == row.row.difference,
                 qPrintable(QStringLiteral("%1: parts %2, differences %3")
                                .arg(row.row.code)
                                .arg(differencesText(sum), differencesText(row.row.difference))));
        QVERIFY(row.mainCause().has_value());
    }

    // A change of date within the period moves no figure and is still shown.
    for (qint64 code : world.datesInsidePeriod()) {
        bool listed = false;
        // The entry wanted is the ledger's end of the pair, so movement is false: posted on the
        // 21st, with the 20th as the other date.
        for (const CauseDocument& d : faulty.documents)
            listed |= d.code == code && d.cause == Cause::DateDiffers && !d.movement &&
                      d.date == QDate(2024, 3, 21) && d.otherDate == QDate(2024, 3, 20);
        QVERIFY2(listed, qPrintable(QStringLiteral("%1: no date inside the period").arg(code)));
        // Needed before the next check, because value() gives zero amounts for a missing key too
        // and would pass without the cause having been found.
        QVERIFY(found.contains({code, Cause::DateDiffers}));
        QVERIFY(found.value({code, Cause::DateDiffers}).isZero());
    }

    // Per cause: the share of the injected amount found under it (recall) and the share of
    // what it carries that was injected under it (precision), over the four amounts.
    qInfo("scale %d, seed %d: %d counterparts, %lld divergent", scale, seed,
          int(faulty.rows.size()), static_cast<long long>(divergent.size()));
    qInfo("%-48s %12s %12s %8s %9s", "cause", "injected", "attributed", "recall", "precision");
    // The loop variable hides the helper number() in this body, which reaches it only through
    // agreement and magnitude. The causes are taken as numbered from 1 without gaps up to
    // Unexplained, since each result of causeFromNumber is dereferenced unchecked.
    for (int number = 1; number <= int(Cause::Unexplained); ++number) {
        const Cause cause = *balance::causeFromNumber(number);
        double injected = 0, attributed = 0, right = 0;
        // The union of codes injected under the cause and codes found under it. The first kind
        // alone would leave out amounts attributed by mistake, and precision would look better
        // than it is.
        QSet<qint64> codes;
        for (auto it = world.expected().cbegin(); it != world.expected().cend(); ++it)
            if (it.key().second == cause)
                codes.insert(it.key().first);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (it.key().second == cause)
                codes.insert(it.key().first);
        for (qint64 code : codes) {
            const Differences want = world.expected().value({code, cause});
            const Differences got = found.value({code, cause});
            injected += magnitude(want);
            attributed += magnitude(got);
            const QList<Decimal> w = amountsOf(want), g = amountsOf(got);
            // Agreement is counted amount by amount. With debits -100 and closing 100 injected but
            // only the debits found, right is 100, injected 200 and attributed 100: recall 50%,
            // precision 100%.
            for (int k = 0; k < 4; ++k)
                right += agreement(w[k], g[k]);
        }
        // Prints the codes whose amounts differ from the injected ones, before the checks below
        // can end the test.
        if (qEnvironmentVariableIsSet("FINCTB_FAULT_DEBUG"))
            for (qint64 code : codes)
                if (!(world.expected().value({code, cause}) == found.value({code, cause})))
                    qInfo("  %lld: injected %s, found %s", static_cast<long long>(code),
                          qPrintable(differencesText(world.expected().value({code, cause}))),
                          qPrintable(differencesText(found.value({code, cause}))));
        // The fallback of 1 only avoids a division by zero. An injected sum of 0 fails the next
        // check anyway, and a cause injected but not found at all has precision 1 and fails on
        // recall 0.
        const double recall = injected > 0 ? right / injected : 1;
        const double precision = attributed > 0 ? right / attributed : 1;
        qInfo("%-48s %12.2f %12.2f %7.1f%% %8.1f%%", qPrintable(balance::causeText(cause)),
              injected, attributed, 100 * recall, 100 * precision);
        // Each cause up to Unexplained must be injected by the world, so a cause added to that
        // range fails here until FaultWorld injects it.
        QVERIFY2(injected > 0,
                 qPrintable(balance::causeText(cause) + QStringLiteral(": not injected")));
        QVERIFY2(recall >= 0.99, qPrintable(balance::causeText(cause)));
        QVERIFY2(precision >= 0.99, qPrintable(balance::causeText(cause)));
    }
}

// The detail of one row reads its own ledger items and those of its movements' documents
// only: its causes are those of the former statement, which read every item of the period.
void TestDifferenceCauses::oneCounterpartReadsOnlyWhatItsCausesNeed()
{
    WorldSession session;
    HostWorld host(session.get());
    FaultWorld world(host, 48);
    world.inject();
    world.balancesFromPostings();
    world.adjustBalances();
    const Explained faulty = explain(session.get(), world);

    // explain released the handle from its own wrapper, so the session's connection is adopted
    // again here and the key sets are written through the new wrapper.
    db::Connection connection(QStringLiteral("causes"));
    connection.adopt(session.get());
    writeKeySets(connection, world.keys());
    int compared = 0, withCauses = 0;
    for (const ComparedRow& row : faulty.rows) {
        if (!row.divergent)
            continue;
        balance::BalanceParameters one = world.parameters();
        // The parameter is a double. Counterpart codes are small integers, so the conversion is
        // exact.
        one.codigoFavorecido = double(row.code);
        // Runs both statements with the same parameters and compares their rows without regard to
        // order, so the shorter reading may return them in another sequence but may not lose, add
        // or change one.
        const test::Comparison c = test::compareWithReference(
            connection, balance::causesStatement(), test::referenceCausesStatement(), one,
            test::Order::Unordered);
        QVERIFY2(c.difference.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(row.code).arg(c.difference)));
        ++compared;
        // A divergent row may have no cause document in either statement, which also counts as
        // agreement. This counter shows that enough of the comparisons had rows to compare.
        withCauses += c.rows > 0;
    }
    connection.releaseHandle();
    // Without these floors the test would pass on a world where nothing diverged or where both
    // statements returned nothing.
    QVERIFY(compared > 10);
    QVERIFY(withCauses > 10);
}

namespace {

// Turns the documents of one code into sorted lines, so that two lists can be compared whatever
// order they came in, with duplicates still counting. M marks a movement, L the other end. The
// last four texts go in through a single arg call, so a percent sign inside a document number or
// note is not taken for a placeholder.
QStringList documentLines(const QList<CauseDocument>& documents, qint64 code)
{
    QStringList lines;
    for (const CauseDocument& d : documents)
        if (d.code == code)
            lines << QStringLiteral("%1 %2 %3 %4 %5 | %6")
                         .arg(int(d.cause))
                         .arg(d.movement ? u'M' : u'L')
                         .arg(d.document, d.date.toString(Qt::ISODate), differencesText(d.parts),
                              balance::causeNote(d));
    lines.sort();
    return lines;
}

} // namespace

// The detail of one row finds what the whole search finds for it, both ends of a posting
// under another code included: the receiving end names the movement it belongs to, and
// both name the other counterpart.
void TestDifferenceCauses::oneCounterpartHasTheWholeSearchsCauses()
{
    WorldSession session;
    HostWorld host(session.get());
    FaultWorld world(host, 48);
    world.inject();
    world.balancesFromPostings();
    world.adjustBalances();
    const Explained whole = explain(session.get(), world);

    db::Connection connection(QStringLiteral("causes"));
    connection.adopt(session.get());
    writeKeySets(connection, world.keys());
    int receiving = 0;
    for (const ComparedRow& row : whole.rows) {
        if (!row.divergent)
            continue;
        balance::BalanceParameters one = world.parameters();
        one.codigoFavorecido = double(row.code);
        // Only this row is passed and the parameters are narrowed to its code, as for the detail
        // of one row. The result must match the lines the whole search gave for the same code.
        const QList<CauseDocument> alone = balance::explainRows(connection, one, {row}).documents;
        QCOMPARE(documentLines(alone, row.code), documentLines(whole.documents, row.code));
        // Picks the receiving end: a posting that stands under this code though its movement
        // belongs to another counterpart.
        for (const CauseDocument& d : alone)
            if (d.cause == Cause::OtherCounterpart && !d.movement) {
                ++receiving;
                // Client 1006's issue posted under 1007: "movimento do código 1006 – CLIENTE 0006".
                const qint64 other = row.code - 1;
                // Codes below 5000 are clients, the others suppliers. The name ends in the last
                // three digits padded to four, so 1006 gives "CLIENTE 0006".
                const QString name =
                    other < 5000 ? QStringLiteral("CLIENTE %1") : QStringLiteral("FORNECEDOR %1");
                QCOMPARE(balance::causeNote(d),
                         QStringLiteral("movimento do código %1 – %2")
                             .arg(other)
                             .arg(name.arg(other % 1000, 4, 10, QLatin1Char('0'))));
            }
    }
    connection.releaseHandle();
    // The note is checked only inside the loop, so this floor proves that receiving ends were met
    // at all.
    QVERIFY(receiving >= 4);
}

namespace {

using P = HostWorld::Posting;
// Takes month, then day: day(2, 20) is 20 February.
const auto day = HostWorld::day;

// Rounds to two decimals to match the expected strings, so a difference below half a cent would
// show as 0.00.
QString amountsText(const Differences& d)
{
    QStringList texts;
    for (const Decimal& a : amountsOf(d))
        texts << QString::number(number(a), 'f', 2);
    return texts.join(u' ');
}

// A title of the code, issued and posted on 20/02 and open, so that the code has a financial
// row and a balance before the period.
void anchor(HostWorld& w, qint64 code)
{
    const QString document = QStringLiteral("ANC-%1").arg(code);
    w.receivable({{"codigo_cliente", code},
                  {"numero_titulo", document},
                  {"data_emissao", day(2, 20)},
                  {"valor", 10}});
    // The client account carries the code, the revenue account none. Movement and posting are
    // equal, so the anchor adds no difference to the row.
    w.ledgerEntry(day(2, 20), document, {P{1120, "D", 10, code}, P{3110, "C", 10}});
}

// Small worlds over the fault world's accounts (1120 clients, 2110 suppliers, 1110 bank,
// 3110 revenue, 4110 expense), client 100 and supplier 200, the balances from the postings.
void movementAfterThePeriodPostedInIt(HostWorld& w)
{
    // The April title is not in the March figures while its posting is. The difference is
    // financial less ledger, so the debits give 0 - 100 = -100. Closing is opening less debits
    // plus credits, hence 100.
    w.receivable({{"numero_titulo", "DP-1"}, {"data_emissao", day(4, 3)}, {"valor", 100}});
    w.ledgerEntry(day(3, 28), "DP-1", {P{1120, "D", 100, 100}, P{3110, "C", 100}});
}

void movementBeforeThePeriodPostedInIt(HostWorld& w)
{
    // Issued and settled in February, so the financial opening holds nothing of it. The ledger
    // opens with the debit of 80 and clears it in March: opening 0 - (-80) = 80, credits 0 - 80 =
    // -80, closing 80 - 80 = 0.
    const qint64 t = w.receivable({{"numero_titulo", "DP-2"},
                                   {"data_emissao", day(2, 5)},
                                   {"data_baixa", day(2, 20)},
                                   {"valor", 80}});
    w.add("talor_fin.recebimento_titulo",
          {{"sequencial_titulo_receber", t}, {"data", day(2, 20)}, {"valor_bruto", 80}});
    w.ledgerEntry(day(2, 5), "DP-2", {P{1120, "D", 80, 100}, P{3110, "C", 80}});
    // The February receipt posted in March.
    w.ledgerEntry(day(3, 2), "DP-2", {P{1110, "D", 80}, P{1120, "C", 80, 100}});
}

void negativeInstructionPostedAsDebit(HostWorld& w)
{
    w.add("talor_fin.parametros", {{"codigo_empresa", 1},
                                   {"instrucao_integral_deposito", 7},
                                   {"codigo_instrucao_integral", 8}});
    w.add("talor_fin.instrucao_cobranca",
          {{"codigo_instrucao_cobranca", 9}, {"atualiza_titulo", 1}, {"campo_modificacao", "A"}});
    const qint64 t =
        w.receivable({{"numero_titulo", "DP-3"}, {"data_emissao", day(3, 4)}, {"valor", 200}});
    // The sign is in the text of the complement. The instruction counts as a credit of -30 on the
    // financial side.
    w.add("talor_fin.instrucao_titulo", {{"sequencial_titulo_receber", t},
                                         {"codigo_instrucao_cobranca", 9},
                                         {"data", day(3, 15)},
                                         {"complemento", "-30"}});
    w.ledgerEntry(day(3, 4), "DP-3", {P{1120, "D", 200, 100}, P{3110, "C", 200}});
    // The ledger takes the same 30 as a debit. Debits and credits both differ by -30, and these
    // cancel in the closing figure: 0 + 30 - 30 = 0.
    w.ledgerEntry(day(3, 15), "DP-3", {P{1120, "D", 30, 100}, P{3110, "C", 30}});
}

void postedOnAnotherDateUnderAnotherCode(HostWorld& w)
{
    w.client(101, QStringLiteral("BETA DISTRIBUIDORA"));
    anchor(w, 101);
    w.receivable({{"numero_titulo", "DP-4"}, {"data_emissao", day(3, 6)}, {"valor", 70}});
    w.receivable({{"codigo_cliente", 101},
                  {"numero_titulo", "DP-5"},
                  {"data_emissao", day(3, 6)},
                  {"valor", 10}});
    w.ledgerEntry(day(3, 6), "DP-5", {P{1120, "D", 10, 101}, P{3110, "C", 10}});
    // The posting of client 100's title differs from it in both date and code. With two marks off
    // it is not paired, so 100 keeps a movement without posting and 101 a posting without
    // movement, 70 each with opposite signs.
    w.ledgerEntry(day(3, 9), "DP-4", {P{1120, "D", 70, 101}, P{3110, "C", 70}});
}

void sameDocumentOnTwoCounterparts(HostWorld& w)
{
    w.client(101, QStringLiteral("BETA DISTRIBUIDORA"));
    anchor(w, 101);
    w.receivable({{"numero_titulo", "DUP-1"}, {"data_emissao", day(3, 6)}, {"valor", 55}});
    w.receivable({{"codigo_cliente", 101},
                  {"numero_titulo", "DUP-1"},
                  {"data_emissao", day(3, 6)},
                  {"valor", 55}});
    w.receivable({{"codigo_cliente", 101},
                  {"numero_titulo", "DP-6"},
                  {"data_emissao", day(3, 6)},
                  {"valor", 5}});
    w.ledgerEntry(day(3, 6), "DUP-1", {P{1120, "D", 55, 100}, P{3110, "C", 55}});
    // The second, identical entry is the one meant for client 101. Client 100 then has 55 in
    // movements against 110 posted, and 101 has 55 against nothing, which gives debits of -55 and
    // 55.
    w.ledgerEntry(day(3, 6), "DUP-1", {P{1120, "D", 55, 100}, P{3110, "C", 55}});
    w.ledgerEntry(day(3, 6), "DP-6", {P{1120, "D", 5, 101}, P{3110, "C", 5}});
}

void twinReceiptsOnePosted(HostWorld& w)
{
    const qint64 t =
        w.receivable({{"numero_titulo", "DP-7"}, {"data_emissao", day(3, 2)}, {"valor", 90}});
    // Two receipts alike in title, date and amount, so only their number tells them apart. One
    // posting must settle just one of them: credits 60 - 30 = 30 are left over.
    for (int twin = 0; twin < 2; ++twin)
        w.add("talor_fin.recebimento_titulo",
              {{"sequencial_titulo_receber", t}, {"data", day(3, 12)}, {"valor_bruto", 30}});
    w.ledgerEntry(day(3, 2), "DP-7", {P{1120, "D", 90, 100}, P{3110, "C", 90}});
    w.ledgerEntry(day(3, 12), "DP-7", {P{1110, "D", 30}, P{1120, "C", 30, 100}});
}

void costLinesRounded(HostWorld& w)
{
    const qint64 t = w.payable({{"numero_titulo", "NF-9"},
                                {"data_emissao", day(3, 3)},
                                {"data_baixa", day(3, 20)},
                                {"valor", 50}});
    // Three lines of 16.67 make 50.01 against a title of 50. The issue is a cent over in the
    // credits and the payment, shared over the same lines, a cent over in the debits; in the
    // closing figure the two cancel.
    for (int line = 0; line < 3; ++line)
        w.add("talor_fin.custo_titulo_pagar",
              {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 2110}, {"valor", 16.67}});
    w.add("talor_fin.pagamento_titulo",
          {{"sequencial_titulo_pagar", t}, {"data", day(3, 20)}, {"valor_bruto", 50}});
    w.ledgerEntry(day(3, 3), "NF-9", {P{4110, "D", 50}, P{2110, "C", 50, 200}});
    w.ledgerEntry(day(3, 20), "NF-9", {P{2110, "D", 50, 200}, P{1110, "C", 50}});
}

void postingSplitAndPaymentWithAbatement(HostWorld& w)
{
    w.receivable({{"numero_titulo", "DP-8"}, {"data_emissao", day(3, 7)}, {"valor", 400}});
    // Two items of one entry, 250 + 150, must be added up before they are compared with the
    // title's 400.
    w.ledgerEntry(day(3, 7), "DP-8",
                  {P{1120, "D", 250, 100}, P{1120, "D", 150, 100}, P{3110, "C", 400}});
    const qint64 t = w.payable({{"numero_titulo", "NF-10"},
                                {"data_emissao", day(3, 8)},
                                {"data_baixa", day(3, 8)},
                                {"valor", 400},
                                {"abatimento", 40}});
    // Paid 360 with an abatement of 40: only the two together equal the single ledger item of 400
    // below.
    w.add("talor_fin.pagamento_titulo",
          {{"sequencial_titulo_pagar", t}, {"data", day(3, 8)}, {"valor_bruto", 360}});
    w.ledgerEntry(day(3, 8), "NF-10", {P{4110, "D", 400}, P{2110, "C", 400, 200}});
    // The payment and its abatement posted as one item.
    w.ledgerEntry(day(3, 8), "NF-10", {P{2110, "D", 400, 200}, P{1110, "C", 400}});
}

void postingSplitACentShort(HostWorld& w)
{
    w.receivable({{"numero_titulo", "DP-9"}, {"data_emissao", day(3, 7)}, {"valor", 400}});
    // 250 + 149.99 = 399.99 against 400: the items are still paired with the title as a split, and
    // the missing cent shows as differing figures, debits 0.01 and closing -0.01.
    w.ledgerEntry(day(3, 7), "DP-9",
                  {P{1120, "D", 250, 100}, P{1120, "D", 149.99, 100}, P{3110, "C", 399.99}});
}

using Setup = void (*)(HostWorld&);

} // namespace

// Qt Test stores column values in QVariant, which needs the pointer type declared as a metatype.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

void TestDifferenceCauses::pairing_data()
{
    // The rows write Setup(function) so that the streamed value has the column's pointer type; the
    // bare function name would be deduced as a function type.
    QTest::addColumn<Setup>("setup");
    // Each divergent row's parts, "code cause: opening debits credits closing | note".
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a movement after the period posted in it")
        << Setup(movementAfterThePeriodPostedInIt)
        << QStringList{QStringLiteral("100 4: 0.00 -100.00 0.00 100.00 | ")};
    QTest::newRow("a movement before the period posted in it: the financial opening has it")
        << Setup(movementBeforeThePeriodPostedInIt)
        << QStringList{QStringLiteral("100 4: 80.00 0.00 -80.00 0.00 | ")};
    QTest::newRow("a negative instruction posted as a debit: the figures differ")
        << Setup(negativeInstructionPostedAsDebit)
        << QStringList{QStringLiteral("100 3: 0.00 -30.00 -30.00 0.00 | "),
                       // The host's open amount does not follow the instruction.
                       QStringLiteral("100 8: 30.00 0.00 0.00 30.00 | título DP-3: 30,00")};
    QTest::newRow("posted on another date under another code: not paired")
        << Setup(postedOnAnotherDateUnderAnotherCode)
        << QStringList{QStringLiteral("100 1: 0.00 70.00 0.00 -70.00 | "),
                       QStringLiteral("101 2: 0.00 -70.00 0.00 70.00 | ")};
    QTest::newRow("the same document on two counterparts, one posted under the other")
        << Setup(sameDocumentOnTwoCounterparts)
        << QStringList{
               QStringLiteral("100 5: 0.00 -55.00 0.00 55.00 | movimento do código 101 – BETA "
                              "DISTRIBUIDORA"),
               QStringLiteral("101 5: 0.00 55.00 0.00 -55.00 | contabilizado no código 100 – "
                              "CLIENTE CEM")};
    QTest::newRow("twin receipts, one posted")
        << Setup(twinReceiptsOnePosted)
        << QStringList{QStringLiteral("100 1: 0.00 0.00 30.00 30.00 | ")};
    QTest::newRow("cost lines: one movement, their rounded shares a cent over")
        << Setup(costLinesRounded) << QStringList{QStringLiteral("200 3: 0.00 0.01 0.01 0.00 | ")};
    // An empty list means that no row diverges at all, for the client or for the supplier.
    QTest::newRow("a split posting and a payment with its abatement posted as one agree")
        << Setup(postingSplitAndPaymentWithAbatement) << QStringList{};
    QTest::newRow("a split posting a cent short")
        << Setup(postingSplitACentShort)
        << QStringList{QStringLiteral("100 3: 0.00 0.01 0.00 -0.01 | ")};
}

void TestDifferenceCauses::pairing()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, expected);
    WorldSession session;
    HostWorld host(session.get());
    // Zero counterparts: the world supplies its accounts, key sets and parameters, and the setup
    // adds all the movements and postings.
    FaultWorld world(host, 0);
    // Client 100 is anchored for each case, before its setup; a setup that needs client 101 on the
    // comparison anchors it itself.
    anchor(host, 100);
    setup(host);
    world.balancesFromPostings();
    const Explained e = explain(session.get(), world);
    QStringList actual;
    for (const RowCauses& row : e.causes)
        for (const balance::CausePart& part : row.parts)
            actual << QStringLiteral("%1 %2: %3 | %4")
                          .arg(row.row.code)
                          .arg(int(part.cause))
                          .arg(amountsText(part.amounts), balance::causePartNote(part));
    // The sort is by text, so the expected lists in pairing_data must be written in that order
    // too.
    actual.sort();
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("found:\n") + actual.join(u'\n')));
}

Q_DECLARE_METATYPE(QList<ComparedRow>)
Q_DECLARE_METATYPE(QList<CauseDocument>)

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

ComparedRow divergentRow(qint64 code, const char* tipo, Differences difference)
{
    return {code, QString::fromLatin1(tipo), true, difference};
}

// A credit alone moves the closing by the same amount, so both get the same value and the parts
// agree with opening less debits plus credits. The side, C or F, decides which row of a shared
// code the document goes to.
CauseDocument movementWithoutPosting(qint64 code, const char* side, const char* credit)
{
    CauseDocument d;
    d.cause = Cause::MovementWithoutPosting;
    d.side = QString::fromLatin1(side);
    d.code = code;
    d.parts = {{}, {}, dec(credit), dec(credit)};
    return d;
}

// A break changes the opening and carries through to the closing, with no debits or credits
// between them.
CauseDocument openAmountBreak(qint64 code, const char* side, const char* opening)
{
    CauseDocument d;
    d.cause = Cause::OpenAmountBreak;
    d.movement = true;
    d.side = QString::fromLatin1(side);
    d.code = code;
    d.parts = {dec(opening), {}, {}, dec(opening)};
    return d;
}

QString cents(const Decimal& d)
{
    return QString::number(number(d), 'f', 2);
}

} // namespace

void TestDifferenceCauses::assignment_data()
{
    QTest::addColumn<QList<ComparedRow>>("rows");
    QTest::addColumn<QList<CauseDocument>>("documents");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QStringList>("expected"); // "cause: opening debits credits closing"

    const Differences tenCredit{{}, {}, dec("10.00"), dec("10.00")};
    QTest::newRow("explained in full")
        << QList<ComparedRow>{divergentRow(1, "Cliente", tenCredit)}
        << QList<CauseDocument>{movementWithoutPosting(1, "C", "10")} << qint64(1)
        << QStringLiteral("Cliente") << QStringList{QStringLiteral("1: 0.00 0.00 10.00 10.00")};
    // The document takes 10.00 of the credits and of the closing. What is left, debits -0.01 and
    // closing 0.01, becomes a second part under cause 10.
    QTest::newRow("the rest unexplained")
        << QList<ComparedRow>{divergentRow(1, "Cliente",
                                           {{}, dec("-0.01"), dec("10.00"), dec("10.01")})}
        << QList<CauseDocument>{movementWithoutPosting(1, "C", "10")} << qint64(1)
        << QStringLiteral("Cliente")
        << QStringList{QStringLiteral("1: 0.00 0.00 10.00 10.00"),
                       QStringLiteral("10: 0.00 -0.01 0.00 0.01")};
    // With no documents, a difference in the opening goes to cause 7 rather than to the
    // unexplained rest.
    QTest::newRow("the opening balance's own")
        << QList<ComparedRow>{divergentRow(1, "Ambos", {dec("-5.5"), {}, {}, dec("-5.5")})}
        << QList<CauseDocument>{} << qint64(1) << QStringLiteral("Ambos")
        << QStringList{QStringLiteral("7: -5.50 0.00 0.00 -5.50")};
    // The documents come in the opposite order to the rows, so a match by position would fail: 3
    // must go to the supplier's row and 10 to the client's.
    QTest::newRow("a shared code: each side on its row")
        << QList<ComparedRow>{divergentRow(1, "Cliente", tenCredit),
                              divergentRow(1, "Fornecedor", {{}, {}, dec("3"), dec("3")})}
        << QList<CauseDocument>{movementWithoutPosting(1, "F", "3"),
                                movementWithoutPosting(1, "C", "10")}
        << qint64(1) << QStringLiteral("Fornecedor")
        << QStringList{QStringLiteral("1: 0.00 0.00 3.00 3.00")};
    // The document fits the code and side, but a row that is not divergent gets no parts.
    QTest::newRow("an agreeing row is not explained")
        << QList<ComparedRow>{ComparedRow{1, QStringLiteral("Cliente"), false, {}}}
        << QList<CauseDocument>{movementWithoutPosting(1, "C", "10")} << qint64(1)
        << QStringLiteral("Cliente") << QStringList{};
}

void TestDifferenceCauses::assignment()
{
    QFETCH(QList<ComparedRow>, rows);
    QFETCH(QList<CauseDocument>, documents);
    QFETCH(qint64, code);
    QFETCH(QString, tipo);
    QFETCH(QStringList, expected);

    QStringList actual;
    // The parts are compared in the order they are returned, without sorting, so their order
    // within a row is checked as well.
    for (const RowCauses& row : balance::assignCauses(rows, documents)) {
        if (row.row.code != code || row.row.tipo != tipo)
            continue;
        for (const balance::CausePart& part : row.parts)
            actual << QStringLiteral("%1: %2 %3 %4 %5")
                          .arg(static_cast<int>(part.cause))
                          .arg(cents(part.amounts.opening), cents(part.amounts.debits),
                               cents(part.amounts.credits), cents(part.amounts.closing));
    }
    QCOMPARE(actual, expected);
}

void TestDifferenceCauses::breaksReadBeforehand_data()
{
    QTest::addColumn<QList<ComparedRow>>("rows");
    QTest::addColumn<QList<CauseDocument>>("documents");
    QTest::addColumn<QList<CauseDocument>>("breaks");
    QTest::addColumn<QStringList>("expected"); // "code cause: opening closing", every row

    const Differences opening{dec("-5.5"), {}, {}, dec("-5.5")};
    CauseDocument openingMovement = movementWithoutPosting(1, "C", "0");
    // Replaces the helper's credit by the full opening difference, to give a document that
    // explains the opening by itself.
    openingMovement.parts = opening;
    QTest::newRow("an opening left unexplained takes its code's break")
        << QList<ComparedRow>{divergentRow(1, "Cliente", opening)} << QList<CauseDocument>{}
        << QList<CauseDocument>{openAmountBreak(1, "C", "-5.5")}
        << QStringList{QStringLiteral("1 8: -5.50 -5.50")};
    QTest::newRow("an opening the documents explain takes none")
        << QList<ComparedRow>{divergentRow(1, "Cliente", opening)}
        << QList<CauseDocument>{openingMovement}
        << QList<CauseDocument>{openAmountBreak(1, "C", "-2")}
        << QStringList{QStringLiteral("1 1: -5.50 -5.50")};
    // Neither break may be used: row 2 has no opening difference to explain, and code 3 has no
    // row. The opening of code 1 stays under cause 7.
    QTest::newRow("another code's break is not taken")
        << QList<ComparedRow>{divergentRow(1, "Cliente", opening),
                              divergentRow(2, "Cliente", {{}, {}, dec("3"), dec("3")})}
        << QList<CauseDocument>{movementWithoutPosting(2, "C", "3")}
        << QList<CauseDocument>{openAmountBreak(2, "C", "-5.5"), openAmountBreak(3, "C", "1")}
        << QStringList{QStringLiteral("1 7: -5.50 -5.50"), QStringLiteral("2 1: 0.00 3.00")};
    // The two breaks add up to -2 + -1.5 = -3.5 under cause 8, and -5.5 - (-3.5) = -2 stays under
    // cause 7.
    QTest::newRow("part of the opening a break, the rest the opening's own")
        << QList<ComparedRow>{divergentRow(1, "Cliente", opening)} << QList<CauseDocument>{}
        << QList<CauseDocument>{openAmountBreak(1, "C", "-2"), openAmountBreak(1, "C", "-1.5")}
        << QStringList{QStringLiteral("1 7: -2.00 -2.00"), QStringLiteral("1 8: -3.50 -3.50")};
}

// The breaks of continuity read beforehand, for more codes than the documents leave an
// opening difference to, are taken as explainRows reads them: those codes' alone.
void TestDifferenceCauses::breaksReadBeforehand()
{
    QFETCH(QList<ComparedRow>, rows);
    QFETCH(QList<CauseDocument>, documents);
    QFETCH(QList<CauseDocument>, breaks);
    QFETCH(QStringList, expected);

    QStringList actual;
    // This overload takes documents and breaks already read, so no connection is needed and the
    // choice of breaks is tested alone.
    const balance::Explanation e = balance::explainRows(rows, documents, breaks);
    for (const RowCauses& row : e.rows)
        for (const balance::CausePart& part : row.parts)
            actual << QStringLiteral("%1 %2: %3 %4")
                          .arg(row.row.code)
                          .arg(static_cast<int>(part.cause))
                          .arg(cents(part.amounts.opening), cents(part.amounts.closing));
    actual.sort();
    QCOMPARE(actual, expected);
}

// Makes a main with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDifferenceCauses)
#include "test_difference_causes.moc"
