#pragma once

#include "balance/BalanceSearch.h"
#include "balance/CauseTables.h"
#include "balance/ComparisonDataset.h"
#include "conference/FilterPanel.h"
#include "conference/RememberedFilters.h"
#include "layouts/ConferenceLayouts.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "templates/TF_Print_Form5.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace finctb::balance {
struct BalanceParameters;
}
namespace finctb::ui {
class DateEdit;
class SpeedButton;
} // namespace finctb::ui
namespace finctb::templates {
class TNumEdit;
}

namespace finctb::conference {

// FIN051: the conference of the financial module's figures with the analytic ledger, per
// client and supplier, printed in a detailed or a balances-only layout. The public fields
// are the preset interface another window fills before showing it.
class TF_RConferenciaContabilFinanceiro : public templates::TF_Print_Form5
{
    Q_OBJECT

public:
    explicit TF_RConferenciaContabilFinanceiro(QWidget* parent = nullptr);
    ~TF_RConferenciaContabilFinanceiro() override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // Both "Visualiza" and "Imprime": validate, fill the key sets, run the comparison and
    // preview or print the chosen layout.
    void B_VisualizaClick(QObject* Sender) override;

    void btnContaClick(QObject* Sender);
    void mmContaExit(QObject* Sender);
    // The accounts typed in their memo (and their echo); a line that is no whole number
    // is an error.
    QList<qint64> contasDigitadas();
    // Writes the typed accounts as key set 1, which the account lookup reads.
    void carregaContas();
    // The title kinds typed in their memo, as key set 3 takes them.
    QList<qint64> kinds() const;
    void btnEntidadeClick(QObject* Sender);
    void edtEntidadeExit(QObject* Sender);
    void btnEspeciesClick(QObject* Sender);
    void mmEspeciesExit(QObject* Sender);
    void ckbClientesPropertiesChange(QObject* Sender);
    void ckbFornecedoresPropertiesChange(QObject* Sender);
    void ppRelatorioBeforePrint();
    void ppReportSaldoBeforePrint();
    // Back to the filters a first opening shows; the remembered ones are forgotten.
    void B_PadraoClick(QObject* Sender);
    // "FIN051_01_2025-03.pdf" ("FIN051_Saldos_…" for the balances layout): the company and
    // the period asked for.
    QString proposedPdfName() const override;
    // The consultation's hand-over: its search's company, dates, counterpart kinds, status
    // filter, branches, advance titles and what it listed besides, in consultation mode.
    void presetConsultation(const balance::BalanceSearch& search);

    // Preset interface, applied when the window is shown.
    QDate vDataInicial;
    QDate vDataFinal;
    QDate vDataBase;
    double vCodigoEmpresa = 0;
    bool vClientes = true;
    bool vFornecedor = true;
    bool vStatusDif = false;
    bool vConsulta = false;
    // The branch codes to search (empty: the company's defaults).
    QStringList vFiliais;
    bool vAdiantamento = false;
    // What the consultation's result listed besides the Part's rows.
    bool vFavorecidoSemSaldo = false;
    bool vSaldosSemTitulo = false;

    QPlainTextEdit* mmConta;
    ui::SpeedButton* btnConta;
    QLabel* lblConta;
    templates::TNumEdit* edtEntidade;
    ui::SpeedButton* btnEntidade;
    QLabel* txtEntidade;
    QPlainTextEdit* mmEspecies;
    ui::SpeedButton* btnEspecies;
    QLabel* LblEspecies;
    QGroupBox* rdgLayout;
    QRadioButton* rdgLayoutDetalhado;
    QRadioButton* rdgLayoutSaldos;
    QGroupBox* grpOpcoes;
    QCheckBox* chkAdiantamento;
    QCheckBox* chkFavorecidoSemSaldo;
    // Also the ledger balances that no financial title carries, after the other rows.
    QCheckBox* chkSaldosSemTitulo;
    QCheckBox* ckbFreteVenda;
    // Prints the causes of each DIF row's differences under it (detailed layout).
    QCheckBox* ckbCausas;
    // Shown while the statement runs; Esc does the same.
    ui::SpeedButton* B_Cancelar;
    // "Pesquisando… 0:07" while the request runs.
    QLabel* lblPesquisando;
    ui::SpeedButton* B_Padrao;

    // The company, branch, period and counterpart filters, among the window's own.
    FilterPanel& filters() { return *filters_; }
    db::Query Q_Relatorio;
    report::Report ppRelatorio;
    report::Report ppReportSaldo;
    // The last request's rows, which both layouts print.
    const balance::ComparisonResult& result() const { return result_; }
    balance::ComparisonDataset BDERelatorio;
    // What the detailed layout prints: the rows with their causes' lines.
    balance::ComparisonDataset BDECausas;

    // The accounts echo; "" when no account is listed.
    const QString& contas() const { return Contas; }
    // True when "Somente Saldos" is chosen.
    bool layoutSaldos() const;

private:
    void buildPanel();
    void bindEvents();
    // Shows a refusal, gives the focus to the field and ends the action silently.
    layouts::ConferenceEchoes echoes(bool balances) const;
    balance::ComparisonResult result_;
    void beforePrint(bool balances);
    void applyOptions(const SavedFilters& filters);
    void rememberRequest(const balance::BalanceSearch& search) const;

    std::unique_ptr<FilterPanel> filters_;
    std::unique_ptr<RememberedFilters> remembered_;
    QString Contas;
    // Echo texts the request prepares for the layouts.
    QString filialEcho_;
    QString especiesEcho_;
    // The entity edit's last exit refused its code: the request must not run.
    bool entidadeRecusada_ = false;
    // The logo of each layout is read once for the window's life.
    bool logoLido_[2] = {false, false};
};

} // namespace finctb::conference
