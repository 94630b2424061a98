#include "ReportOutput.h"
#include "conference/FilterPanel.h"
#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "errors/TF_Erro.h"
#include "platform/core/Decimal.h"
#include "platform/grid/BandedGrid.h"
#include "platform/grid/GridSearch.h"
#include "platform/printing/ReportViewer.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/BalanceHistoryChart.h"
#include "reconciliation/CauseSummaryTable.h"
#include "reconciliation/ResultCaption.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"
#include "support/ConsultationDriver.h"
#include "support/LibrarySession.h"
#include "support/PdfProbe.h"
#include "support/ScreenLayout.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetReaders.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"
#include "templates/HintButton.h"
#include "templates/TF_Preview.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using reconciliation::TF_DivergenciaContabilFinanceiro;
using test::execOrThrow;

namespace {

const QDate kFrom = test::kDemoFrom;
const QDate kTo = test::kDemoTo;
using Window = test::ConsultationWindow;
using test::cellOf;
using test::detailSums;
using test::kRowFigures;
using test::rowOf;
using test::WhenShown;

Window openWindow()
{
    return test::openConsultation();
}

void search(TF_DivergenciaContabilFinanceiro& w, bool onlyDif = false)
{
    test::searchDemoMonth(w, onlyDif);
}

// The printed rows of a preview: per code and name, its status and closing balances as printed.
QMap<QString, QString> printedRows(const report::Document& doc)
{
    QMap<QString, QString> rows;
    for (const report::Page& page : doc.pages) {
        const auto codes = page.texts("ppDBCodigo");
        auto onLine = [&](const char* name, const report::TextItem* code) {
            for (const report::TextItem* t : page.texts(QString::fromLatin1(name)))
                if (qAbs(t->box.top() - code->box.top()) < 0.01)
                    return t->text();
            return QString();
        };
        for (const report::TextItem* code : codes)
            rows[code->text() + u' ' + onLine("ppDBRazaoSocial", code)] =
                QStringList{onLine("ppTxtStatus", code), onLine("ppDBAtualFinanceiro", code),
                            onLine("ppDBAtualFinanceiroSinal", code),
                            onLine("ppDBAtualContabil", code),
                            onLine("ppDBAtualContabilSinal", code)}
                    .join(u'|');
    }
    return rows;
}

// The same for the grid's result, as the detailed layout prints it.
QMap<QString, QString> gridRows(const db::Query& q)
{
    auto printed = [](const QString& value) {
        const double v = value.toDouble();
        const QString letter = v > 0.004 ? "C" : v < -0.004 ? "D" : "";
        return report::formatNumber("#,0.00;#,0.00", *core::Decimal::parse(value),
                                    report::FormatSettings::brazilian()) +
               u'|' + letter;
    };
    QMap<QString, QString> rows;
    auto column = [&](const char* name) {
        for (int c = 0; c < q.fieldCount(); ++c)
            if (q.fieldAt(c).name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    for (int r = 0; r < q.recordCount(); ++r)
        rows[q.cell(r, column("CODIGO")).asString() + u' ' +
             q.cell(r, column("RAZAO_SOCIAL")).asString()] =
            q.cell(r, column("STATUS")).asString() + u'|' +
            printed(q.cell(r, column("VALOR_ATUAL_FINANCEIRO")).asString()) + u'|' +
            printed(q.cell(r, column("VALOR_ATUAL_CONTABIL")).asString());
    return rows;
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
    void captionSaysWhichSearchTheGridShows();
    void baseDateBeforeTheEndIsConfirmedOnce();
    void aprilSaysWhatItLeavesOutAndShowsIt();
    void neitherKindSaysWhyItIsEmpty();
    void exportWritesNativeTypes();
    void xlsRowLimit_data();
    void xlsRowLimit();
    void printHandsTheFiltersToTheConference();
    void detailShowsTheDocumentBehindTheDifference();
    void cancelledDetailOpensNothing();
    void busyConnectionRefusesAnotherWindow();
    void derivedActionsUseTheShownSearch();
    void printoutShowsTheGridsRows();
    void everyRowsDetailExplainsIt();
    void filtersComeBackOnTheNextOpening();
    void searchLineFindsAccentedNames();
    void statusColumnAndTheNameWidth();
    void toolWorkbookReadsLikeTheExport();
    void causesFollowTheRows();
    void summaryLeavesOutCausesThatMoveNothing();
    void detailEvidenceIsPrintedAndExported();
    void layoutProblemsSeesOverlapsAndCuts();
    void screensHoldTogether_data();
    void screensHoldTogether();
    void historyChartReadsAtAGlance_data();
    void historyChartReadsAtAGlance();
    void chartMonthsStandUpWhenCrowded();
};

void TestConsultation::searchFillsTheGridWithExactTotals()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    QVERIFY(w->isMaximized());
    QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
    QVERIFY(!w->b_imprime->isVisible());
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString()); // loaded when the combo is left
    search(*w);
    QCOMPARE(dialogs->shown.size(), 0);
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    const db::Query& q = w->Q_Consulta();
    QVERIFY(q.recordCount() > 5);
    QCOMPARE(w->grdDebitos->rowCount(), q.recordCount());
    QVERIFY(w->b_imprime->isVisible() && w->b_imprime->isEnabled());
    QCOMPARE(w->grdDebitos->footerText("DBTVConsultaCodigo"),
             QString::number(q.recordCount()) + QStringLiteral(" linhas"));
    // Every footer sum equals the column summed by hand, exactly.
    for (const grid::GridColumn& c : w->grdDebitos->columns()) {
        if (c.band == 0 || c.field == QLatin1String("CAUSA_PRINCIPAL"))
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
    w->filters().ckbClientes->setChecked(false);
    w->filters().ckbFornecedores->setChecked(false);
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
    QTest::newRow("start") << Setup([](auto& w) { w.filters().edtDataInicial->clear(); })
                           << "warning"
                           << "Favor informar a Data Inicio."
                           << "edtDataInicial";
    QTest::newRow("end") << Setup([](auto& w) { w.filters().edtDataFinal->clear(); }) << "warning"
                         << "Favor informar a Data Fim."
                         << "edtDataFinal";
    QTest::newRow("end that does not exist")
        << Setup([](auto& w) { w.filters().edtDataFinal->setText("31/02/2025"); }) << "warning"
        << QString::fromUtf8("Data inválida: 31/02/2025.") << "edtDataFinal";
    QTest::newRow("end before start") << Setup([](auto& w) {
        w.filters().edtDataInicial->setDate(QDate(2025, 3, 31));
        w.filters().edtDataFinal->setDate(QDate(2025, 3, 1));
        w.filters().edtDataBase->setDate(QDate(2025, 3, 1));
    }) << "warning" << QString::fromUtf8("A data final é anterior à data inicial.")
                                      << "edtDataFinal";
    QTest::newRow("base") << Setup([](auto& w) { w.filters().edtDataBase->clear(); }) << "warning"
                          << "Favor informar a Data Base."
                          << "edtDataBase";
    QTest::newRow("no branch") << Setup([](auto& w) { w.filters().mmoFilial->clear(); }) << "error"
                               << QString::fromUtf8("É necessário informar a filial!")
                               << "mmoFilial";
    QTest::newRow("unknown branch")
        << Setup([](auto& w) { w.filters().mmoFilial->setPlainText("1\n 7"); }) << "error"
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
    // The previous result stays, with its print button, and its caption says so.
    QCOMPARE(w->grdDebitos->rowCount(), rows);
    QVERIFY(w->Q_Consulta().isOpen());
    QVERIFY(w->b_imprime->isVisible());
    QVERIFY2(w->pnlResultado->texts().join(u'|').contains("Filtros alterados: clique em Localizar"),
             qPrintable(w->pnlResultado->texts().join(u'|')));
}

namespace {

// Backends of the test's database, but the watcher and `except`, that meet `condition`.
int busyBackends(PGconn* watcher, const QList<int>& except, const char* condition)
{
    QStringList pids{QString::number(PQbackendPID(watcher))};
    for (int pid : except)
        pids << QString::number(pid);
    const QString sql =
        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid NOT IN (%1) AND %2")
            .arg(pids.join(u','), QLatin1String(condition));
    const std::unique_ptr<PGresult, void (*)(PGresult*)> r(
        PQexec(watcher, sql.toUtf8().constData()), PQclear);
    return PQresultStatus(r.get()) == PGRES_TUPLES_OK
               ? QByteArray(PQgetvalue(r.get(), 0, 0)).toInt()
               : -1;
}

} // namespace

void TestConsultation::cancelledSearchKeepsThePreviousResult()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const int rows = w->grdDebitos->rowCount();
    const QString total = w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO");
    test::PgConnPtr other = s.database.connect();
    test::PgConnPtr watcher = s.database.connect();
    execOrThrow(other.get(), "begin; lock table talor_fin.titulo_pagar in access exclusive mode");
    const QList<int> holder{PQbackendPID(other.get())};
    const QString host = QString::number(PQbackendPID(s.host.get()));
    const QByteArray onPart = QStringLiteral("wait_event_type = 'Lock' AND usename = '%1' "
                                             "AND pid <> %2 AND backend_type = 'client backend'")
                                  .arg(test::TestDatabase::ordinaryLogin(), host)
                                  .toUtf8();
    const QByteArray onHost = "wait_event_type = 'Lock' AND pid = " + host.toUtf8();
    // Cancel once the search has waited for the lock a second, on whichever connection it
    // runs: meanwhile it says it is searching, for how long, and nothing that would change
    // the search can be touched.
    int partsWaiting = 0;
    int hostWaiting = 0;
    QStringList progress;
    bool locked = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (partsWaiting + hostWaiting < 1) {
            partsWaiting = busyBackends(watcher.get(), holder, onPart.constData());
            hostWaiting = busyBackends(watcher.get(), holder, onHost.constData());
            if (partsWaiting + hostWaiting < 1)
                return;
        }
        if (w->lblPesquisando->isVisible() && !progress.contains(w->lblPesquisando->text()))
            progress << w->lblPesquisando->text();
        if (!progress.contains(QString::fromUtf8("Pesquisando… 0:01")))
            return;
        cancel.stop();
        locked = w->B_Cancelar->isVisible() && w->B_Cancelar->isEnabled() &&
                 !w->B_Localiza->isEnabled() && !w->B_Padrao->isEnabled() &&
                 !w->filters().mmoFilial->isEnabled() && !w->filters().cmbEmpresa->isEnabled() &&
                 !w->filters().edtDataBase->isEnabled() && !w->filters().ckbClientes->isEnabled();
        QTest::mouseClick(w->B_Cancelar, Qt::LeftButton);
    });
    cancel.start(50);
    search(*w, true);
    QVERIFY(locked);
    QVERIFY2(progress.value(0).startsWith(QString::fromUtf8("Pesquisando… 0:0")),
             qPrintable(progress.join(", ")));
    QVERIFY(!w->lblPesquisando->isVisible());
    QVERIFY(w->B_Padrao->isEnabled() && w->filters().mmoFilial->isEnabled());
    // The host's users get the search in parts, on connections of their own login.
    QCOMPARE(hostWaiting, 0);
    QVERIFY(partsWaiting >= 1);
    QCOMPARE(dialogs->shown.size(), 0);
    QCOMPARE(w->grdDebitos->rowCount(), rows);
    QCOMPARE(w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO"), total);
    QVERIFY(w->b_imprime->isVisible() && !w->B_Cancelar->isVisible());
    QCOMPARE(
        w->pnlResultado->texts().value(1),
        QString::fromUtf8("Pesquisa cancelada: o resultado mostrado é o da pesquisa anterior."));
    execOrThrow(other.get(), "rollback");
    search(*w, true);
    QVERIFY(w->grdDebitos->rowCount() < rows);
}

void TestConsultation::cancelledDetailOpensNothing()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    // The main causes first: the detail is then the only statement to come.
    const QString missing = QString::fromUtf8("Movimento financeiro sem lançamento contábil");
    QTRY_COMPARE(w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaCAUSA_PRINCIPAL"), missing);
    QTableView* view = w->grdDebitos->view();
    view->setCurrentIndex(view->model()->index(rowOf(*w, "103"), 1));
    const QString focusedTotal = w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO");

    test::PgConnPtr other = s.database.connect();
    test::PgConnPtr watcher = s.database.connect();
    execOrThrow(other.get(), "begin; lock table talor_fin.titulo_pagar in access exclusive mode");
    const QList<int> holder{PQbackendPID(other.get())};
    // Cancel once a statement of the detail waits for the lock.
    bool cancelled = false;
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        if (busyBackends(watcher.get(), holder, "wait_event_type = 'Lock'") < 1)
            return;
        waiting.stop();
        QVERIFY(w->B_Cancelar->isVisible() && w->B_Cancelar->isEnabled());
        QVERIFY(!w->B_Localiza->isEnabled() && !w->grdDebitos->isEnabled());
        QVERIFY(!reconciliation::F_DetalheDivergenciaContabilFinanceiro);
        QTest::mouseClick(w->B_Cancelar, Qt::LeftButton);
        cancelled = true;
    });
    waiting.start(20);
    QTest::mouseClick(w->b_detalhe, Qt::LeftButton);
    QVERIFY(cancelled);

    // Nothing opened, nothing said; the window answers as before and the server is idle.
    QVERIFY(!reconciliation::F_DetalheDivergenciaContabilFinanceiro);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<reconciliation::TF_DetalheDivergenciaContabilFinanceiro*>(top));
    QCOMPARE(dialogs->shown.size(), 0);
    QVERIFY(!w->B_Cancelar->isVisible());
    QVERIFY(w->B_Localiza->isEnabled() && w->grdDebitos->isEnabled() && w->b_detalhe->isEnabled());
    QCOMPARE(w->grdDebitos->footerText("DBTVConsultaVALOR_ATUAL_FINANCEIRO"), focusedTotal);
    QCOMPARE(busyBackends(watcher.get(), holder, "state <> 'idle'"), 0);

    // Once the lock is gone the same row's detail opens.
    execOrThrow(other.get(), "rollback");
    bool opened = false;
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown(
        [&](auto* detail) { opened = detail->txtCodigo->text() == QLatin1String("103"); });
    QTest::mouseClick(w->b_detalhe, Qt::LeftButton);
    QVERIFY(opened);
}

// The caption above the grid names the search of the rows shown; once a filter changes, or
// a search fails, it says the rows are those of the previous search, until one succeeds.
void TestConsultation::captionSaysWhichSearchTheGridShows()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    QVERIFY(w->pnlResultado->texts().first().startsWith("Nenhuma pesquisa"));
    search(*w);
    const int rows = w->grdDebitos->rowCount();
    const QString label = w->pnlResultado->texts().first();
    for (const QString& part :
         {QStringLiteral("Empresa: 01 - "), QString::fromUtf8("Período: 01/03/2025 a 31/03/2025"),
          QStringLiteral("Data Base: 31/03/2025"), QStringLiteral("Filiais: 0, 1, 2, 3"),
          QStringLiteral("Contrapartes: Clientes e Fornecedores"),
          QString::fromUtf8("Títulos de adiantamento: incluídos"),
          QStringLiteral(", %1 linhas").arg(rows)})
        QVERIFY2(label.contains(part), qPrintable(label + " lacks " + part));
    QCOMPARE(w->pnlResultado->texts().size(), 1); // March leaves nothing out
    const auto stale = [&] { return w->pnlResultado->texts().value(1); };

    w->filters().chkSomenteDif->setChecked(true);
    QCOMPARE(stale(), QString::fromUtf8("Filtros alterados: clique em Localizar. O resultado "
                                        "mostrado é o dos filtros anteriores."));
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(w->pnlResultado->texts().size(), 1);
    QVERIFY(w->pnlResultado->texts().first().contains("Somente com Status DIF"));
    const int divergent = w->grdDebitos->rowCount();
    QVERIFY(divergent < rows);

    // A statement that fails: the error is the error window's, the rows stay the previous.
    test::PgConnPtr owner = s.database.connect();
    execOrThrow(owner.get(), "ALTER TABLE talor_fin.titulo_pagar RENAME TO titulo_pagar_fora");
    {
        test::WhenShown<errors::TF_Erro> error([](errors::TF_Erro* e) { e->close(); });
        error.watch({F_Erro});
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        QVERIFY(error.acted());
    }
    execOrThrow(owner.get(), "ALTER TABLE talor_fin.titulo_pagar_fora RENAME TO titulo_pagar");
    QCOMPARE(w->grdDebitos->rowCount(), divergent);
    QCOMPARE(stale(), QString::fromUtf8(
                          "A pesquisa falhou: o resultado mostrado é o da pesquisa anterior."));
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(w->pnlResultado->texts().size(), 1);
}

// A base date before the period's end leaves the financial movements after it out: the
// search asks first, once for the same dates; "Não" changes nothing.
void TestConsultation::baseDateBeforeTheEndIsConfirmedOnce()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const int rows = w->grdDebitos->rowCount();
    const QString label = w->pnlResultado->texts().first();
    w->filters().edtDataBase->setDate(QDate(2025, 3, 15));
    dialogs->shown.clear();
    dialogs->answers.enqueue(ui::DialogButton::No);
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("confirmation"));
    QVERIFY2(dialogs->shown[0].text.startsWith(QString::fromUtf8(
                 "A Data Base (15/03/2025) é anterior ao fim do período (31/03/2025)")),
             qPrintable(dialogs->shown[0].text));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("edtDataBase"));
    QCOMPARE(w->grdDebitos->rowCount(), rows);
    QCOMPARE(w->pnlResultado->texts().first(), label);

    dialogs->answers.enqueue(ui::DialogButton::Yes);
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 2);
    QVERIFY(w->pnlResultado->texts().first().contains("Data Base: 15/03/2025"));
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(dialogs->shown.size(), 2); // asked once
}

// April of the demo: nothing moves, the differences of March carry on. The empty grid says
// why it is empty and what it leaves out; each "Mostrar" turns its option on and lists them,
// the ledger-only balance with its own cause; the subtotals of each kind add up to the total.
void TestConsultation::aprilSaysWhatItLeavesOutAndShowsIt()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    w->filters().cmbEmpresaExit(w->filters().cmbEmpresa);
    w->filters().edtDataInicial->setDate(QDate(2025, 4, 1));
    w->filters().edtDataFinal->setDate(QDate(2025, 4, 30));
    w->filters().edtDataBase->setDate(QDate(2025, 4, 30));
    QVERIFY(!w->chkFavorecidoSemSaldo->isChecked() && !w->chkSaldosSemTitulo->isChecked());
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(w->grdDebitos->rowCount(), 0);
    QCOMPARE(w->pnlResultado->texts().mid(1),
             (QStringList{QString::fromUtf8("Nenhuma contraparte com movimento no período."),
                          QString::fromUtf8("3 contrapartes com saldos divergentes não listadas "
                                            "(sem movimento no período)"),
                          QString::fromUtf8("1 saldo contábil sem título financeiro: 800,00 D")}));
    const auto links = w->pnlResultado->findChildren<QLabel*>("lblAviso");
    QCOMPARE(links.size(), 3);
    QVERIFY(!links[0]->text().contains("Mostrar"));

    emit links[2]->linkActivated("sem-titulo");
    QVERIFY(w->chkSaldosSemTitulo->isChecked());
    QCOMPARE(w->grdDebitos->rowCount(), 1);
    QCOMPARE(w->grdDebitos->cellText(0, "DBTVConsultaCodigo"), QString("103"));
    QCOMPARE(w->grdDebitos->cellText(0, "DBTVConsultaTIPO"), QString("Cliente"));
    QCOMPARE(w->grdDebitos->cellText(0, "DBTVConsultaVALOR_ATUAL_FINANCEIRO"), QString("0,00"));
    QCOMPARE(w->grdDebitos->cellText(0, "DBTVConsultaVALOR_ATUAL_CONTABIL"), QString("-800,00"));
    QTRY_COMPARE(w->grdDebitos->cellText(0, "DBTVConsultaCAUSA_PRINCIPAL"),
                 QString::fromUtf8("Saldo contábil sem título financeiro"));
    QCOMPARE(w->pnlResultado->texts().mid(1),
             QStringList{QString::fromUtf8("3 contrapartes com saldos divergentes não listadas "
                                           "(sem movimento no período)")});

    const auto again = w->pnlResultado->findChildren<QLabel*>("lblAviso");
    QCOMPARE(again.size(), 1);
    emit again[0]->linkActivated("sem-movimento");
    QVERIFY(w->chkFavorecidoSemSaldo->isChecked());
    QCOMPARE(w->pnlResultado->texts().size(), 1);
    QStringList divergent;
    for (int r = 0; r < w->grdDebitos->rowCount(); ++r)
        if (w->grdDebitos->cellText(r, "DBTVConsultaSTATUS") == QLatin1String("DIF"))
            divergent << w->grdDebitos->cellText(r, "DBTVConsultaCodigo");
    QCOMPARE(divergent, (QStringList{"202", "101", "104", "103"}));
    // Each kind apart, and the net of both the sum of the two.
    const grid::BandedGrid& g = *w->grdDebitos;
    const QList<grid::FooterLine>& kinds = g.subtotalValues();
    QCOMPARE(kinds.size(), 2);
    QCOMPARE(kinds[0].caption, QString("Clientes"));
    QCOMPARE(kinds[1].caption, QString("Fornecedores"));
    const auto exact = [](const QVariant& v) {
        return core::Decimal::fromDouble(v.toDouble())->rounded(2);
    };
    for (int c = 0; c < g.footerValues().size(); ++c) {
        if (g.footerValues()[c].isNull())
            continue;
        QCOMPARE(exact(kinds[0].values[c]) + exact(kinds[1].values[c]), exact(g.footerValues()[c]));
    }
    QVERIFY(exact(kinds[0].values[g.columnIndex("DBTVConsultaCodigo")]) > core::Decimal());
}

// With neither kind of counterpart the search runs, as the Part says, and its empty result
// says why.
void TestConsultation::neitherKindSaysWhyItIsEmpty()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    w->filters().ckbClientes->setChecked(false);
    w->filters().ckbFornecedores->setChecked(false);
    search(*w);
    QCOMPARE(dialogs->shown.size(), 0);
    QCOMPARE(w->grdDebitos->rowCount(), 0);
    QVERIFY(!w->b_imprime->isVisible());
    QVERIFY2(w->pnlResultado->texts().mid(1) ==
                 QStringList{QStringLiteral("Nenhum tipo de contraparte selecionado.")},
             qPrintable(w->pnlResultado->texts().join(u'|')));
    QVERIFY(w->pnlResultado->texts().first().contains("Contrapartes: nenhum"));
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
    // Proposed: the window, the company and the month searched, in the documents folder.
    QCOMPARE(dialogs->shown.first().kind, QString("save"));
    QVERIFY2(dialogs->shown.first().text.endsWith("/Conciliacao_01_2025-03.xlsx"),
             qPrintable(dialogs->shown.first().text));
    QCOMPARE(dialogs->shown.last().text,
             QString::fromUtf8("Exportação do grid concluída.\nArquivo: ") + xlsx);
    const auto sheets = test::readXlsx(xlsx);
    QCOMPARE(sheets.size(), size_t(1));
    const test::CellMap& cells = sheets[0].cells;
    // Above the table, the search it is the result of, then an empty row.
    const QStringList title = w->resultLines();
    QVERIFY(title.first().startsWith("Empresa: 01 - "));
    QVERIFY2(title.contains(QString::fromUtf8("Títulos de adiantamento: incluídos")),
             qPrintable(title.join(u'|')));
    for (int r = 0; r < title.size(); ++r)
        QCOMPARE(cells.at({r, 0}).value.toString(), title[r]);
    const int top = int(title.size()) + 1;
    QCOMPARE(cells.count({top - 1, 0}), size_t(0));
    // The bands over the captions, the rows below them.
    QCOMPARE(cells.at({top, 4}).value.toString(), QString("Financeiro"));
    QCOMPARE(cells.at({top + 1, 0}).value.toString(), QString::fromUtf8("Código"));
    QCOMPARE(cells.at({top + 2, 0}).kind, test::Cell::Number);
    // The row's kind and status after the name, as text; the amounts after them, as numbers;
    // the main cause last.
    QCOMPARE(cells.at({top + 1, 2}).value.toString(), QString("Tipo"));
    QCOMPARE(cells.at({top + 2, 2}).kind, test::Cell::Text);
    QCOMPARE(cells.at({top + 1, 3}).value.toString(), QString("Status"));
    QCOMPARE(cells.at({top + 2, 3}).kind, test::Cell::Text);
    QCOMPARE(cells.at({top + 2, 4}).kind, test::Cell::Number);
    const int cause = int(w->grdDebitos->columns().size()) - 1;
    QCOMPARE(cells.at({top, cause}).value.toString(), QString("Causa"));
    QCOMPARE(cells.at({top + 1, cause}).value.toString(), QString("Causa principal"));
    const int rows = w->grdDebitos->rowCount();
    QCOMPARE(cells.count({top + rows + 1, 0}), size_t(1));
    // Each kind's subtotal, then the totals row: the footer's figures, line by line.
    const QList<grid::FooterLine>& subtotals = w->grdDebitos->subtotalValues();
    QCOMPARE(subtotals.size(), 2); // the demo has no row of both kinds
    for (int line = 0; line <= subtotals.size(); ++line) {
        const int r = top + rows + 2 + line;
        const bool total = line == subtotals.size();
        QCOMPARE(cells.at({r, 1}).value.toString(),
                 total ? balance::netTotalCaption() : subtotals[line].caption);
        QCOMPARE(cells.at({r, 0}).kind, test::Cell::Number);
        for (int c = 0; c < w->grdDebitos->columns().size(); ++c)
            if (w->grdDebitos->columns()[c].band > 0 && c != cause) {
                const QString& name = w->grdDebitos->columns()[c].name;
                QCOMPARE(report::formatNumber("#,0.00", cells.at({r, c}).value.toDouble(),
                                              report::FormatSettings::brazilian()),
                         total ? w->grdDebitos->footerText(name)
                               : w->grdDebitos->subtotalText(line, name));
            }
    }
    QCOMPARE(cells.count({top + rows + 3 + int(subtotals.size()), 0}), size_t(0));
    // Printed landscape, one page wide.
    const auto layout = test::readLayout(xlsx);
    QVERIFY(layout[0].landscape);
    QCOMPARE(layout[0].fitToWidth, 1);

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
    w->filters().ckbClientes->setChecked(false);
    search(*w, true);
    // Edited after the search: the hand-over is of the result on screen.
    w->filters().ckbClientes->setChecked(true);
    w->filters().edtDataInicial->setDate(kFrom.addDays(3));
    bool checked = false;
    WhenShown<conference::TF_RConferenciaContabilFinanceiro> shown([&](auto* report) {
        checked = true;
        QCOMPARE(report->parentWidget(), w.get());
        QCOMPARE(report->filters().cmbEmpresa->currentText(),
                 QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda"));
        QCOMPARE(report->filters().edtDataInicial->date(), kFrom);
        QCOMPARE(report->filters().edtDataFinal->date(), kTo);
        QCOMPARE(report->filters().edtDataBase->date(), kTo);
        QVERIFY(!report->filters().ckbClientes->isChecked());
        QVERIFY(report->filters().ckbFornecedores->isChecked());
        QVERIFY(report->filters().chkSomenteDif->isChecked());
        QVERIFY(!report->filters().cmbEmpresa->isEnabled() &&
                !report->filters().mmoFilial->isEnabled());
        QVERIFY(!report->filters().edtDataInicial->isEnabled() &&
                !report->filters().ckbFornecedores->isEnabled());
        QVERIFY(report->mmConta->isEnabled() && report->chkAdiantamento->isEnabled());
        // The branches and the advance-title choice of the result, so the printout has the
        // grid's rows; the rest keeps the report's own defaults.
        QCOMPARE(report->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
        QVERIFY(report->chkAdiantamento->isChecked());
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
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown([&](auto* detail) {
        checked = true;
        QCOMPARE(detail->txtCodigo->text(), QString("103"));
        QCOMPARE(detail->txtRazaoSocial->text(), QString("Supermercado Central S.A."));
        // No search of its own; "Imprime" prints the evidence.
        QVERIFY(!detail->B_Localiza->isVisible() && detail->b_imprime->isVisible());
        const grid::BandedGrid* g = detail->grdDebitos;
        QVERIFY(g->rowCount() > 0);
        QCOMPARE(g->footerText("DATA"), QString::number(g->rowCount()) + QStringLiteral(" linhas"));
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

void TestConsultation::busyConnectionRefusesAnotherWindow()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const QMap<QString, QString> expected = gridRows(w->Q_Consulta());
    // A second window on the same connection, asked while the first waits on a lock.
    Window second = openWindow();
    second->filters().cmbEmpresaExit(second->filters().cmbEmpresa);
    second->filters().edtDataInicial->setDate(kFrom);
    second->filters().edtDataFinal->setDate(kTo);
    second->filters().edtDataBase->setDate(kTo);
    test::PgConnPtr other = s.database.connect();
    execOrThrow(other.get(), "begin; lock table talor_fin.titulo_pagar in access exclusive mode");
    bool asked = false;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (!w->B_Cancelar->isVisible())
            return;
        meanwhile.stop();
        asked = true;
        QTest::mouseClick(second->B_Localiza, Qt::LeftButton);
        execOrThrow(other.get(), "rollback");
    });
    meanwhile.start(50);
    search(*w);
    QVERIFY(asked);
    // The second window was told to wait; nothing reads as an error or a lost connection.
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(dialogs->shown[0].kind, QString("information"));
    QVERIFY2(dialogs->shown[0].text.contains(QString::fromUtf8("consulta em andamento")),
             qPrintable(dialogs->shown[0].text));
    // The first window's result is its own, complete.
    QCOMPARE(gridRows(w->Q_Consulta()), expected);
    QCOMPARE(second->grdDebitos->rowCount(), 0);
    // Once the connection is free the second window searches as usual.
    search(*second);
    QCOMPARE(gridRows(second->Q_Consulta()), expected);
}

void TestConsultation::derivedActionsUseTheShownSearch()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const QStringList sums = detailSums(*w, rowOf(*w, "103"));
    QCOMPARE(sums.size(), 4);
    QVERIFY(sums[0].toDouble() != 0 || sums[1].toDouble() != 0); // it has financial movements
    // A refused search (after it had looked at the branches) and a date changed since.
    w->filters().mmoFilial->setPlainText("7");
    QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    QCOMPARE(dialogs->shown.last().kind, QString("error"));
    w->filters().edtDataInicial->setDate(QDate(2025, 3, 25));
    // The detail still explains the row on screen.
    QCOMPARE(detailSums(*w, rowOf(*w, "103")), sums);
}

void TestConsultation::printoutShowsTheGridsRows()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    const QMap<QString, QString> grid = gridRows(w->Q_Consulta());
    // Edited after the search: the printout is still of the result on screen.
    w->filters().ckbClientes->setChecked(false);
    const report::Document pages = test::printout(*w, test::Layout::Detailed);
    QVERIFY(pages.pageCount() > 0);
    QCOMPARE(printedRows(pages), grid);
}

void TestConsultation::everyRowsDetailExplainsIt()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    // Client and supplier 150 are two counterparts: a row of each kind, each agreeing with
    // its own ledger origin.
    const db::Query& q = w->Q_Consulta();
    const int client = rowOf(*w, "150", "Cliente");
    const int supplier = rowOf(*w, "150", "Fornecedor");
    QVERIFY(client >= 0 && supplier >= 0);
    // "Tipo" in the first band, after "Razão Social".
    const auto columns = w->grdDebitos->columns();
    const auto tipo = std::find_if(columns.begin(), columns.end(), [](const grid::GridColumn& c) {
        return c.name == QLatin1String("DBTVConsultaTIPO");
    });
    QVERIFY(tipo != columns.end());
    QCOMPARE(tipo->caption, QString("Tipo"));
    QCOMPARE(tipo->band, 0);
    QCOMPARE(tipo->position, 2);
    QCOMPARE(cellOf(q, client, "STATUS"), QString("OK"));
    QCOMPARE(cellOf(q, supplier, "STATUS"), QString("OK"));
    QCOMPARE(w->grdDebitos->cellText(rowOf(*w, "101"), "DBTVConsultaTIPO"), QString("Cliente"));
    // The detail of every row adds up to the row's financial and ledger figures.
    QCOMPARE(w->grdDebitos->rowCount(), q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r) {
        const QStringList sums = detailSums(*w, r);
        QCOMPARE(sums.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(*core::Decimal::parse(sums[i]) ==
                         *core::Decimal::parse(cellOf(q, r, kRowFigures[i])),
                     qPrintable(QStringLiteral("%1 %2 %3: detail %4, row %5")
                                    .arg(cellOf(q, r, "CODIGO"), cellOf(q, r, "TIPO"),
                                         kRowFigures[i], sums[i], cellOf(q, r, kRowFigures[i]))));
    }
}

// The filters of the last completed search come back when the window opens again; a search
// that was refused changes nothing; "Padrão" goes back to the first opening's filters.
void TestConsultation::filtersComeBackOnTheNextOpening()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    {
        Window w = openWindow();
        QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
        QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
        w->filters().cmbEmpresaExit(w->filters().cmbEmpresa);
        w->filters().mmoFilial->setPlainText("0\n2");
        w->filters().ckbClientes->setChecked(false);
        w->chkSaldosSemTitulo->setChecked(true);
        search(*w, true);
        QVERIFY(w->b_imprime->isVisible());
        // Refused: no base date. What is remembered stays the last completed search.
        w->filters().edtDataBase->clear();
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        QCOMPARE(dialogs->shown.last().text, QString("Favor informar a Data Base."));
    }
    {
        // Kept per company: the host's session on another company opens on the defaults.
        execOrThrow(s.host.get(), "select pkg_talor.set_empresa(5)");
        Window w = openWindow();
        QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
        QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
        execOrThrow(s.host.get(), "select pkg_talor.set_empresa(1)");
    }
    {
        Window w = openWindow();
        QCOMPARE(w->filters().cmbEmpresa->currentText(),
                 QString::fromUtf8("01 - Talor Comércio de Alimentos Ltda"));
        QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n2"));
        QCOMPARE(w->filters().edtDataInicial->date(), kFrom);
        QCOMPARE(w->filters().edtDataFinal->date(), kTo);
        QCOMPARE(w->filters().edtDataBase->date(), kTo);
        QVERIFY(!w->filters().ckbClientes->isChecked() &&
                w->filters().ckbFornecedores->isChecked());
        QVERIFY(w->filters().chkSomenteDif->isChecked());
        QVERIFY(w->chkSaldosSemTitulo->isChecked() && !w->chkFavorecidoSemSaldo->isChecked());
        // Searching right away gives the search of before.
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
        QVERIFY(w->grdDebitos->rowCount() > 0);
        for (int r = 0; r < w->grdDebitos->rowCount(); ++r)
            QCOMPARE(w->grdDebitos->cellText(r, "DBTVConsultaTIPO"), QString("Fornecedor"));

        QTest::mouseClick(w->B_Padrao, Qt::LeftButton);
        QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
        QCOMPARE(w->filters().edtDataBase->date(), QDate::currentDate());
        QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
        QVERIFY(!w->chkSaldosSemTitulo->isChecked());
        QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    }
    Window w = openWindow();
    QCOMPARE(w->filters().edtDataInicial->date(), QDate::currentDate());
    QVERIFY(w->filters().ckbClientes->isChecked() && !w->filters().chkSomenteDif->isChecked());
}

// Ctrl+F opens a line over the result; a part of a name typed without its accents finds
// the rows that hold it, Enter moving from one to the next and round again.
void TestConsultation::searchLineFindsAccentedNames()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    grid::BandedGrid& g = *w->grdDebitos;
    QList<int> expected;
    for (int r = 0; r < g.rowCount(); ++r)
        if (g.cellText(r, "DBTVConsultaRAZAO_SOCIAL").contains(QString::fromUtf8("Aliança")))
            expected << r;
    QVERIFY(expected.size() >= 2);

    g.view()->setFocus();
    QTest::keyClick(g.view(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* line = g.searchBar()->line();
    QVERIFY(g.searchBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), line);
    QTest::keyClicks(line, "ALIANCA");
    QList<int> found;
    for (int i = 0; i <= expected.size(); ++i) {
        QTest::keyClick(line, Qt::Key_Return);
        found << g.view()->currentIndex().row();
    }
    QCOMPARE(found.mid(0, expected.size()), expected);
    QCOMPARE(found.last(), expected.first());    // round again
    QCOMPARE(QApplication::focusWidget(), line); // Enter stayed in the line

    // A code finds its row; a text found nowhere leaves the row where it was.
    line->clear();
    QTest::keyClicks(line, g.cellText(expected.last(), "DBTVConsultaCodigo"));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(g.cellText(g.view()->currentIndex().row(), "DBTVConsultaCodigo"),
             g.cellText(expected.last(), "DBTVConsultaCodigo"));
    line->clear();
    QTest::keyClicks(line, "pao quente"); // "Padaria Pão Quente ME"
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(g.cellText(g.view()->currentIndex().row(), "DBTVConsultaRAZAO_SOCIAL")
                .contains(QString::fromUtf8("Pão Quente")));
    line->clear();
    QTest::keyClicks(line, "nenhum cliente assim");
    const int at = g.view()->currentIndex().row();
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(g.view()->currentIndex().row(), at);
    QCOMPARE(dialogs->beeps, 1);

    // Esc closes the line, not the window.
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!g.searchBar()->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::focusWidget(), g.view());
}

// Each row says OK or DIF in a "Status" column and the DIF rows stand out; the name column
// takes the room the figures leave.
void TestConsultation::statusColumnAndTheNameWidth()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    grid::BandedGrid& g = *w->grdDebitos;
    const QAbstractItemModel* model = g.view()->model();
    const int status = g.columnIndex("DBTVConsultaSTATUS");
    QCOMPARE(g.columns()[status].caption, QString("Status"));
    int dif = 0;
    for (int r = 0; r < g.rowCount(); ++r) {
        const QString text = g.cellText(r, "DBTVConsultaSTATUS");
        QVERIFY2(text == "OK" || text == "DIF", qPrintable(text));
        const QVariant background = model->index(r, 1).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid(), text == "DIF");
        dif += text == "DIF";
    }
    QVERIFY(dif > 0 && dif < g.rowCount());

    QHeaderView* header = g.view()->horizontalHeader();
    const int name = g.columnIndex("DBTVConsultaRAZAO_SOCIAL");
    const int narrow = header->sectionSize(name);
    // On a wide screen the name gets the room; the figures keep their widths.
    const int amount = header->sectionSize(name + 3);
    w->resize(2200, 800);
    QTRY_VERIFY2(header->sectionSize(name) > narrow + 400,
                 qPrintable(QString("%1 after %2").arg(header->sectionSize(name)).arg(narrow)));
    // Wider still: all the width gained goes to the name.
    const int wide = header->sectionSize(name);
    const int viewport = g.view()->viewport()->width();
    w->resize(2400, 800);
    QTRY_VERIFY(g.view()->viewport()->width() > viewport + 100);
    QTRY_COMPARE(header->sectionSize(name) - wide, g.view()->viewport()->width() - viewport);
    QCOMPARE(header->sectionSize(name + 3), amount);
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        total += header->sectionSize(c);
    QCOMPARE(total, g.view()->viewport()->width());
}

// The command-line tool's workbook of the same search reads like the grid's export: the
// same captions, rows and totals, cell for cell.
void TestConsultation::toolWorkbookReadsLikeTheExport()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    Window w = openWindow();
    search(*w);
    const QString exported = dir.filePath("grade.xlsx");
    dialogs->saveAnswers.enqueue(exported);
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);

    const QString written = dir.filePath("ferramenta.xlsx");
    {
        tools::XlsxOutput output(QFile::encodeName(written));
        output.writeComparison(w->result(), w->resultLines(), {}, [] {});
        output.publish();
    }
    const auto grid = test::readXlsx(exported);
    const auto tool = test::readXlsx(written);
    QVERIFY(grid[0].cells.size() > 40);
    // The grid's last column, the main cause, is the grid's alone: the tool writes the causes
    // with --causes, one row per cause.
    const int cause = int(w->grdDebitos->columns().size()) - 1;
    test::CellMap figures;
    for (const auto& [at, cell] : grid[0].cells)
        if (at.second != cause)
            figures[at] = cell;
    QCOMPARE(tool[0].cells.size(), figures.size());
    for (const auto& [at, cell] : figures)
        QVERIFY2(tool[0].cells.count(at) && tool[0].cells.at(at) == cell,
                 qPrintable(
                     QString("%1,%2: %3").arg(at.first).arg(at.second).arg(test::describe(cell))));
    const auto gridLayout = test::readLayout(exported);
    const auto toolLayout = test::readLayout(written);
    QList<test::SheetLayout::Merge> gridMerges = gridLayout[0].merges;
    gridMerges.removeIf([&](const auto& m) { return m.firstColumn == cause; });
    QCOMPARE(toolLayout[0].merges, gridMerges);
    // The same filter, one column narrower ("A11:P20" beside "A11:Q20").
    QVERIFY(toolLayout[0].autoFilter.contains(u'P'));
    QCOMPARE(QString(toolLayout[0].autoFilter).replace(u'P', u'Q'), gridLayout[0].autoFilter);
    QCOMPARE(toolLayout[0].frozenRows, gridLayout[0].frozenRows);
}

void TestConsultation::causesFollowTheRows()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    // The rows come at once, their main cause once the grid has shown them: an agreeing row
    // has none.
    const QString missing = QString::fromUtf8("Movimento financeiro sem lançamento contábil");
    QTRY_COMPARE(w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaCAUSA_PRINCIPAL"), missing);
    QCOMPARE(w->grdDebitos->cellText(rowOf(*w, "150", "Cliente"), "DBTVConsultaCAUSA_PRINCIPAL"),
             QString());
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty()) {
        w->resize(1600, 800);
        w->grab().save(shots + "/consultation-causes.png");
    }

    // The detail: the cause of the document behind the difference, and above the grid the
    // causes of the row's four differences, adding up to them.
    QTableView* view = w->grdDebitos->view();
    view->setCurrentIndex(view->model()->index(rowOf(*w, "103"), 1));
    bool checked = false;
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown([&](auto* detail) {
        checked = true;
        const grid::BandedGrid* g = detail->grdDebitos;
        QString documentCause;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->cellText(r, "DOCUMENTO") == "NF DP-5020")
                documentCause = g->cellText(r, "CAUSA");
        QCOMPARE(documentCause, missing);
        const QTableWidget* summary = detail->tblCausas;
        QVERIFY(summary->isVisible());
        QStringList lines;
        for (int r = 0; r < summary->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < summary->columnCount(); ++c)
                cells << summary->item(r, c)->text();
            lines << cells.join(u'|');
        }
        QCOMPARE(lines, (QStringList{missing + "|0,00|0,00|800,00|800,00",
                                     QString::fromUtf8("Diferença|0,00|0,00|800,00|800,00")}));
        // Beside them both closing balances by month, parted in the search's month; the
        // opening balances agree, so there are no earlier causes to ask for.
        QStringList series;
        for (const QAbstractSeries* line : detail->chtSaldos->chart()->series())
            series << line->name();
        QCOMPARE(series.mid(0, 3), (QStringList{"Financeiro", QString::fromUtf8("Contábil"),
                                                "Divergem desde mar/25"}));
        QVERIFY(detail->chtSaldos->isVisible());
        QVERIFY(!detail->btnCausasAnteriores->isVisible());
        if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty())
            detail->grab().save(shots + "/detail-causes.png");
    });
    w->b_detalheClick(w->b_detalhe);
    QVERIFY(checked);

    // A document's cause, and beside it what the other side has, as the tool's OBSERVACAO.
    view->setCurrentIndex(view->model()->index(rowOf(*w, "101"), 1));
    // Its header names the row's kind and the search; its documents come by date, the title
    // open from February that moves nothing last and grey.
    QString amountCause, amountNote, header, ledgerOnlyTitle;
    QStringList dates;
    QList<QColor> colours;
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> second([&](auto* detail) {
        const grid::BandedGrid* g = detail->grdDebitos;
        const QAbstractItemModel* model = g->view()->model();
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->cellText(r, "DOCUMENTO") == "NP-5003") {
                amountCause = g->cellText(r, "CAUSA");
                amountNote = g->cellText(r, "OBSERVACAO");
            }
            if (g->cellText(r, "ORIGEM_FINANCEIRO").isEmpty())
                ledgerOnlyTitle = g->cellText(r, "SEQUENCIAL_TITULO_RECEBER");
            dates << g->cellText(r, "DATA");
            colours << model->index(r, 0).data(Qt::ForegroundRole).value<QColor>();
        }
        header = detail->lblBusca->text();
    });
    w->b_detalheClick(w->b_detalhe);
    QCOMPARE(amountCause, QString::fromUtf8("Valor divergente"));
    QCOMPARE(amountNote, QString::fromUtf8("financeiro 580,00, contábil 570,00"));
    QCOMPARE(ledgerOnlyTitle, QString());
    // The row's kind, then its search as the caption above the grid names it.
    QVERIFY2(header.startsWith("Cliente\nEmpresa: 01 - ") &&
                 header.contains(QString::fromUtf8("Período: 01/03/2025 a 31/03/2025")) &&
                 header.contains("Filiais: 0, 1, 2, 3") &&
                 header.contains(QString::fromUtf8("Títulos de adiantamento: incluídos")),
             qPrintable(header));
    QCOMPARE(dates,
             (QStringList{"05/03/2025", "12/03/2025", "16/03/2025", "20/03/2025", "10/02/2025"}));
    QCOMPARE(colours.last(), QColor(128, 128, 128));
    QVERIFY(colours.first() != QColor(128, 128, 128));
}

// The detail's evidence for the financial team: exported as a PDF and printed, through the
// report engine, with the counterpart, its causes, its documents with their causes and
// notes, and the chart.
void TestConsultation::detailEvidenceIsPrintedAndExported()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    search(*w);
    QTemporaryDir dir;
    const QString exported = dir.filePath("evidencia.pdf");
    const QString printed = dir.filePath("impressa.pdf");
    QTableView* view = w->grdDebitos->view();
    view->setCurrentIndex(view->model()->index(rowOf(*w, "101"), 1));
    int images = 0;
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown([&](auto* detail) {
        QVERIFY(detail->b_imprime->isVisible() && detail->btnExportar->isVisible());
        dialogs->saveAnswers.enqueue(exported);
        QTest::mouseClick(detail->btnExportar, Qt::LeftButton);
        detail->printer().setOutputFormat(QPrinter::PdfFormat);
        detail->printer().setOutputFileName(printed);
        dialogs->printAnswers.enqueue(true);
        QTest::mouseClick(detail->b_imprime, Qt::LeftButton);
        for (const report::Page& page : detail->evidence().pages)
            images += int(page.itemsOf<report::ImageItem>("imgSaldos").size());
    });
    w->b_detalheClick(w->b_detalhe);
    QCOMPARE(images, 1); // the chart, once
    QVERIFY2(dialogs->shown.value(1).text.startsWith(QString::fromUtf8("Evidência salva em PDF.")),
             qPrintable(dialogs->shown.value(1).text));
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty())
        QFile::copy(exported, shots + "/detail-evidence.pdf");
    for (const QString& pdf : {exported, printed}) {
        const QString text = test::runTool("pdftotext", {"-layout", pdf, "-"}).simplified();
        for (const char* expected :
             {"Conciliação Financeiro X Contabil", "101 - Mercado Bom Preço Ltda (Cliente)",
              "data base 31/03/2025", "Causas das diferenças", "Valor divergente", "NP-5003",
              "financeiro 580,00, contábil 570,00", "Diferença", "documentos", "Página 1 de 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + " not in " + pdf + ": " + text));
    }
}

// The grid's column captions that do not fit their columns.
static QStringList cutCaptions(const grid::BandedGrid& g)
{
    QStringList cut;
    const QHeaderView* header = g.view()->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < g.columns().size(); ++c)
        if (metrics.horizontalAdvance(g.columns()[c].caption) + 8 > header->sectionSize(c))
            cut << g.columns()[c].caption;
    return cut;
}

// The screen check itself: it finds a label over another and one cut short, and nothing in
// a tidy row.
void TestConsultation::layoutProblemsSeesOverlapsAndCuts()
{
    QWidget window;
    window.resize(300, 100);
    auto* first = new QLabel(QStringLiteral("Data Base"), &window);
    auto* second = new QLabel(QStringLiteral("0 - <Matriz>"), &window);
    first->setGeometry(10, 10, first->sizeHint().width(), 20);
    second->setGeometry(first->geometry().right() + 8, 10, second->sizeHint().width(), 20);
    window.show();
    QVERIFY(test::layoutProblems(window).isEmpty());
    second->move(first->geometry().center().x(), 10);
    QCOMPARE(test::layoutProblems(window).size(), 1);
    second->move(first->geometry().right() + 8, 10);
    first->resize(first->width() / 2, 20);
    const QStringList cut = test::layoutProblems(window);
    QCOMPARE(cut.size(), 1);
    QVERIFY2(cut[0].contains(QStringLiteral("cut")), qPrintable(cut[0]));
}

void TestConsultation::screensHoldTogether_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 x 768") << QSize(1024, 768);
    QTest::newRow("1600 x 1000") << QSize(1600, 1000);
}

// Both windows on a small and a large screen, after a search: no control over another, no
// caption cut, the code and name in sight beside the figures; at 1600 pixels every column,
// the main cause's too, whole on screen.
void TestConsultation::screensHoldTogether()
{
    QFETCH(QSize, screen);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = openWindow();
    w->resize(screen);
    search(*w);
    QTest::qWait(50);
    QCOMPARE(w->size(), screen); // its controls fit in, down to 1024 pixels
    QStringList problems = test::layoutProblems(*w) + cutCaptions(*w->grdDebitos);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    const grid::BandedGrid* g = w->grdDebitos;
    QVERIFY(g->frozenView() && g->frozenView()->isVisible());
    const QHeaderView* header = g->view()->horizontalHeader();
    if (screen.width() >= 1600) {
        const int last = header->count() - 1;
        QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                     g->view()->viewport()->width(),
                 "the main cause is cut at the right");
    }
    // Every figure and footer sum fits its column.
    const QFontMetrics cells(g->view()->font());
    for (int c = 4; c < 16; ++c) {
        int widest = cells.horizontalAdvance(g->footerText(g->columns()[c].name));
        for (int r = 0; r < g->rowCount(); ++r)
            widest =
                std::max(widest, cells.horizontalAdvance(g->cellText(r, g->columns()[c].name)));
        QVERIFY2(widest + 8 <= header->sectionSize(c), qPrintable(g->columns()[c].name));
    }

    QTableView* view = w->grdDebitos->view();
    view->setCurrentIndex(view->model()->index(rowOf(*w, "101"), 1));
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown([&](auto* detail) {
        detail->resize(screen);
        QTest::qWait(50);
        problems = test::layoutProblems(*detail) + cutCaptions(*detail->grdDebitos);
        // The causes read whole beside the chart, without a scroll bar of their own.
        if (detail->tblCausas->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("the causes summary scrolls sideways");
        if (detail->size() != screen)
            problems << QStringLiteral("the detail takes %1 x %2")
                            .arg(detail->width())
                            .arg(detail->height());
    });
    w->b_detalheClick(w->b_detalhe);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestConsultation::historyChartReadsAtAGlance_data()
{
    QTest::addColumn<QList<double>>("financial");
    QTest::addColumn<QList<double>>("ledger");
    // The ledger's balances equal the financial ones but for the last month, where they part.
    QTest::newRow("both flat at zero") << QList<double>{0, 0, 0} << QList<double>{0, 0, 0};
    QTest::newRow("a few reais") << QList<double>{0, 1, 3} << QList<double>{0, 1, 2};
    QTest::newRow("an opening difference")
        << QList<double>{-1000, -1000, -1000} << QList<double>{0, 0, 0};
    QTest::newRow("thousands") << QList<double>{-500, -900, -1450} << QList<double>{-500, -900, 25};
}

// The balance chart: ticks that never repeat a whole amount, both lines seen where they
// agree, values under the pointer, and the sign rule on the axis.
void TestConsultation::historyChartReadsAtAGlance()
{
    QFETCH(QList<double>, financial);
    QFETCH(QList<double>, ledger);
    QList<balance::MonthBalance> history;
    for (qsizetype i = 0; i < financial.size(); ++i)
        history.append({QDate(2025, 1 + int(i), 1).addMonths(1).addDays(-1),
                        *core::Decimal::parse(QString::number(financial[i], 'f', 2)),
                        *core::Decimal::parse(QString::number(ledger[i], 'f', 2))});
    reconciliation::BalanceHistoryChart chart;
    chart.resize(660, 300);
    chart.showHistory(history, std::nullopt);
    auto* y = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
    QVERIFY(y);
    QVERIFY(y->titleText().contains(QString::fromUtf8("Crédito positivo")));
    QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
    QVERIFY(y->tickInterval() >= 1);
    QStringList ticks;
    for (double at = y->min(); at <= y->max() + 1e-9; at += y->tickInterval())
        ticks << QString::number(at, 'f', 0);
    QVERIFY2(ticks.size() >= 2 && ticks.size() <= 8, qPrintable(ticks.join(' ')));
    QCOMPARE(int(QSet<QString>(ticks.begin(), ticks.end()).size()), int(ticks.size()));
    for (double v : financial + ledger)
        QVERIFY(y->min() <= v && v <= y->max());

    const QList<QAbstractSeries*> lines = chart.chart()->series();
    auto* fin = qobject_cast<QLineSeries*>(lines.value(0));
    auto* ctb = qobject_cast<QLineSeries*>(lines.value(1));
    QVERIFY(fin && ctb);
    QVERIFY(fin->pointsVisible() && ctb->pointsVisible());
    QVERIFY(fin->pen().style() != ctb->pen().style());

    emit ctb->hovered(QPointF(1, ledger[1]), true);
    QCOMPARE(chart.toolTip(), chart.pointText(1));
    QVERIFY2(chart.toolTip().startsWith("fev/25\nFinanceiro "), qPrintable(chart.toolTip()));
    emit ctb->hovered(QPointF(1, ledger[1]), false);
    QCOMPARE(chart.toolTip(), QString());
}

// Month labels side by side while they fit, upright when the chart is narrow or the months
// many, never cut to "a...".
void TestConsultation::chartMonthsStandUpWhenCrowded()
{
    QList<balance::MonthBalance> year;
    for (int m = 1; m <= 12; ++m)
        year.append({QDate(2024, m, 1).addMonths(1).addDays(-1), core::Decimal(), core::Decimal()});
    reconciliation::BalanceHistoryChart chart;
    const auto angle = [&chart] {
        return qobject_cast<QBarCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0))
            ->labelsAngle();
    };
    chart.resize(660, 300);
    chart.show();
    chart.showHistory(year.mid(0, 3), std::nullopt);
    QCOMPARE(angle(), 0);
    chart.resize(400, 300);
    chart.showHistory(year, std::nullopt);
    QTRY_COMPARE(angle(), -90);
    chart.resize(1400, 300);
    QTRY_COMPARE(angle(), 0);
}

// A cause whose parts are all zero (a date changed inside the period) moves no figure: the
// summary leaves it out, the lines left still add up to the differences.
void TestConsultation::summaryLeavesOutCausesThatMoveNothing()
{
    using balance::Cause;
    const auto amount = [](const char* text) { return *core::Decimal::parse(QString(text)); };
    balance::RowCauses causes;
    causes.row.code = 7;
    causes.row.difference = {{}, {}, amount("800"), amount("800")};
    causes.parts = {{Cause::DateDiffers, {}, {}},
                    {Cause::MovementWithoutPosting, {{}, {}, amount("800"), amount("800")}, {}}};
    reconciliation::CauseSummaryTable table;
    table.showCauses(causes);
    QStringList lines;
    for (int r = 0; r < table.rowCount(); ++r)
        lines << table.item(r, 0)->text() + u'|' + table.item(r, 3)->text();
    QCOMPARE(lines,
             (QStringList{QString::fromUtf8("Movimento financeiro sem lançamento contábil|800,00"),
                          QString::fromUtf8("Diferença|800,00")}));
}

QTEST_MAIN(TestConsultation)
#include "test_consultation.moc"
