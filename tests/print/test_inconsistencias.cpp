/*
 * Seeds a test database with three inconsistency rows for one company, opens the form that lists
 * them, and checks its report twice: as a generated document, item by item, and as the text of the
 * PDF that the print button writes. The names, dates and descriptions seeded in init() are the
 * ones the test expects, so both must change together. Dialogs are scripted, so an answer has to
 * be queued before the click that asks for it.
 */
#include "dbutil/Routines.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/bridge/QueryDataset.h"
#include "platform/ui/SpeedButton.h"
#include "shell/SharedConnection.h"
#include "support/LibrarySession.h"
#include "support/PdfProbe.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace finctb;
using errors::TF_ProcessarContabilizacaoInconsistencia;

namespace {

// Distinct, zero-padded words: words(3) gives "termo01 termo02 termo03". Because no two are alike,
// a lost or cut word shows in a comparison. A count below 1 gives an empty string.
QString words(int count)
{
    QStringList w;
    for (int i = 1; i <= count; ++i)
        w << QString("termo%1").arg(i, 2, 10, QChar('0'));
    return w.join(' ');
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so a slot added here starts with
// its own seeded database.
class TestInconsistencias : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listedRowsPrintAsTheReport();

private:
    std::unique_ptr<test::TestDatabase> database;
    test::PgConnPtr host;
    std::unique_ptr<test::LoadedLibrary> library;
};

void TestInconsistencias::init()
{
    database = std::make_unique<test::TestDatabase>();
    host = database->connect();
    test::execOrThrow(host.get(), "insert into talor_fis.empresa (codigo_empresa, razao_social) "
                                  "values (1, 'Empresa Teste Ltda')");
    test::execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    // Fifty words of seven characters with 49 spaces make a description of 399 characters, enough
    // to force wrapping on the page.
    test::execOrThrow(
        host.get(),
        QString("insert into talor_fis.inconsistencia_contabilizacao "
                "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                "(1, '2024-03-05', 7, 'NFS', '100', '%1'),"
                "(1, '2024-03-04', 8, 'NFE', '101', 'Conta sem centro de custo'),"
                "(1, '2024-03-05', 9, 'DUP', '102', 'Histórico ausente')")
            .arg(words(50)));
    library = std::make_unique<test::LoadedLibrary>(host.get());
}

void TestInconsistencias::cleanup()
{
    // Reverse order of init(): the library session uses the connection, which in turn belongs to
    // the database.
    library.reset();
    host.reset();
    database.reset();
}

void TestInconsistencias::listedRowsPrintAsTheReport()
{
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> w(
        templates::createForm<TF_ProcessarContabilizacaoInconsistencia>());
    w->show();
    QCOMPARE(w->B_Imprime->text(), QString("&Imprime"));
    QCOMPARE(w->B_Imprime->toolTip(), QString::fromUtf8("Imprimir o relatório"));
    QVERIFY(w->B_Imprime->x() > w->B_Sair->x());
    // The form's period is expected to be one day, today by the database server's clock, although
    // the seeded rows date from March 2024.
    const QString today =
        dbutil::DataHoraServidor(shell::Data_Base()).date().toString("dd/MM/yyyy");

    // The pages as generated: header fields, rows in the grid's order, the whole text.
    bridge::QueryDataset rows(w->Q_Inconsistencia);
    report::GenerateOptions at;
    // A fixed print time makes the page's system date predictable: 06/03/2024 below.
    at.printTime = QDateTime(QDate(2024, 3, 6), QTime(9, 0));
    const report::Document doc = w->Relatorio.generate(rows, at);
    QCOMPARE(doc.pageCount(), 1);
    const report::Page& page = doc.pages[0];
    QCOMPARE(page.text("pplbEmpresa")->text(), QString("EMPRESA TESTE LTDA"));
    QCOMPARE(page.text("pplbPeriodo")->text(), today + " a " + today);
    QStringList especies;
    for (const report::TextItem* t : page.texts("ppDBEspecie"))
        especies << t->text();
    // The row of 4 March comes first. The two of 5 March follow with DUP before NFS, the reverse
    // of both their insertion and their key order, so insertion order would fail here.
    QCOMPARE(especies, QStringList({"NFE", "DUP", "NFS"}));
    const auto descriptions = page.texts("ppDBDescricao");
    QCOMPARE(descriptions.size(), size_t(3));
    // Index 2 is the NFS row, the one seeded with the fifty words.
    const report::TextItem* longOne = descriptions[2];
    QVERIFY(longOne->lines.size() >= 3);
    QCOMPARE(longOne->text().simplified(), words(50)); // wrapped, nothing cut
    // The wrapped row pushes the next band down past its own lines.
    QVERIFY(longOne->box.bottom() > longOne->box.top() + 3 * 3.0);
    QCOMPARE(page.text("ppDBCodigoEmpresa")->text(), QString("1"));
    QCOMPARE(page.text("ppDBData")->text(), QString("04/03/2024"));
    QCOMPARE(page.text("ppSystemData")->text(), QString("06/03/2024"));
    QCOMPARE(page.text("ppSystemPagina")->text(), QString("1"));

    // "Imprime": the print dialog, then the printer.
    QPrinter& printer = w->printer();
    // The click prints through this same printer, so it has to be redirected to a file beforehand.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("inconsistencias.pdf"));
    dialogs->printAnswers.enqueue(true);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown.first().kind, QString("print"));
    // The "-" makes pdftotext write to standard output instead of a file.
    const QString text = test::runTool("pdftotext", {dir.filePath("inconsistencias.pdf"), "-"});
    // "termo50" is the last word of the wrapped description, so finding it shows that the text was
    // printed to its end.
    for (const QString& expected : {QString::fromUtf8("Relação Inconsistências Contabilização"),
                                    QString("EMPRESA TESTE LTDA"), today + " a " + today,
                                    QString("termo50"), QString::fromUtf8("Histórico ausente")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text.left(600)));
}

QTEST_MAIN(TestInconsistencias)
#include "test_inconsistencias.moc"
