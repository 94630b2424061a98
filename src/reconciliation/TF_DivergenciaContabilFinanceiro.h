#pragma once

#include "balance/BalanceSearch.h"
#include "balance/CauseTables.h"
#include "balance/ComparisonResult.h"
#include "balance/SearchSession.h"
#include "close/CarriedForward.h"
#include "close/CloseRecords.h"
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

class ClosePanel;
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

    // The month's close of the result on screen, when the host database has the plug-in's
    // schema (else its actions stay hidden and the window is as it always was).
    bool closesAvailable() const { return closesAvailable_; }
    // "Fechar conciliação": the result, its causes, what it left out and its search, kept
    // as a close once the user confirms.
    void btnFecharClick(QObject* Sender);
    // "Anotar": the disposition and the note of the focused divergent row.
    void btnAnotarClick(QObject* Sender);
    void assinaClick(close::SignOffRole role);
    // "Reabrir": the result on screen as the close's next version, with a reason.
    void btnReabrirClick(QObject* Sender);
    // The last close's differences that no longer show.
    void mostraRegularizadas();
    // The close of the result on screen and its sign-offs, as last read.
    const std::optional<close::CloseHeader>& currentClose() const { return close_; }
    // What the result carries forward from the company's last close before its period.
    const std::optional<close::CarriedForward>& carried() const { return carried_; }

    QFrame* Panel_Template;
    // Also the counterparts without movement in the period (the Part's "N" by default).
    QCheckBox* chkFavorecidoSemSaldo;
    // Also the ledger balances that no financial title carries.
    QCheckBox* chkSaldosSemTitulo;
    // Which search the grid shows, what it left out, whether it is still the filters'.
    ResultCaption* pnlResultado;
    // The close of the result on screen and what it carries forward from the last one.
    ClosePanel* pnlFechamento;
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
    // The result's rows in the grid with their main causes and the close's marks, only the
    // new differences with "Somente novas".
    void showRows();
    // The result's row the grid's current row shows, -1 when none.
    int focusedResultRow() const;
    // Reads the close of the result on screen, its sign-offs and notes again.
    void readClose();
    // Refuses a close of a result that is not the filters' or whose causes are missing.
    const balance::CauseTables& closableCauses();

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
    QVector<QString> mainCauses_;
    std::optional<balance::CauseTables> causes_; // those of search causesShownFor_
    bool closesAvailable_ = false;
    bool closeColumnsShown_ = false;
    std::optional<close::CloseHeader> close_;
    QList<close::SignOff> signOffs_;
    QHash<balance::RowKey, close::Note> notes_; // the current note of each row of close_
    std::optional<close::CarriedForward> carried_;
};

// The grid's bands and columns, as the consultation shows them.
// With `closes`, the columns of the month's close after the main cause.
void setUpConsultationGrid(grid::BandedGrid& grid, bool closes = false);

} // namespace finctb::reconciliation
