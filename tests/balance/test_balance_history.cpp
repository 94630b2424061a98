// Where an opening difference comes from: both closing balances month by month, each what a
// search of that month shows; the day the difference began; the causes of the days before
// the period, which explain the opening difference.
#include "DivergenceWorld.h"

#include "balance/BalanceHistory.h"
#include "balance/BalanceStatement.h"
#include "balance/CauseTables.h"
#include "balance/CausesStatement.h"
#include "balance/DivergenceStart.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QTest>

using namespace finctb;
using namespace finctb::test;
using balance::Cause;
using balance::CausePart;
using balance::RowCauses;
using core::Decimal;

namespace {

// The rows of an open comparison as the causes read them.
QList<balance::ComparedRow> comparedRows(const db::Query& query)
{
    QList<balance::ComparedRow> rows;
    const balance::ComparisonResult result = balance::ComparisonResult::read(query, {});
    for (const balance::ComparisonRow& row : result.rows())
        rows << balance::comparedRowOf(row);
    return rows;
}

// The world's session as a library connection, the search's key sets written on it.
class Adopted
{
public:
    // `keys` defaults to empty key sets, which is what the tests on the generated world use; the
    // demo test passes the branches it needs.
    explicit Adopted(PGconn* conn, const KeySets& keys = {})
        : connection_(QStringLiteral("history"))
    {
        // Prepared statements belong to the server session, not to the object that made them, so
        // any left by earlier use of this session go first. A name still taken would make a later
        // PREPARE of the same name fail.
        execOrThrow(conn, QStringLiteral("DEALLOCATE ALL"));
        connection_.adopt(conn);
        // The key sets are written through connection_, so this has to follow adopt().
        writeKeySets(connection_, keys);
    }
    // The session belongs to the caller, which declares it before the Adopted. This destructor
    // therefore runs while the PGconn is still open, and connection_ lets go of the handle before
    // it is destroyed itself.
    ~Adopted() { connection_.releaseHandle(); }
    Adopted(const Adopted&) = delete;
    Adopted& operator=(const Adopted&) = delete;
    db::Connection& get() { return connection_; }

private:
    db::Connection connection_;
};

// Text that does not parse gives a default Decimal instead of an exception.
Decimal decimalOf(const db::Field& field)
{
    return Decimal::parse(field.asString()).value_or(Decimal());
}

// The closing balances of `code` in a search of `from` to `to` (the base date `to`), or
// nothing when the search has no row of it.
std::optional<std::pair<Decimal, Decimal>> searchedClosing(db::Connection& connection, qint64 code,
                                                           const QDate& from, const QDate& to)
{
    balance::BalanceParameters p = marchParameters();
    p.dataInicial = from;
    p.dataFinal = p.dataBase = to;
    p.codigoFavorecido = static_cast<double>(code);
    p.favorecidoSemSaldo = true;
    db::Query query(connection);
    query.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(query, p);
    query.open();
    // A missing row is kept apart from a row of zeros here. The caller decides what it means:
    // monthsAreTheirSearches takes it as two default balances.
    if (query.eof())
        return std::nullopt;
    return std::pair{decimalOf(query.field(QStringLiteral("VALOR_ATUAL_FINANCEIRO"))),
                     decimalOf(query.field(QStringLiteral("VALOR_ATUAL_CONTABIL")))};
}

// The March comparison's rows and their causes, the opening parts dated.
QList<RowCauses> marchCauses(db::Connection& connection,
                             const balance::BalanceParameters& p = marchParameters())
{
    db::Query query(connection);
    query.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(query, p);
    query.open();
    QList<RowCauses> causes = balance::explainDifferences(connection, p, comparedRows(query));
    balance::dateOpeningDifferences(connection, p, causes);
    return causes;
}

// Gives the first part with that cause, or null when the row has none. The pointer leads into
// row.parts, so it is good only while that row lives and its list is unchanged.
const CausePart* partOf(const RowCauses& row, Cause cause)
{
    for (const CausePart& part : row.parts)
        if (part.cause == cause)
            return &part;
    return nullptr;
}

} // namespace

class TestBalanceHistory : public QObject
{
    Q_OBJECT

private slots:
    void monthsAreTheirSearches_data();
    void monthsAreTheirSearches();
    void openingDifferenceStart_data();
    void openingDifferenceStart();
    void wholeSearchDatesAreEachCodesOwn();
    void demoOpeningDifferencesAreBreaksOfContinuity();
    void earlierCausesMakeTheOpeningDifference();
    void notes_data();
    void notes();
    void markedMonth_data();
    void markedMonth();
};

void TestBalanceHistory::monthsAreTheirSearches_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QDate>("end");
    QTest::newRow("parted in February") << DivergenceWorld::kParted << HostWorld::kTo;
    QTest::newRow("parted in March") << DivergenceWorld::kPartedInMarch << HostWorld::kTo;
    // The last point is the search's own end date.
    QTest::newRow("ending mid-month") << DivergenceWorld::kParted << HostWorld::day(3, 8);
}

// Reads the history once and then runs a separate search for each of its months, so the history is
// held to what a user would see by searching month by month.
void TestBalanceHistory::monthsAreTheirSearches()
{
    QFETCH(qint64, code);
    QFETCH(QDate, end);
    WorldSession session;
    HostWorld world(session.get());
    DivergenceWorld fixture(world);
    Adopted connection(session.get());

    balance::BalanceParameters p = marchParameters();
    p.dataFinal = p.dataBase = end;
    p.codigoFavorecido = static_cast<double>(code);
    // Starting on 1 December 2023 with an end in March gives one point each for December, January,
    // February and March, hence the four below.
    const QList<balance::MonthBalance> history =
        balance::readBalanceHistory(connection.get(), p, QDate(2023, 12, 1));
    QCOMPARE(history.size(), 4);
    for (const balance::MonthBalance& month : history) {
        // A point is dated the last day of its month, or the search's end if that comes first.
        // With an end of 8 March, February gives 29 February, while March gives min(31 March, 8
        // March), which is 8 March.
        const QDate from(month.date.year(), month.date.month(), 1);
        QCOMPARE(month.date, std::min(from.addMonths(1).addDays(-1), end));
        const auto searched = searchedClosing(connection.get(), code, from, month.date)
                                  .value_or(std::pair<Decimal, Decimal>{});
        // Date and both balances go into one string, so a failed comparison names the month and
        // shows both amounts at once.
        const auto text = [&](const Decimal& financial, const Decimal& ledger) {
            return QStringLiteral("%1: %2 | %3")
                .arg(month.date.toString(Qt::ISODate), financial.toString(), ledger.toString());
        };
        QCOMPARE(text(month.financial, month.ledger), text(searched.first, searched.second));
    }
    // They part in the month of the first day they differ, and stay apart.
    const std::optional<qsizetype> parted = balance::partingMonth(history);
    QVERIFY(parted);
    // The mid-month row uses kParted too, so the code alone decides which day is expected.
    const QDate partedOn =
        code == DivergenceWorld::kParted ? DivergenceWorld::partedOn() : HostWorld::day(3, 12);
    QCOMPARE(history[*parted].date.month(), partedOn.month());
}

void TestBalanceHistory::openingDifferenceStart_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QDate>("since"); // invalid: no opening difference
    QTest::newRow("parted before the period")
        << DivergenceWorld::kParted << DivergenceWorld::partedOn();
    QTest::newRow("parted in the period") << DivergenceWorld::kPartedInMarch << QDate();
}

// Covers both outcomes: a client that parted before the period must have a dated opening part, and
// one that parted within it must have no opening part at all.
void TestBalanceHistory::openingDifferenceStart()
{
    QFETCH(qint64, code);
    QFETCH(QDate, since);
    WorldSession session;
    HostWorld world(session.get());
    DivergenceWorld fixture(world);
    Adopted connection(session.get());

    const QList<RowCauses> causes = marchCauses(connection.get());
    const auto row = std::find_if(causes.cbegin(), causes.cend(),
                                  [&](const RowCauses& r) { return r.row.code == code; });
    QVERIFY(row != causes.cend());
    const CausePart* opening = partOf(*row, Cause::OpeningDiffers);
    if (!since.isValid()) {
        // With no opening part there is nothing to date, so the notes of the client's other parts
        // must stay empty as well.
        QVERIFY(!opening);
        for (const CausePart& part : row->parts)
            QCOMPARE(balance::causePartNote(part), QString());
        return;
    }
    QVERIFY(opening);
    QVERIFY(opening->divergingSince);
    QCOMPARE(opening->divergingSince->since, since);
    // `before` false means `since` is the very day the difference began; true would mean it is
    // older than the days looked at, and the note would read "antes de".
    QVERIFY(!opening->divergingSince->before);
    QCOMPARE(balance::causePartNote(*opening),
             QStringLiteral("diverge desde %1").arg(since.toString("dd/MM/yyyy")));
}

namespace {

// More codes for the dating of a whole search, beside DivergenceWorld's 100 and 8:
// - client 300: a title of 10 and a ledger balance of 70 in 2020, different over the whole
//   window;
// - supplier 400: a title of 80 (cost lines of 30 and 50) issued and posted on 10/05/2023,
//   10 paid and posted on 08/08/2023; a posting of 5 on 03/11/2023 taken back on 01/12/2023,
//   and one of 7 on 25/01/2024 that stays;
// - code 500, a client and a different supplier: the client's title of 20 agrees from
//   01/09/2023 until a posting of 3 on 10/02/2024; the supplier's title of 15 from 04/04/2022
//   until a posting of 2 on 07/07/2022.
void addDatingCodes(HostWorld& w)
{
    w.account(2110, QStringLiteral("F"));
    w.client(300, QStringLiteral("CLIENTE TREZENTOS"));
    w.receivable({{"codigo_cliente", 300},
                  {"numero_titulo", "DP-300"},
                  {"data_emissao", QDate(2020, 5, 4)},
                  {"valor", 10}});
    w.balance(1120, "DAC", 300, QDate(2020, 6, 1), 0, 70, 70);

    w.supplier(400, QStringLiteral("FORNECEDOR QUATROCENTOS"));
    const qint64 t = w.payable({{"codigo_fornecedor", 400},
                                {"numero_titulo", "NF-400"},
                                {"data_emissao", QDate(2023, 5, 10)},
                                {"valor", 80}});
    w.add("talor_fin.custo_titulo_pagar",
          {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 1001}, {"valor", 30}});
    w.add("talor_fin.custo_titulo_pagar",
          {{"sequencial_titulo_pagar", t}, {"codigo_empenho", 1002}, {"valor", 50}});
    w.add("talor_fin.pagamento_titulo",
          {{"sequencial_titulo_pagar", t}, {"data", QDate(2023, 8, 8)}, {"valor_bruto", 10}});
    // Running balance: debits less credits.
    w.balance(2110, "DAF", 400, QDate(2023, 5, 10), 80, 0, -80);
    w.balance(2110, "DAF", 400, QDate(2023, 8, 8), 0, 10, -70);
    w.balance(2110, "DAF", 400, QDate(2023, 11, 3), 5, 0, -75);
    w.balance(2110, "DAF", 400, QDate(2023, 12, 1), 0, 5, -70);
    w.balance(2110, "DAF", 400, QDate(2024, 1, 25), 7, 0, -77);

    w.client(500, QStringLiteral("CINCO CLIENTE"));
    w.supplier(500, QStringLiteral("CINCO FORNECEDOR"));
    w.receivable({{"codigo_cliente", 500},
                  {"numero_titulo", "DP-500"},
                  {"data_emissao", QDate(2023, 9, 1)},
                  {"valor", 20}});
    w.balance(1120, "DAC", 500, QDate(2023, 9, 1), 0, 20, 20);
    w.balance(1120, "DAC", 500, QDate(2024, 2, 10), 3, 0, 17);
    w.payable({{"codigo_fornecedor", 500},
               {"numero_titulo", "NF-500"},
               {"data_emissao", QDate(2022, 4, 4)},
               {"valor", 15}});
    w.balance(2110, "DAF", 500, QDate(2022, 4, 4), 15, 0, -15);
    w.balance(2110, "DAF", 500, QDate(2022, 7, 7), 2, 0, -17);
}

// The opening parts' dating of `rows`, "CODE TIPO since|before".
QStringList datedParts(const QList<RowCauses>& rows)
{
    QStringList dated;
    for (const RowCauses& row : rows)
        if (const CausePart* part = partOf(row, Cause::OpeningDiffers))
            dated << QStringLiteral("%1 %2 %3|%4")
                         .arg(row.row.code)
                         .arg(row.row.tipo,
                              part->divergingSince
                                  ? part->divergingSince->since.toString(Qt::ISODate)
                                  : QStringLiteral("none"),
                              part->divergingSince && part->divergingSince->before
                                  ? QStringLiteral("before")
                                  : QString());
    dated.sort();
    return dated;
}

} // namespace

// The whole search's dating, every code at once, gives each code the dates it gets dated
// alone, its code bound; and each date is what the searches of the days around it show:
// the day before it agreed, the day itself differs.
void TestBalanceHistory::wholeSearchDatesAreEachCodesOwn()
{
    WorldSession session;
    HostWorld world(session.get());
    DivergenceWorld fixture(world);
    addDatingCodes(world);
    Adopted connection(session.get());
    // The codes that do not move in March are kept by their balances.
    balance::BalanceParameters march = marchParameters();
    march.favorecidoSemSaldo = true;

    QList<RowCauses> whole = marchCauses(connection.get(), march);
    const QStringList wholeDates = datedParts(whole);
    QCOMPARE(wholeDates, (QStringList{QStringLiteral("100 Cliente 2024-02-20|"),
                                      QStringLiteral("300 Cliente 2021-03-01|before"),
                                      QStringLiteral("400 Fornecedor 2024-01-25|"),
                                      QStringLiteral("500 Cliente 2024-02-10|"),
                                      QStringLiteral("500 Fornecedor 2022-07-07|")}));

    // Each code dated alone, its code bound, with its rows.
    QList<RowCauses> alone;
    QList<qint64> codes;
    for (const RowCauses& row : whole)
        if (!codes.contains(row.row.code))
            codes << row.row.code;
    for (const qint64 code : codes) {
        QList<RowCauses> rows;
        for (RowCauses row : whole)
            if (row.row.code == code) {
                for (CausePart& part : row.parts)
                    part.divergingSince.reset();
                rows << row;
            }
        balance::BalanceParameters p = march;
        p.codigoFavorecido = static_cast<double>(code);
        balance::dateOpeningDifferences(connection.get(), p, rows);
        alone << rows;
    }
    QCOMPARE(datedParts(alone), wholeDates);

    // The searches ending on the day before each date and on the date (codes of one row).
    const auto difference = [&](qint64 code, const QDate& day) {
        const auto closing =
            searchedClosing(connection.get(), code, QDate(day.year(), day.month(), 1), day);
        return closing ? closing->first - closing->second : Decimal();
    };
    for (const RowCauses& row : whole) {
        const CausePart* part = partOf(row, Cause::OpeningDiffers);
        if (!part || row.row.code == 500)
            continue;
        QVERIFY(part->divergingSince);
        const QDate since = part->divergingSince->since;
        QVERIFY2(difference(row.row.code, since) != Decimal(), qPrintable(since.toString()));
        if (!part->divergingSince->before)
            QCOMPARE(difference(row.row.code, since.addDays(-1)), Decimal());
    }
}

// On the demo data (March 2025, advances as ordinary titles, as the detail window searches)
// both sides agree at 28/02: no opening difference is the opening balance's own. What makes
// 202's, 104's and 203's is a title whose open amount at the end does not follow its movements
// of the period (an abatement it does not lower; an advance settled by an entry note that the
// ordinary branches do not count), named with its amount.
void TestBalanceHistory::demoOpeningDifferencesAreBreaksOfContinuity()
{
    TestDatabase database(TestDatabase::Demo);
    PgConnPtr conn = database.connect();
    KeySets branches; // the demo company's own and its two branches'
    branches.branches = {0, 11, 12};
    Adopted connection(conn.get(), branches);
    balance::BalanceParameters p = marchParameters();
    p.dataInicial = QDate(2025, 3, 1);
    p.dataFinal = p.dataBase = QDate(2025, 3, 31);
    p.adiantamento = true;
    balance::Explanation explained;
    {
        db::Query query(connection.get());
        query.setSql(balance::balanceStatement());
        balance::bindBalanceParameters(query, p);
        query.open();
        explained = balance::explainRows(connection.get(), p, comparedRows(query));
    }
    balance::dateOpeningDifferences(connection.get(), p, explained.rows);
    QStringList breaks;
    for (const RowCauses& row : explained.rows) {
        QVERIFY2(!partOf(row, Cause::OpeningDiffers), qPrintable(QString::number(row.row.code)));
        QVERIFY2(!partOf(row, Cause::Unexplained), qPrintable(QString::number(row.row.code)));
        if (const CausePart* part = partOf(row, Cause::OpenAmountBreak))
            breaks << QStringLiteral("%1 %2 %3")
                          .arg(row.row.code)
                          .arg(part->amounts.opening.toString(), balance::causePartNote(*part));
    }
    breaks.sort();
    QCOMPARE(breaks, (QStringList{QStringLiteral("104 -50.00 título DP-5031: 50,00"),
                                  QStringLiteral("202 40.00 título NF-3345: 40,00"),
                                  QStringLiteral("203 -1000.00 título AD-0031: 1000,00")}));
    // The detail's document row of the title carries it too.
    const balance::CauseTables tables(explained.rows, explained.documents);
    QCOMPARE(tables.documentCauses(QStringLiteral("NF-3345"), QDate(2025, 3, 11)),
             QStringLiteral("Saldo em aberto não acompanha os movimentos"));
}

// Follows one client across the border between two periods: what the earlier days end with must be
// what March opens with.
void TestBalanceHistory::earlierCausesMakeTheOpeningDifference()
{
    WorldSession session;
    HostWorld world(session.get());
    DivergenceWorld fixture(world);
    Adopted connection(session.get());

    balance::BalanceParameters p = marchParameters();
    p.codigoFavorecido = DivergenceWorld::kParted;
    // The earlier period runs from the day the balances parted to the eve of March's period, so
    // the two meet without a gap or an overlap.
    const balance::BalanceParameters earlier =
        balance::earlierPeriod(p, DivergenceWorld::partedOn());
    QCOMPARE(earlier.dataInicial, DivergenceWorld::partedOn());
    QCOMPARE(earlier.dataFinal, HostWorld::kFrom.addDays(-1));
    const std::optional<RowCauses> causes =
        balance::explainCounterpart(connection.get(), earlier, QStringLiteral("Cliente"));
    QVERIFY(causes);
    // The days before the period start level and end at the period's opening difference...
    const RowCauses march = marchCauses(connection.get()).value(0);
    QCOMPARE(march.row.code, DivergenceWorld::kParted);
    QVERIFY(causes->row.difference.opening.isZero());
    QCOMPARE(causes->row.difference.closing, march.row.difference.opening);
    // ... and the manual posting of those days is why.
    QCOMPARE(causes->parts.size(), 1);
    const CausePart& part = causes->parts.first();
    QCOMPARE(part.cause, Cause::PostingWithoutMovement);
    // The single part carries the whole difference, so nothing is left over to explain.
    QCOMPARE(part.amounts, causes->row.difference);
    QCOMPARE(part.documents.size(), 1);
    QCOMPARE(part.documents.first().document, QStringLiteral("MAN-1"));
    QCOMPARE(part.documents.first().date, DivergenceWorld::partedOn());
}

void TestBalanceHistory::notes_data()
{
    using Start = std::optional<balance::DivergenceStart>;
    QTest::addColumn<int>("cause");
    // The column type has to be exactly the one notes() fetches,
    // std::optional<balance::DivergenceStart>, because QFETCH checks the type.
    QTest::addColumn<Start>("since");
    QTest::addColumn<QString>("note");
    const QDate day(2024, 2, 20);
    QTest::newRow("dated") << int(Cause::OpeningDiffers) << Start({day, false})
                           << QStringLiteral("diverge desde 20/02/2024");
    QTest::newRow("before the days looked at")
        << int(Cause::OpeningDiffers) << Start({day, true})
        << QStringLiteral("diverge desde antes de 20/02/2024");
    QTest::newRow("not dated") << int(Cause::OpeningDiffers) << Start() << QString();
    // A date alone is not enough: on a cause other than OpeningDiffers it yields no note.
    QTest::newRow("another cause") << int(Cause::Unexplained) << Start({day, false}) << QString();
}

void TestBalanceHistory::notes()
{
    QFETCH(int, cause);
    QFETCH(std::optional<balance::DivergenceStart>, since);
    QFETCH(QString, note);
    // The cause travels through the table as an int and is turned back here. Dereferencing the
    // result relies on the rows using only real Cause values.
    CausePart part{*balance::causeFromNumber(cause), {}, {}, since};
    QCOMPARE(balance::causePartNote(part), note);
}

void TestBalanceHistory::markedMonth_data()
{
    QTest::addColumn<QList<int>>("differing"); // the months whose ends differ, of Nov to Mar
    QTest::addColumn<QDate>("since");
    QTest::addColumn<int>("marked"); // -1: none
    QTest::newRow("not dated: the run of months up to the last")
        << QList<int>{0, 2, 3, 4} << QDate() << 2;
    // A run of days that began on 10/01 after an earlier run that spanned 30/11.
    QTest::newRow("dated: the month of the start")
        << QList<int>{0, 1, 2, 3, 4} << QDate(2024, 1, 10) << 2;
    QTest::newRow("dated before the history: its first month")
        << QList<int>{0, 1, 2, 3, 4} << QDate(2023, 6, 1) << 0;
    QTest::newRow("agreeing at the end") << QList<int>{1, 2} << QDate() << -1;
}

void TestBalanceHistory::markedMonth()
{
    QFETCH(QList<int>, differing);
    QFETCH(QDate, since);
    QFETCH(int, marked);
    QList<balance::MonthBalance> history;
    for (int m = 0; m < 5; ++m) {
        const QDate end = QDate(2023, 11, 1).addMonths(m + 1).addDays(-1);
        const Decimal ledger =
            *Decimal::parse(differing.contains(m) ? QStringLiteral("1") : QStringLiteral("0"));
        history << balance::MonthBalance{end, Decimal(), ledger};
    }
    const std::optional<qsizetype> found = balance::markedMonth(history, since);
    QCOMPARE(found ? int(*found) : -1, marked);
}

QTEST_MAIN(TestBalanceHistory)
#include "test_balance_history.moc"
