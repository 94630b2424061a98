#include "support/TestDatabase.h"

#include <QProcess>
#include <QSet>
#include <QTest>

using finctb::test::TestDatabase;

class TestExports : public QObject
{
    Q_OBJECT

private slots:
    void exportsExactlyTheFourEntryPoints()
    {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", FINCTB_PLUGIN_PATH});
        QVERIFY(nm.waitForFinished(30000));
        QCOMPARE(nm.exitCode(), 0);
        QSet<QString> symbols;
        for (const QString& line :
             QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            symbols.insert(line.section(' ', -1));
        symbols.remove("FINCTB"); // the version node of the script, when the linker lists it
        const QSet<QString> expected{"DBSync", "Ex_F_RConferenciaContabilFinanceiro",
                                     "Ex_F_DivergenciaContabilFinanceiro", "LibExit"};
        QCOMPARE(symbols, expected);
    }

    // Load, DBSync, LibExit and unload from a host that is not a Qt program; under the
    // sanitizers a leak makes the host exit non-zero.
    void plainHostCycle()
    {
        TestDatabase database;
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(FINCTB_PLAIN_HOST, {FINCTB_PLUGIN_PATH, database.conninfo()});
        QVERIFY(host.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains("plain_host: ok"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestExports)
#include "test_exports.moc"
