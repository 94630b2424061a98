#pragma once

#include "balance/BalanceSearch.h"
#include "balance/DifferenceCauses.h"
#include "platform/db/Query.h"
#include "templates/TF_Consult_Form5.h"

class QFrame;
class QLabel;
class QTableWidget;

namespace finctb::grid {
class BandedGrid;
}

namespace finctb::reconciliation {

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
    // differences; `search` as given to abre, `row` the consultation's row.
    void mostraCausas(const balance::BalanceSearch& search, const balance::ComparedRow& row);

    QFrame* pnlFavorecido;
    QLabel* lblCodigo;
    QLabel* lblRazaoSocial;
    QLabel* txtCodigo;
    QLabel* txtRazaoSocial;
    QFrame* pnlCausas;
    QTableWidget* tblCausas;
    grid::BandedGrid* grdDebitos;
    db::Query Q_Consulta;
};

// The detail window open now (null when none).
extern TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro;

// The detail grid's bands, columns and footer.
void setUpDetailGrid(grid::BandedGrid& grid);

} // namespace finctb::reconciliation
