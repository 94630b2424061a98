#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "platform/core/Decimal.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"
#include "support/LibrarySession.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetReaders.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace finctb;
using reconciliation::TF_DivergenciaContabilFinanceiro;
using test::execOrThrow;

namespace {

const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);
using Window = std::unique_ptr<TF_DivergenciaContabilFinanceiro>;

Window openWindow()
{
    Window w(templates::createForm<TF_DivergenciaContabilFinanceiro>());
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// Leaves the combo as a user would (the branch load), sets the demo period and searches.
void search(TF_DivergenciaContabilFinanceiro& w, bool onlyDif = false)
{
    w.cmbEmpresaExit(w.cmbEmpresa);
    w.edtDataInicial->setDate(kFrom);
    w.edtDataFinal->setDate(kTo);
    w.edtDataBase->setDate(kTo);
    w.chkSomenteDif->setChecked(onlyDif);
    QTest::mouseClick(w.B_Localiza, Qt::LeftButton);
}

// Acts on the modal window of type T once it is on screen, then closes it.
template <class T> bool whenShown(const std::function<void(T*)>& act)
{
    auto* timer = new QTimer;
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        act(w);
        w->close();
    });
    timer->start(10);
    return true;
}

} // namespace

class TestConsultation : public QObject
{
    Q_OBJECT

private slots:
    void searchFillsTheGridWithExactTotals();
    void refusals_data();
    void refusals();
    void cancelledSearchKeepsThePreviousResult();
    void exportWritesNativeTypes();
    void xlsRowLimit_data();
    void xlsRowLimit();
    void printHandsTheFiltersToTheConference();
    void detailShowsTheDocumentBehindTheDifference();
};

void TestConsultation::searchFillsTheGridWithExactTotals()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    QVERIFY(w->isMaximized());
    QCOMPARE(w->edtDataInicial->date(), QDate::currentDate());
    QVERIFY(!w->b_imprime->isVisible());
    QCOMPARE(w->mmoFilial->toPlainText(), QString()); // loaded when the combo is left
    search(*w);
    QCOMPARE(dialogs->shown.size(), 0);
    QCOMPARE(w->mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    const db::Query& q = w->Q_Consulta();
    QVERIFY(q.recordCount() > 5);
    QCOMPARE(w->grdDebitos->rowCount(), q.recordCount());
    QVERIFY(w->b_imprime->isVisible() && w->b_imprime->isEnabled());
    QCOMPARE(w->grdDebitos->footerText("DBTVConsultaCodigo"), QString::number(q.recordCount()));
    // Every footer sum equals the column summed by hand, exactly.
    for (const grid::GridColumn& c : w->grdDebitos->columns()) {
        if (c.band == 0)
            continue;
        core::DecimalSum sum;
        const int column = [&] {
            for (int i = 0; i < q.fieldCount(); ++i)
                if (q.fieldAt(i).name().compare(c.field, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        }();
        QVERIFY(column >= 0);
        for (int r = 0; r < q.recordCount(); ++r)
            QVERIFY(sum.add(q.cell(r, column).asString()));
        QCOMPARE(w->grdDebitos->footerText(c.name),
                 report::formatNumber("#,0.00", sum.total(), report::FormatSettings::brazilian()));
    }
    // The grid shows signed amounts with the display format the result got.
    QCOMPARE(w->Q_Consulta().field("valor_atual_contabil").displayFormat(), QString(",0.00"));

    const int all = q.recordCount();
    search(*w, true);
    const db::Query& dif = w->Q_Consulta();
    QVERIFY(dif.recordCount() > 0 && dif.recordCount() < all);
    QCOMPARE(w->grdDebitos->rowCount(), dif.recordCount());
    for (int r = 0; r < dif.recordCount(); ++r) {
        int status = -1;
        for (int i = 0; i < dif.fieldCount(); ++i)
            if (dif.fieldAt(i).name().compare("STATUS", Qt::CaseInsensitive) == 0)
                status = i;
        QCOMPARE(dif.cell(r, status).asString(), QString("DIF"));
    }

    // A search with neither kind of counterpart has no rows and hides "Imprime".
    w->ckbClientes->setChecked(false);
    w->ckbFornecedores->setChecked(false);
    search(*w);
    QCOMPARE(w->grdDebitos->rowCount(), 0);
    QVERIFY(!w->b_imprime->isVisible() && !w->b_imprime->isEnabled());
    // Export and detail do nothing without rows.
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);
    w->b_detalheClick(w->b_detalhe);
    QCOMPARE(dialogs->shown.size(), 0);
}

void TestConsultation::refusals_data()
{
    using Setup = std::function<void(TF_DivergenciaContabilFinanceiro&)>;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("start") << Setup([](auto& w) { w.edtDataInicial->clear(); }) << "warning"
                           << "Favor informar a Data Inicio." << "edtDataInicial";
    QTest::newRow("end") << Setup([](auto& w) { w.edtDataFinal->setText("99/99/2025"); })
                         << "warning" << "Favor informar a Data Fim." << "edtDataFinal";
    QTest::newRow("base") << Setup([](auto& w) { w.edtDataBase->clear(); }) << "warning"
                          << "Favor informar a Data Base." << "edtDataBase";
    QTest::newRow("no branch") << Setup([](auto& w) { w.mmoFilial->clear(); }) << "error"
                               << QString::fromUtf8("É necessário informar a filial!")
                               << "mmoFilial";
    QTest::newRow("unknown branch") << Setup([](auto& w) { w.mmoFilial->setPlainText("1\n 7"); })
                                    << "error"
                                    << QString::fromUtf8("Filial ( 7) não cadastrada para "
                                                         "empresa informada!")
                                    << "mmoFilial";
}

void TestConsultation::refusals()
{
    QFETCH(std::function<void(TF_DivergenciaContabilFinanceiro&)>, setup);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const int rows = w->grdDebitos->rowCount();
    QVERIFY(rows > 0);
    setup(*w);
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, kind);
    QCOMPARE(dialogs->shown[0].text, text);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
             focus);
    // The previous result stays, with its print button.
    QCOMPARE(w->grdDebitos->rowCount(), rows);
    QVERIFY(w->Q_Consulta().isOpen());
    QVERIFY(w->b_imprime->isVisible());
}

void TestConsultation::cancelledSearchKeepsThePreviousResult()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const int rows = w->grdDebitos->rowCount();
    const QString total = w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO");
    test::PgConnPtr other = s.database.connect();
    execOrThrow(other.get(), "begin; lock table talor_fin.titulo_pagar in access exclusive mode");
    // Cancel as soon as the statement waits (the button shows while it runs).
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (!w->B_Cancelar->isVisible())
            return;
        cancel.stop();
        QVERIFY(w->B_Cancelar->isEnabled() && !w->B_Localiza->isEnabled());
        QTest::mouseClick(w->B_Cancelar, Qt::LeftButton);
    });
    cancel.start(50);
    search(*w, true);
    QCOMPARE(dialogs->shown.size(), 0);
    QCOMPARE(w->grdDebitos->rowCount(), rows);
    QCOMPARE(w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO"), total);
    QVERIFY(w->b_imprime->isVisible() && !w->B_Cancelar->isVisible());
    execOrThrow(other.get(), "rollback");
    search(*w, true);
    QVERIFY(w->grdDebitos->rowCount() < rows);
}

void TestConsultation::exportWritesNativeTypes()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    Window w = openWindow();
    search(*w);
    const QString xlsx = dir.filePath("conciliacao.XlSx");
    dialogs->saveAnswers.enqueue(xlsx);
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);
    QCOMPARE(dialogs->shown.last().text, QString::fromUtf8("Exportação do grid concluída."));
    const auto sheets = test::readXlsx(xlsx);
    QCOMPARE(sheets.size(), size_t(1));
    const test::CellMap& cells = sheets[0].cells;
    QCOMPARE(cells.at({0, 0}).value.toString(), QString::fromUtf8("Código"));
    QCOMPARE(cells.at({1, 0}).kind, test::Cell::Number);
    QCOMPARE(cells.at({1, 2}).kind, test::Cell::Number);
    QCOMPARE(cells.count({w->grdDebitos->rowCount(), 0}), size_t(1));
    QCOMPARE(cells.count({w->grdDebitos->rowCount() + 1, 0}), size_t(0));

    // Refusing to overwrite leaves the old file as it was.
    QFile::remove(xlsx);
    QFile old(xlsx);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    dialogs->saveAnswers.enqueue(xlsx);
    dialogs->answers.enqueue(ui::DialogButton::No);
    dialogs->shown.clear();
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);
    QCOMPARE(dialogs->shown.last().kind, QString("confirmation"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents"));
}

void TestConsultation::xlsRowLimit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("written");
    QTest::newRow("65,529 to xls") << 65529 << ".xls" << true;
    QTest::newRow("65,530 to xls") << 65530 << ".XLS" << false;
    QTest::newRow("65,530 to xlsx") << 65530 << ".xlsx" << true;
}

void TestConsultation::xlsRowLimit()
{
    QFETCH(int, rows);
    QFETCH(QString, extension);
    QFETCH(bool, written);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    Window w = openWindow();
    // A grid of that size, without a database result behind it.
    auto source = std::make_unique<grid::TableSource>(QStringList{"CODIGO", "RAZAO_SOCIAL"});
    source->reserve(rows);
    for (int r = 0; r < rows; ++r)
        source->addRow({qint64(r), QStringLiteral("Cliente")});
    w->grdDebitos->setSource(std::move(source));
    const QString path = dir.filePath("grade" + extension);
    dialogs->saveAnswers.enqueue(path);
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);
    QCOMPARE(QFile::exists(path), written);
    if (!written) {
        QCOMPARE(dialogs->shown.last().kind, QString("warning"));
        QCOMPARE(dialogs->shown.last().text,
                 QString::fromUtf8("A planilha XLS tem limite de 65.530 linhas, então por favor "
                                   "utilize XLSX para gerar esse arquivo!"));
    }
    w->grdDebitos->setSource(nullptr);
}

void TestConsultation::printHandsTheFiltersToTheConference()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w, true);
    w->ckbClientes->setChecked(false);
    bool checked = false;
    whenShown<conference::TF_RConferenciaContabilFinanceiro>([&](auto* report) {
        checked = true;
        QCOMPARE(report->parentWidget(), w.get());
        QCOMPARE(report->cmbEmpresa->currentText(),
                 QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda"));
        QCOMPARE(report->edtDataInicial->date(), kFrom);
        QCOMPARE(report->edtDataFinal->date(), kTo);
        QCOMPARE(report->edtDataBase->date(), kTo);
        QVERIFY(!report->ckbClientes->isChecked());
        QVERIFY(report->ckbFornecedores->isChecked());
        QVERIFY(report->chkSomenteDif->isChecked());
        QVERIFY(!report->cmbEmpresa->isEnabled() && !report->mmoFilial->isEnabled());
        QVERIFY(!report->edtDataInicial->isEnabled() && !report->ckbFornecedores->isEnabled());
        QVERIFY(report->mmConta->isEnabled() && report->chkAdiantamento->isEnabled());
        // Its own defaults for what the consultation fixes.
        QVERIFY(!report->chkAdiantamento->isChecked());
        QVERIFY(report->ckbFreteVenda->isChecked());
    });
    QTest::mouseClick(w->b_imprime, Qt::LeftButton);
    QVERIFY(checked);
    QCOMPARE(w->findChildren<conference::TF_RConferenciaContabilFinanceiro*>().size(), 0);
}

void TestConsultation::detailShowsTheDocumentBehindTheDifference()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    // Supermercado Central: an invoice receipt that was never booked.
    int viewRow = -1;
    for (int r = 0; r < w->grdDebitos->rowCount(); ++r)
        if (w->grdDebitos->cellText(r, "DBTVConsultaCodigo") == "103")
            viewRow = r;
    QVERIFY(viewRow >= 0);
    QTableView* view = w->grdDebitos->view();
    view->setCurrentIndex(view->model()->index(viewRow, 1));
    bool checked = false;
    whenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro>([&](auto* detail) {
        checked = true;
        QCOMPARE(detail->txtCodigo->text(), QString("103"));
        QCOMPARE(detail->txtRazaoSocial->text(), QString("Supermercado Central S.A."));
        QVERIFY(!detail->B_Localiza->isVisible() && !detail->b_imprime->isVisible());
        const grid::BandedGrid* g = detail->grdDebitos;
        QVERIFY(g->rowCount() > 0);
        QCOMPARE(g->footerText("DATA"), QString::number(g->rowCount()));
        QStringList origins;
        bool unmatched = false;
        for (int r = 0; r < g->rowCount(); ++r) {
            origins << g->cellText(r, "ORIGEM_FINANCEIRO");
            if (g->cellText(r, "ORIGEM_FINANCEIRO") == "Recebimento de Fatura" &&
                g->cellText(r, "DebitoCTB").isEmpty() == false &&
                g->cellText(r, "DIF_CREDITO") != "0,00")
                unmatched = true;
        }
        QVERIFY2(unmatched, qPrintable(origins.join(", ")));
        if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty())
            detail->grab().save(shots + "/detail.png");
    });
    // A double click on a row opens it, as "Detalhes" does.
    emit w->grdDebitos->doubleClicked();
    QVERIFY(checked);
    QVERIFY(!reconciliation::F_DetalheDivergenciaContabilFinanceiro);
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty()) {
        w->resize(1500, 800);
        w->grab().save(shots + "/consultation.png");
    }
}

QTEST_MAIN(TestConsultation)
#include "test_consultation.moc"
