#pragma once

#include "balance/SearchSession.h"
#include "close/CarriedForward.h"
#include "platform/db/Query.h"
#include "platform/report/Page.h"
#include "reconciliation/CauseSummaryTable.h"
#include "templates/TF_Consult_Form5.h"

class QFrame;
class QLabel;
class QPrinter;
class QPushButton;

namespace finctb::grid {
class BandedGrid;
}

namespace finctb::reconciliation {

class BalanceHistoryChart;

// The postings behind one client or supplier: its financial movements and ledger entries
// side by side, per document and date, with the differences of each.
class TF_DetalheDivergenciaContabilFinanceiro : public templates::TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_DetalheDivergenciaContabilFinanceiro(QWidget* parent = nullptr);
    ~TF_DetalheDivergenciaContabilFinanceiro() override;

    void FormCreate(QObject* Sender) override;
    void Q_ConsultaAfterOpen();
    // Shows the detail `session` ran into Q_Consulta: the counterpart's code and name in the
    // header, the cause of each document row and, above the grid, the causes of the row's four
    // differences (the opening one dated) beside the chart of both closing balances month by
    // month. The session outlives the window.
    void mostra(balance::SearchSession& session, balance::CounterpartDetail detail);
    // Under the header: the closing balances of the last close of `period` beside this
    // search's opening ones, per side, and whether they meet.
    void mostraFechamentoAnterior(const QString& period, const close::RowContinuity& continuity);
    // The causes of the days from the opening difference's start to the day before the
    // period, under the row's causes.
    void btnCausasAnterioresClick(QObject* Sender);
    // The evidence of this counterpart (header, causes, documents, chart) to the printer the
    // print dialog chooses, or to a PDF file.
    void b_imprimeClick(QObject* Sender);
    void btnExportarClick(QObject* Sender);
    // The evidence as the report engine lays it out.
    report::Document evidence() const;
    QPrinter& printer() const { return *printer_; }

    QFrame* pnlFavorecido;
    QLabel* lblCodigo;
    QLabel* lblRazaoSocial;
    QLabel* txtCodigo;
    QLabel* txtRazaoSocial;
    // The row's kind, the search's period and branches.
    QLabel* lblBusca;
    // The last close's closing beside this opening; hidden when there is no close before.
    QLabel* lblFechamentoAnterior;
    QFrame* pnlCausas;
    CauseSummaryTable* tblCausas;
    QPushButton* btnCausasAnteriores;
    QLabel* lblCausasAnteriores;
    CauseSummaryTable* tblCausasAnteriores;
    BalanceHistoryChart* chtSaldos;
    grid::BandedGrid* grdDebitos;
    // Shown while a statement of the window runs; Esc does the same.
    ui::SpeedButton* B_Cancelar;
    QLabel* lblPesquisando;
    ui::SpeedButton* btnExportar;
    db::Query Q_Consulta;

private:
    balance::SearchSession* session_ = nullptr;
    balance::CounterpartDetail detail_;
    std::unique_ptr<QPrinter> printer_;
};

// The detail window open now (null when none).
extern TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro;

// The detail grid's bands, columns and footer.
void setUpDetailGrid(grid::BandedGrid& grid);

} // namespace finctb::reconciliation
