/*
 * Checks the built plug-in and its hosts through child processes: nm lists the symbols the library
 * exports, a plain host program loads and cycles it under several display settings, and the demo
 * host prints its help. The verdict comes from what each child leaves behind, its exit status and
 * its output. Environment changes are made on a copy handed to the child, so one row's settings
 * cannot reach the next.
 */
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
        // With -D nm reads the dynamic symbol table, which is what a host can look up at run time,
        // and --defined-only drops the symbols the library merely imports.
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
        // Equality works both ways: a lost entry point fails, and so does an extra symbol that
        // leaks out of the library.
        QCOMPARE(symbols, expected);
    }

    void plainHostCycle_data()
    {
        QTest::addColumn<QStringList>("unset"); // environment variables the host lacks
        QTest::addColumn<QStringList>("set");   // NAME=value
        QTest::addColumn<bool>("openWindow");   // ask for the consultation, modally
        QTest::addColumn<QString>("reported");  // in the host's output
        QTest::newRow("offscreen chosen by the host")
            << QStringList{} << QStringList{} << false << QString();
        // Rows that take this list start with no display settings at all, so the desktop of the
        // machine running the tests cannot change their case.
        const QStringList display{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        QTest::newRow("no display, batch only") << display << QStringList{} << false << QString();
        QTest::newRow("no display, a window asked for")
            << display << QStringList{} << true << QString::fromUtf8("Não há tela disponível");
        QTest::newRow("a display that does not answer")
            << display << QStringList{"DISPLAY=:97"} << false << QString();
        // The host names a platform whose display is not there: as if it had named none.
        QTest::newRow("xcb chosen, no display")
            << display << QStringList{"QT_QPA_PLATFORM=xcb"} << false << QString();
        QTest::newRow("xcb chosen, a display that does not answer")
            << display << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"} << false << QString();
        QTest::newRow("xcb chosen, no display, a window asked for")
            << display << QStringList{"QT_QPA_PLATFORM=xcb"} << true
            << QString::fromUtf8("Não há tela disponível");
        QTest::newRow("wayland chosen, no display")
            << display << QStringList{"QT_QPA_PLATFORM=wayland"} << false << QString();
    }

    // Load, DBSync, LibExit and unload from a host that is not a Qt program, with or without
    // a display; under the sanitizers a leak makes the host exit non-zero.
    void plainHostCycle()
    {
        QFETCH(QStringList, unset);
        QFETCH(QStringList, set);
        QFETCH(bool, openWindow);
        QFETCH(QString, reported);
        TestDatabase database;
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removal comes before insertion because a row may name a variable in both lists:
        // QT_QPA_PLATFORM is cleared, then set to xcb. The other way round the setting would be
        // lost.
        for (const QString& name : unset)
            environment.remove(name);
        // Only the first = separates, so "DISPLAY=:97" gives DISPLAY and ":97", and a value may
        // hold further = signs.
        for (const QString& assignment : set)
            environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        host.setProcessEnvironment(environment);
        // The expected message may come on either stream, and a failure then prints both.
        host.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{FINCTB_PLUGIN_PATH, database.conninfo()};
        if (openWindow)
            arguments << "open";
        host.start(FINCTB_PLAIN_HOST, arguments);
        QVERIFY(host.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains("plain_host: ok"), qPrintable(output));
        // Rows without an expected message pass here, since every string contains the empty one.
        QVERIFY2(output.contains(reported), qPrintable(output));
    }

    // The demo host gives its help without a display, whatever platform is asked for.
    void hostHelpWithoutADisplay()
    {
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        // The xcb platform needs an X display and both display variables are gone, so a host that
        // started its GUI before handling --help would fail here.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        host.setProcessEnvironment(environment);
        host.start(FINCTB_HOST, {"--help"});
        QVERIFY(host.waitForFinished(60000));
        const QByteArray output = host.readAllStandardOutput();
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 host.readAllStandardError().constData());
        QVERIFY2(output.contains("--tour") && output.contains("conninfo"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestExports)
#include "test_exports.moc"
