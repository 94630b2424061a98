#pragma once

#include "balance/BalanceSearch.h"
#include "balance/DifferenceCauses.h"
#include "platform/db/Query.h"
#include "reconciliation/CauseSummaryTable.h"
#include "templates/TF_Consult_Form5.h"

class QFrame;
class QLabel;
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
    // Writes the search's key sets, binds the detail of one counterpart (its code in
    // codigoFavorecido), opens it and shows the counterpart's code and name in the header.
    void abre(const balance::BalanceSearch& search, const QString& codigo,
              const QString& razaoSocial);
    // The cause of each document row and, above the grid, the causes of the row's four
    // differences (the opening one dated) beside the chart of both closing balances month by
    // month; `search` as given to abre, `row` the consultation's row.
    void mostraCausas(const balance::BalanceSearch& search, const balance::ComparedRow& row);
    // The causes of the days from the opening difference's start to the day before the
    // period, under the row's causes.
    void btnCausasAnterioresClick(QObject* Sender);

    QFrame* pnlFavorecido;
    QLabel* lblCodigo;
    QLabel* lblRazaoSocial;
    QLabel* txtCodigo;
    QLabel* txtRazaoSocial;
    QFrame* pnlCausas;
    CauseSummaryTable* tblCausas;
    QPushButton* btnCausasAnteriores;
    QLabel* lblCausasAnteriores;
    CauseSummaryTable* tblCausasAnteriores;
    BalanceHistoryChart* chtSaldos;
    grid::BandedGrid* grdDebitos;
    db::Query Q_Consulta;

private:
    void mostraSaldos(const QDate& divergingSince);

    balance::BalanceSearch search_;
    balance::ComparedRow row_;
    QDate divergingSince_; // the opening difference's start, when dated
};

// The detail window open now (null when none).
extern TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro;

// The detail grid's bands, columns and footer.
void setUpDetailGrid(grid::BandedGrid& grid);

} // namespace finctb::reconciliation
