/*
 * Operates a real consultation window through its widgets and reads back what it shows. A test
 * opens the window, runs the search, then passes a row number from rowOf to detailSums, or asks
 * for the printout. Windows that open on the way are handled by callbacks handed to WhenShown
 * before the click that opens them, and their results come out through captured locals.
 */
#include "support/ConsultationDriver.h"

#include "conference/FilterPanel.h"
#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "platform/core/Decimal.h"
#include "platform/grid/BandedGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "support/PreviewPages.h"
#include "support/ShownWindow.h"
#include "templates/HintButton.h"
#include "templates/TF_Preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace finctb::test {

using reconciliation::TF_DivergenciaContabilFinanceiro;

ConsultationWindow openConsultation()
{
    ConsultationWindow w(templates::createForm<TF_DivergenciaContabilFinanceiro>());
    w->show();
    w->activateWindow();
    // A window that fails to become active only logs a warning; the caller still gets it and the
    // test goes on.
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

void searchDemoMonth(TF_DivergenciaContabilFinanceiro& w, bool onlyDif)
{
    w.filters().cmbEmpresaExit(w.filters().cmbEmpresa);
    w.filters().edtDataInicial->setDate(kDemoFrom);
    w.filters().edtDataFinal->setDate(kDemoTo);
    w.filters().edtDataBase->setDate(kDemoTo);
    w.filters().chkSomenteDif->setChecked(onlyDif);
    QTest::mouseClick(w.B_Localiza, Qt::LeftButton);
}

int rowOf(TF_DivergenciaContabilFinanceiro& w, const QString& code, const QString& kind)
{
    // The first match wins, and an empty kind matches any row with the code.
    for (int r = 0; r < w.grdDebitos->rowCount(); ++r)
        if (w.grdDebitos->cellText(r, "DBTVConsultaCodigo") == code &&
            (kind.isEmpty() || w.grdDebitos->cellText(r, "DBTVConsultaTIPO") == kind))
            return r;
    return -1;
}

QString cellOf(const db::Query& q, int r, const char* name)
{
    for (int c = 0; c < q.fieldCount(); ++c)
        if (q.fieldAt(c).name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return q.cell(r, c).asString();
    // A missing column yields a marker naming it, so a failed comparison tells which column was
    // absent instead of showing an empty text.
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QStringList detailSums(TF_DivergenciaContabilFinanceiro& w, int viewRow, const QString& picture)
{
    // Accepts the -1 of rowOf: no row gives an empty list and no detail window is opened.
    if (viewRow < 0)
        return {};
    QTableView* view = w.grdDebitos->view();
    // The click handler receives no row, so the row has to be made current before it runs.
    view->setCurrentIndex(view->model()->index(viewRow, 1));
    QStringList sums;
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> shown([&](auto* detail) {
        const db::Query& q = detail->Q_Consulta;
        if (!picture.isEmpty())
            detail->grab().save(picture);
        // Sums follow the order of kDetailSums, which pairs them by index with kRowFigures. Unlike
        // cellOf, the field name must match in exact case.
        for (const char* field : kDetailSums) {
            core::DecimalSum sum;
            for (int r = 0; r < q.recordCount(); ++r)
                for (int c = 0; c < q.fieldCount(); ++c)
                    if (q.fieldAt(c).name() == QLatin1String(field))
                        sum.add(q.cell(r, c).asString());
            sums << sum.total().toString();
        }
    });
    w.b_detalheClick(w.b_detalhe);
    return sums;
}

report::Document printout(TF_DivergenciaContabilFinanceiro& w, Layout layout)
{
    report::Document pages;
    WhenShown<conference::TF_RConferenciaContabilFinanceiro> shown([&](auto* report) {
        (layout == Layout::Detailed ? report->rdgLayoutDetalhado : report->rdgLayoutSaldos)
            ->setChecked(true);
        // This watcher is created inside the report's callback and before the click on
        // B_Visualiza, so it is already waiting when the preview appears.
        WhenShown<templates::TF_Preview> preview(
            [&](templates::TF_Preview* p) { pages = previewedPages(*p); });
        QTest::mouseClick(report->B_Visualiza, Qt::LeftButton);
    });
    QTest::mouseClick(w.b_imprime, Qt::LeftButton);
    return pages;
}

} // namespace finctb::test
