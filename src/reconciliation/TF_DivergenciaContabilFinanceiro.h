#pragma once

#include "balance/BalanceSearch.h"
#include "balance/ComparisonResult.h"
#include "balance/SearchSession.h"
#include "platform/db/Query.h"
#include "templates/TF_Consult_Form5.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace finctb::conference {
class FilterPanel;
class RememberedFilters;
} // namespace finctb::conference
namespace finctb::grid {
class BandedGrid;
}
namespace finctb::ui {
class DateEdit;
}

namespace finctb::reconciliation {

class ResultCaption;

// The reconciliation consultation: per client and supplier, the financial module's figures
// beside the ledger's in a banded grid with totals; from it the postings behind one row,
// a spreadsheet export and the conference report with the same filters.
class TF_DivergenciaContabilFinanceiro : public templates::TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_DivergenciaContabilFinanceiro(QWidget* parent = nullptr);
    ~TF_DivergenciaContabilFinanceiro() override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void Q_ConsultaAfterOpen();
    void DBTVConsultaDblClick(QObject* Sender);
    void btnExportaExcelClick(QObject* Sender);
    void b_imprimeClick(QObject* Sender);
    void b_detalheClick(QObject* Sender);
    // Back to the filters a first opening shows; the remembered ones are forgotten.
    void B_PadraoClick(QObject* Sender);
    // Fills the "Causa principal" column of the result on screen, when it is still the
    // result of search number `search`.
    void preencheCausaPrincipal(int search);

    QFrame* Panel_Template;
    // Also the counterparts without movement in the period (the Part's "N" by default).
    QCheckBox* chkFavorecidoSemSaldo;
    // Also the ledger balances that no financial title carries.
    QCheckBox* chkSaldosSemTitulo;
    // Which search the grid shows, what it left out, whether it is still the filters'.
    ResultCaption* pnlResultado;
    grid::BandedGrid* grdDebitos;
    QFrame* pnlSumario;
    QToolButton* btnExportaExcel;
    // Shown while the search runs; Esc does the same.
    ui::SpeedButton* B_Cancelar;
    // "Pesquisando… 0:07" while a statement runs.
    QLabel* lblPesquisando;
    ui::SpeedButton* B_Padrao;

    // The company, branch, period and counterpart filters, in Panel_Template.
    conference::FilterPanel& filters() { return *filters_; }
    // The result the grid shows; a new search replaces it only once it has its rows.
    db::Query& Q_Consulta() { return *Q_Consulta_; }
    // The result on screen and its search.
    const balance::ComparisonResult& result() const { return result_; }
    // What the export writes above the table: the result's search and notices.
    QStringList resultLines() const;

private:
    void buildPanel();
    void buildGrid();
    void rememberSearch() const;
    // Marks the result on screen stale when a filter changes after it.
    void watchFilters();
    // "Mostrar" beside a notice: the option on, and the search again.
    void showAlso(QCheckBox* option);

    std::unique_ptr<conference::FilterPanel> filters_;
    std::unique_ptr<conference::RememberedFilters> remembered_;
    std::unique_ptr<db::Query> Q_Consulta_;
    // Runs a step of the session under the window's wait indicator and "Cancelar".
    balance::SearchSession::Runner cancellableRunner();
    // The session of the result on screen, the result, and the search's number.
    std::unique_ptr<balance::SearchSession> session_;
    balance::ComparisonResult result_;
    QString resultCompany_; // the company of the result, as the combo named it
    bool searching_ = false;
    int searchNumber_ = 0;
    int causesShownFor_ = 0; // the search whose main causes the grid shows
};

// The grid's bands and columns, as the consultation shows them.
void setUpConsultationGrid(grid::BandedGrid& grid);

} // namespace finctb::reconciliation
