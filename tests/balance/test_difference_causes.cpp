// Why the comparison's figures differ: in a world where every movement has its posting the
// causes find nothing; with faults injected at known counterparts in known amounts, they
// find each one under its cause (the per-cause table) and add up to every difference.
#include "FaultWorld.h"
#include "ReferenceStatements.h"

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

struct Explained
{
    QList<ComparedRow> rows;
    QList<CauseDocument> documents;
    QList<RowCauses> causes;
};

// The comparison and its causes for the world's search, as a window runs them.
Explained explain(PGconn* conn, const FaultWorld& world)
{
    execOrThrow(conn, QStringLiteral("DEALLOCATE ALL"));
    db::Connection connection(QStringLiteral("causes"));
    connection.adopt(conn);
    writeKeySets(connection, world.keys());
    Explained e;
    {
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
    connection.releaseHandle();
    return e;
}

double number(const Decimal& d)
{
    return d.toString().toDouble();
}

QList<Decimal> amountsOf(const Differences& d)
{
    return {d.opening, d.debits, d.credits, d.closing};
}

// The part of an injected amount found under the right cause: the smaller magnitude when
// the signs agree.
double agreement(const Decimal& injected, const Decimal& found)
{
    if (injected.isZero() || found.isZero() || injected.isNegative() != found.isNegative())
        return 0;
    return std::min(std::fabs(number(injected)), std::fabs(number(found)));
}

double magnitude(const Differences& d)
{
    double sum = 0;
    for (const Decimal& a : amountsOf(d))
        sum += std::fabs(number(a));
    return sum;
}

QString differencesText(const Differences& d)
{
    return QStringLiteral("%1 / %2 / %3 / %4")
        .arg(d.opening.toString(), d.debits.toString(), d.credits.toString(), d.closing.toString());
}

} // namespace

class TestDifferenceCauses : public QObject
{
    Q_OBJECT

private slots:
    void injectedFaultsFoundByCause();
    void oneCounterpartReadsOnlyWhatItsCausesNeed();
    void oneCounterpartHasTheWholeSearchsCauses();
    void assignment_data();
    void assignment();
};

void TestDifferenceCauses::injectedFaultsFoundByCause()
{
    // 48 clients and 48 suppliers; FINCTB_FAULT_SCALE=N (bench/README.md) multiplies them.
    const int scale = std::max(1, qEnvironmentVariableIntValue("FINCTB_FAULT_SCALE"));
    WorldSession session;
    HostWorld host(session.get());
    FaultWorld world(host, 48 * scale);

    world.balancesFromPostings();
    const Explained clean = explain(session.get(), world);
    QCOMPARE(clean.rows.size(), 2 * world.counterparts());
    for (const ComparedRow& row : clean.rows)
        QVERIFY2(!row.divergent,
                 qPrintable(QStringLiteral("clean world: %1 differs").arg(row.code)));
    QVERIFY2(clean.documents.isEmpty(),
             qPrintable(QStringLiteral("clean world: %1 causes, the first on %2")
                            .arg(clean.documents.size())
                            .arg(clean.documents.value(0).code)));

    world.inject();
    world.balancesFromPostings();
    world.adjustBalances();
    const Explained faulty = explain(session.get(), world);

    // Every counterpart a fault moved differs, and no other.
    QSet<qint64> moved;
    for (auto it = world.expected().cbegin(); it != world.expected().cend(); ++it)
        if (!it.value().isZero())
            moved.insert(it.key().first);
    QSet<qint64> divergent;
    for (const ComparedRow& row : faulty.rows)
        if (row.divergent)
            divergent.insert(row.code);
    QCOMPARE(divergent, moved);

    // The parts add up to each of the four differences, to the cent and beyond.
    QMap<FaultWorld::Key, Differences> found;
    for (const RowCauses& row : faulty.causes) {
        Differences sum;
        for (const balance::CausePart& part : row.parts) {
            sum += part.amounts;
            found[{row.row.code, part.cause}] += part.amounts;
        }
        QVERIFY2(sum == row.row.difference,
                 qPrintable(QStringLiteral("%1: parts %2, differences %3")
                                .arg(row.row.code)
                                .arg(differencesText(sum), differencesText(row.row.difference))));
        QVERIFY(row.mainCause().has_value());
    }

    // A change of date within the period moves no figure and is still shown.
    for (qint64 code : world.datesInsidePeriod()) {
        bool listed = false;
        for (const CauseDocument& d : faulty.documents)
            listed |= d.code == code && d.cause == Cause::DateDiffers && !d.movement &&
                      d.date == QDate(2024, 3, 21) && d.otherDate == QDate(2024, 3, 20);
        QVERIFY2(listed, qPrintable(QStringLiteral("%1: no date inside the period").arg(code)));
        QVERIFY(found.contains({code, Cause::DateDiffers}));
        QVERIFY(found.value({code, Cause::DateDiffers}).isZero());
    }

    // Per cause: the share of the injected amount found under it (recall) and the share of
    // what it carries that was injected under it (precision), over the four amounts.
    qInfo("scale %d: %d counterparts, %lld divergent", scale, int(faulty.rows.size()),
          static_cast<long long>(divergent.size()));
    qInfo("%-48s %12s %12s %8s %9s", "cause", "injected", "attributed", "recall", "precision");
    for (int number = 1; number <= int(Cause::Unexplained); ++number) {
        const Cause cause = *balance::causeFromNumber(number);
        double injected = 0, attributed = 0, right = 0;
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
            for (int k = 0; k < 4; ++k)
                right += agreement(w[k], g[k]);
        }
        if (qEnvironmentVariableIsSet("FINCTB_FAULT_DEBUG"))
            for (qint64 code : codes)
                if (!(world.expected().value({code, cause}) == found.value({code, cause})))
                    qInfo("  %lld: injected %s, found %s", static_cast<long long>(code),
                          qPrintable(differencesText(world.expected().value({code, cause}))),
                          qPrintable(differencesText(found.value({code, cause}))));
        const double recall = injected > 0 ? right / injected : 1;
        const double precision = attributed > 0 ? right / attributed : 1;
        qInfo("%-48s %12.2f %12.2f %7.1f%% %8.1f%%", qPrintable(balance::causeText(cause)),
              injected, attributed, 100 * recall, 100 * precision);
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

    db::Connection connection(QStringLiteral("causes"));
    connection.adopt(session.get());
    writeKeySets(connection, world.keys());
    int compared = 0, withCauses = 0;
    for (const ComparedRow& row : faulty.rows) {
        if (!row.divergent)
            continue;
        balance::BalanceParameters one = world.parameters();
        one.codigoFavorecido = double(row.code);
        const test::Comparison c = test::compareWithReference(
            connection, balance::causesStatement(), test::referenceCausesStatement(), one,
            test::Order::Unordered);
        QVERIFY2(c.difference.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(row.code).arg(c.difference)));
        ++compared;
        withCauses += c.rows > 0;
    }
    connection.releaseHandle();
    QVERIFY(compared > 10);
    QVERIFY(withCauses > 10);
}

namespace {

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
        const QList<CauseDocument> alone = balance::explainRows(connection, one, {row}).documents;
        QCOMPARE(documentLines(alone, row.code), documentLines(whole.documents, row.code));
        for (const CauseDocument& d : alone)
            if (d.cause == Cause::OtherCounterpart && !d.movement) {
                ++receiving;
                // Client 1006's issue posted under 1007: "movimento do código 1006 – CLIENTE 0006".
                const qint64 other = row.code - 1;
                const QString name =
                    other < 5000 ? QStringLiteral("CLIENTE %1") : QStringLiteral("FORNECEDOR %1");
                QCOMPARE(balance::causeNote(d),
                         QStringLiteral("movimento do código %1 – %2")
                             .arg(other)
                             .arg(name.arg(other % 1000, 4, 10, QLatin1Char('0'))));
            }
    }
    connection.releaseHandle();
    QVERIFY(receiving >= 4);
}

Q_DECLARE_METATYPE(QList<ComparedRow>)
Q_DECLARE_METATYPE(QList<CauseDocument>)

namespace {

Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

ComparedRow divergentRow(qint64 code, const char* tipo, Differences difference)
{
    return {code, QString::fromLatin1(tipo), true, difference};
}

CauseDocument movementWithoutPosting(qint64 code, const char* side, const char* credit)
{
    CauseDocument d;
    d.cause = Cause::MovementWithoutPosting;
    d.side = QString::fromLatin1(side);
    d.code = code;
    d.parts = {{}, {}, dec(credit), dec(credit)};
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
    QTest::newRow("the rest unexplained")
        << QList<ComparedRow>{divergentRow(1, "Cliente",
                                           {{}, dec("-0.01"), dec("10.00"), dec("10.01")})}
        << QList<CauseDocument>{movementWithoutPosting(1, "C", "10")} << qint64(1)
        << QStringLiteral("Cliente")
        << QStringList{QStringLiteral("1: 0.00 0.00 10.00 10.00"),
                       QStringLiteral("10: 0.00 -0.01 0.00 0.01")};
    QTest::newRow("the opening balance's own")
        << QList<ComparedRow>{divergentRow(1, "Ambos", {dec("-5.5"), {}, {}, dec("-5.5")})}
        << QList<CauseDocument>{} << qint64(1) << QStringLiteral("Ambos")
        << QStringList{QStringLiteral("7: -5.50 0.00 0.00 -5.50")};
    QTest::newRow("a shared code: each side on its row")
        << QList<ComparedRow>{divergentRow(1, "Cliente", tenCredit),
                              divergentRow(1, "Fornecedor", {{}, {}, dec("3"), dec("3")})}
        << QList<CauseDocument>{movementWithoutPosting(1, "F", "3"),
                                movementWithoutPosting(1, "C", "10")}
        << qint64(1) << QStringLiteral("Fornecedor")
        << QStringList{QStringLiteral("1: 0.00 0.00 3.00 3.00")};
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

QTEST_GUILESS_MAIN(TestDifferenceCauses)
#include "test_difference_causes.moc"
