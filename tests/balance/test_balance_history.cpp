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
    explicit Adopted(PGconn* conn, const KeySets& keys = {})
        : connection_(QStringLiteral("history"))
    {
        execOrThrow(conn, QStringLiteral("DEALLOCATE ALL"));
        connection_.adopt(conn);
        writeKeySets(connection_, keys);
    }
    ~Adopted() { connection_.releaseHandle(); }
    Adopted(const Adopted&) = delete;
    Adopted& operator=(const Adopted&) = delete;
    db::Connection& get() { return connection_; }

private:
    db::Connection connection_;
};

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
    if (query.eof())
        return std::nullopt;
    return std::pair{decimalOf(query.field(QStringLiteral("VALOR_ATUAL_FINANCEIRO"))),
                     decimalOf(query.field(QStringLiteral("VALOR_ATUAL_CONTABIL")))};
}

// The March comparison's rows and their causes, the opening parts dated.
QList<RowCauses> marchCauses(db::Connection& connection)
{
    db::Query query(connection);
    query.setSql(balance::balanceStatement());
    balance::bindBalanceParameters(query, marchParameters());
    query.open();
    QList<RowCauses> causes =
        balance::explainDifferences(connection, marchParameters(), comparedRows(query));
    balance::dateOpeningDifferences(connection, marchParameters(), causes);
    return causes;
}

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
    const QList<balance::MonthBalance> history =
        balance::readBalanceHistory(connection.get(), p, QDate(2023, 12, 1));
    QCOMPARE(history.size(), 4);
    for (const balance::MonthBalance& month : history) {
        const QDate from(month.date.year(), month.date.month(), 1);
        QCOMPARE(month.date, std::min(from.addMonths(1).addDays(-1), end));
        const auto searched = searchedClosing(connection.get(), code, from, month.date)
                                  .value_or(std::pair<Decimal, Decimal>{});
        const auto text = [&](const Decimal& financial, const Decimal& ledger) {
            return QStringLiteral("%1: %2 | %3")
                .arg(month.date.toString(Qt::ISODate), financial.toString(), ledger.toString());
        };
        QCOMPARE(text(month.financial, month.ledger), text(searched.first, searched.second));
    }
    // They part in the month of the first day they differ, and stay apart.
    const std::optional<qsizetype> parted = balance::partingMonth(history);
    QVERIFY(parted);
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
        QVERIFY(!opening);
        for (const CausePart& part : row->parts)
            QCOMPARE(balance::causePartNote(part), QString());
        return;
    }
    QVERIFY(opening);
    QVERIFY(opening->divergingSince);
    QCOMPARE(opening->divergingSince->since, since);
    QVERIFY(!opening->divergingSince->before);
    QCOMPARE(balance::causePartNote(*opening),
             QStringLiteral("diverge desde %1").arg(since.toString("dd/MM/yyyy")));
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

void TestBalanceHistory::earlierCausesMakeTheOpeningDifference()
{
    WorldSession session;
    HostWorld world(session.get());
    DivergenceWorld fixture(world);
    Adopted connection(session.get());

    balance::BalanceParameters p = marchParameters();
    p.codigoFavorecido = DivergenceWorld::kParted;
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
    QCOMPARE(part.amounts, causes->row.difference);
    QCOMPARE(part.documents.size(), 1);
    QCOMPARE(part.documents.first().document, QStringLiteral("MAN-1"));
    QCOMPARE(part.documents.first().date, DivergenceWorld::partedOn());
}

void TestBalanceHistory::notes_data()
{
    using Start = std::optional<balance::DivergenceStart>;
    QTest::addColumn<int>("cause");
    QTest::addColumn<Start>("since");
    QTest::addColumn<QString>("note");
    const QDate day(2024, 2, 20);
    QTest::newRow("dated") << int(Cause::OpeningDiffers) << Start({day, false})
                           << QStringLiteral("diverge desde 20/02/2024");
    QTest::newRow("before the days looked at")
        << int(Cause::OpeningDiffers) << Start({day, true})
        << QStringLiteral("diverge desde antes de 20/02/2024");
    QTest::newRow("not dated") << int(Cause::OpeningDiffers) << Start() << QString();
    QTest::newRow("another cause") << int(Cause::Unexplained) << Start({day, false}) << QString();
}

void TestBalanceHistory::notes()
{
    QFETCH(int, cause);
    QFETCH(std::optional<balance::DivergenceStart>, since);
    QFETCH(QString, note);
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
