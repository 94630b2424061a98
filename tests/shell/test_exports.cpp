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
        QTest::addColumn<QString>("mode");      // plain_host's third argument
        QTest::addColumn<QString>("reported");  // in the host's output
        const QString noScreen = QString::fromUtf8("Não há tela disponível");
        QTest::newRow("offscreen chosen by the host")
            << QStringList{} << QStringList{} << QString() << QString();
        // Nobody can see or answer a dialog on the offscreen platform: each of these used to
        // wait for ever in an invisible modal box.
        QTest::newRow("offscreen chosen, a window asked for")
            << QStringList{} << QStringList{} << "open" << noScreen;
        QTest::newRow("offscreen chosen, DBSync on a busy connection")
            << QStringList{} << QStringList{} << "busy"
            << QString::fromUtf8("Há uma consulta em andamento");
        QTest::newRow("offscreen chosen, an error after DBSync")
            << QStringList{} << QStringList{} << "rehand"
            << QString::fromUtf8("não é uma conexão aberta");
        const QStringList display{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
        QTest::newRow("no display, batch only")
            << display << QStringList{} << QString() << QString();
        QTest::newRow("no display, a window asked for")
            << display << QStringList{} << "open" << noScreen;
        QTest::newRow("a display that does not answer")
            << display << QStringList{"DISPLAY=:97"} << QString() << QString();
        // The host names a platform whose display is not there: as if it had named none.
        QTest::newRow("xcb chosen, no display")
            << display << QStringList{"QT_QPA_PLATFORM=xcb"} << QString() << QString();
        QTest::newRow("xcb chosen, a display that does not answer")
            << display << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"} << QString()
            << QString();
        QTest::newRow("xcb chosen, no display, a window asked for")
            << display << QStringList{"QT_QPA_PLATFORM=xcb"} << "open" << noScreen;
        QTest::newRow("wayland chosen, no display")
            << display << QStringList{"QT_QPA_PLATFORM=wayland"} << QString() << QString();
        // Platforms that end the process when they cannot start, and a name Qt does not know:
        // the toolkit used to abort the host.
        QTest::newRow("eglfs chosen, no GPU")
            << display << QStringList{"QT_QPA_PLATFORM=eglfs"} << QString() << QString();
        QTest::newRow("eglfs chosen, no GPU, a window asked for")
            << display << QStringList{"QT_QPA_PLATFORM=eglfs"} << "open" << noScreen;
        QTest::newRow("minimalegl chosen, no GPU")
            << display << QStringList{"QT_QPA_PLATFORM=minimalegl"} << QString() << QString();
        QTest::newRow("a misspelt platform")
            << display << QStringList{"QT_QPA_PLATFORM=xbc"} << QString() << QString();
        QTest::newRow("minimal chosen, a window asked for")
            << display << QStringList{"QT_QPA_PLATFORM=minimal"} << "open" << noScreen;
    }

    // Load, DBSync, LibExit and unload from a host that is not a Qt program, with or without
    // a display; under the sanitizers a leak makes the host exit non-zero.
    void plainHostCycle()
    {
        QFETCH(QStringList, unset);
        QFETCH(QStringList, set);
        QFETCH(QString, mode);
        QFETCH(QString, reported);
        TestDatabase database;
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : unset)
            environment.remove(name);
        for (const QString& assignment : set)
            environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{FINCTB_PLUGIN_PATH, database.conninfo()};
        if (!mode.isEmpty())
            arguments << mode;
        host.start(FINCTB_PLAIN_HOST, arguments);
        // The time limit only guards against a host left hanging in the plug-in.
        QVERIFY2(host.waitForFinished(120000), "the host hangs in the plug-in");
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains("plain_host: ok"), qPrintable(output));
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
