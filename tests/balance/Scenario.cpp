/*
 * Runs one data row of a scenario table. The setup changes the world, parameters and key sets
 * through references, so it must finish before the statement runs; each expectation is then looked
 * up by counterpart and column.
 */
#include "Scenario.h"

#include <QTest>

namespace finctb::test {

void runScenario(const Setup& setup, const Expectations& expectations)
{
    WorldSession conn;
    HostWorld world(conn.get());
    balance::BalanceParameters parameters = marchParameters();
    KeySets keys;
    Scenario scenario{world, parameters, keys};
    setup(scenario);
    const BalanceResult result = runBalance(conn.get(), parameters, keys);
    for (const Expect& e : expectations) {
        const ResultRow row = result.of(e.code);
        const QByteArray where =
            QStringLiteral("counterpart %1, %2").arg(e.code).arg(e.column).toUtf8();
        if (e.value.isNull()) {
            QVERIFY2(row.isEmpty(), where.constData());
            continue;
        }
        QVERIFY2(!row.isEmpty(), ("no row for " + where).constData());
        QVERIFY2(row.contains(e.column), ("no column " + where).constData());
        const QVariant actual = row.value(e.column);
        // The expected value's type picks the comparison: text as strings, numbers as doubles with
        // QCOMPARE's tolerance.
        if (e.value.metaType().id() == QMetaType::QString)
            QCOMPARE(actual.toString(), e.value.toString());
        else
            QCOMPARE(actual.toDouble(), e.value.toDouble());
    }
}

} // namespace finctb::test
