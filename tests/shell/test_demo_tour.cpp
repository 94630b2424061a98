// The demo's picture tour (scripts/demo --screenshot): the host clicks through both windows
// by their widgets' names, so a renamed button or a dialog that no longer opens shows here.
#include "support/TestDatabase.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using finctb::test::TestDatabase;

class TestDemoTour : public QObject
{
    Q_OBJECT

private slots:
    void tourVisitsEveryWindowAndDialog()
    {
        TestDatabase database(TestDatabase::Demo);
        QTemporaryDir pictures;
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
        host.setProcessEnvironment(environment);
        host.start(FINCTB_HOST, {"--tour", pictures.path(), database.conninfo()});
        QVERIFY(host.waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(host.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0,
                 qPrintable(errors));
        QVERIFY2(!errors.contains("tour:"), qPrintable(errors));

        // Every picture it names was saved and reads back as an image.
        static const QRegularExpression saved("^finctb-host: (\\S+\\.png)$",
                                              QRegularExpression::MultilineOption);
        QStringList names;
        for (auto it = saved.globalMatch(output); it.hasNext();) {
            const QString file = it.next().captured(1);
            QVERIFY2(!QImage(file).isNull(), qPrintable(file));
            names << QFileInfo(file).completeBaseName().section(u'-', 1);
        }
        for (const char* stop : {"conciliacao-resultado", "conciliacao-detalhe",
                                 "conciliacao-detalhe-causas-anteriores", "conciliacao-exportada",
                                 "fin051-visualiza", "fin051-visualiza-imprime", "fin051-erro"})
            QVERIFY2(names.contains(QLatin1String(stop)), qPrintable(names.join(", ")));
        // The export stop went through the file dialog to a written workbook.
        QVERIFY(QFileInfo(QDir(pictures.path()).filePath("conciliacao.xlsx")).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoTour)
#include "test_demo_tour.moc"
