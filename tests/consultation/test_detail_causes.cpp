// The detail window of a row whose opening balances differ: the opening difference dated,
// the chart of both closing balances month by month with the month they parted, and on
// request the causes of the days before the period.
#include "DivergenceWorld.h"
#include "shell/SharedConnection.h"

#include "balance/SearchSession.h"
#include "dbutil/Routines.h"
#include "platform/db/Query.h"
#include "reconciliation/BalanceHistoryChart.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "support/LibrarySession.h"
#include "templates/TF_Single_Form5.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace finctb;
using namespace finctb::test;
using reconciliation::TF_DetalheDivergenciaContabilFinanceiro;

namespace {

QStringList linesOf(const QTableWidget& table)
{
    QStringList lines;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.item(r, c)->text();
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace

class TestDetailCauses : public QObject
{
    Q_OBJECT

private slots:
    void openingDifferenceItsStartAndItsCauses();
};

void TestDetailCauses::openingDifferenceItsStartAndItsCauses()
{
    TestDatabase database;
    PgConnPtr host = database.connect();
    HostWorld world(host.get());
    DivergenceWorld fixture(world);
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    LoadedLibrary library(host.get());

    balance::BalanceSearch search;
    search.parameters = marchParameters();
    search.parameters.codigoFavorecido = DivergenceWorld::kParted;
    search.branchIds = {0, 11};
    // The search's row and its detail, run by one session as the consultation runs them.
    balance::SearchSession session(shell::Data_Base(), search);
    db::Query comparison(shell::Data_Base());
    const std::optional<balance::ComparisonResult> result = session.compare(comparison);
    QVERIFY(result && result->size() == 1);
    std::unique_ptr<TF_DetalheDivergenciaContabilFinanceiro> detail(
        templates::createForm<TF_DetalheDivergenciaContabilFinanceiro>());
    std::optional<balance::CounterpartDetail> shown =
        session.detail(result->row(0), detail->Q_Consulta);
    QVERIFY(shown);
    detail->mostra(session, std::move(*shown));
    detail->show();
    QCOMPARE(detail->txtCodigo->text(), QString::number(DivergenceWorld::kParted));

    // The opening difference of 30, dated the day of the manual posting.
    QCOMPARE(linesOf(*detail->tblCausas),
             (QStringList{QString::fromUtf8("Saldo inicial divergente (diverge desde 20/02/2024)"
                                            "|-30,00|0,00|0,00|-30,00"),
                          QString::fromUtf8("Diferença|-30,00|0,00|0,00|-30,00")}));

    // A year of month ends up to the search's, the month they parted marked.
    QChart* chart = detail->chtSaldos->chart();
    QStringList series;
    for (const QAbstractSeries* s : chart->series())
        series << s->name();
    QCOMPARE(series.mid(0, 3),
             (QStringList{"Financeiro", QString::fromUtf8("Contábil"), "Divergem desde fev/24"}));
    auto* months = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(months);
    QCOMPARE(months->categories(), (QStringList{"abr/23", "mai", "jun", "jul", "ago", "set", "out",
                                                "nov", "dez", "jan/24", "fev", "mar"}));

    // The days before the period: the manual posting made the whole opening difference.
    QVERIFY(detail->btnCausasAnteriores->isVisible());
    QVERIFY(!detail->tblCausasAnteriores->isVisible());
    detail->btnCausasAnteriores->click();
    QVERIFY(detail->tblCausasAnteriores->isVisible());
    QCOMPARE(detail->lblCausasAnteriores->text(),
             QStringLiteral("Causas de 20/02/2024 a 29/02/2024"));
    QCOMPARE(linesOf(*detail->tblCausasAnteriores),
             (QStringList{QString::fromUtf8("Lançamento contábil sem movimento financeiro"
                                            "|0,00|0,00|-30,00|-30,00"),
                          QString::fromUtf8("Diferença|0,00|0,00|-30,00|-30,00")}));
    if (const QString shots = qEnvironmentVariable("FINCTB_SHOTS"); !shots.isEmpty())
        detail->grab().save(shots + "/detail-opening-difference.png");
    detail->close();
}

QTEST_MAIN(TestDetailCauses)
#include "test_detail_causes.moc"
