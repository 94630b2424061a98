#pragma once

#include "conference/CompanyBranchFilter.h"
#include "conference/SearchFilters.h"

#include <QObject>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace finctb::ui {
class DateEdit;
class SpeedButton;
} // namespace finctb::ui

namespace finctb::conference {

struct SavedFilters;

// The filters both main windows share, as controls with their names: company, branches and
// their names, period, base date, the kinds of counterpart and "only DIF", with the handlers
// and rules behind them (the company and branch load, the branch lookup, the date rules and
// the search they make). Each window lays the controls out its own way and adds its own.
class FilterPanel : public QObject
{
    Q_OBJECT

public:
    // The controls are created as children of `parent`, whose window owns the panel and
    // detaches the controls' handlers first when it goes; `dateMessages` word the date
    // refusals as the window does.
    FilterPanel(QWidget* parent, db::Connection& connection,
                SearchFilters::DateMessages dateMessages);
    ~FilterPanel() override;

    void cmbEmpresaExit(QObject* Sender);
    void cmbEmpresaCloseUp(QObject* Sender);
    // Loads the company's default branches once the company list is open.
    void buscaFiliais();
    void b_filialClick(QObject* Sender);
    // The base date follows the end date.
    void edtDataFinalExit(QObject* Sender);

    // The filters of a remembered or handed-over search, the company's branches reloaded
    // first (the saved ones replace them where the memo is open to edits).
    void show(const SavedFilters& filters);
    // Back to a first opening's filters: `company`, today, both kinds, every status; the
    // branches come with the next load.
    void reset(double company);

    // The search the controls ask for (a refusal shows its message and ends the action).
    balance::BalanceSearch search(db::Connection& connection) const;
    CompanyBranchFilter& companies() { return companies_; }
    const CompanyBranchFilter& companies() const { return companies_; }

    QComboBox* const cmbEmpresa;
    QPlainTextEdit* const mmoFilial;
    ui::SpeedButton* const b_filial;
    // The memo's branches by code and name.
    QLabel* const lblFiliais;
    ui::DateEdit* const edtDataInicial;
    ui::DateEdit* const edtDataFinal;
    ui::DateEdit* const edtDataBase;
    QCheckBox* const ckbClientes;
    QCheckBox* const ckbFornecedores;
    QCheckBox* const chkSomenteDif;

private:
    CompanyBranchFilter companies_;
    SearchFilters filters_;
};

} // namespace finctb::conference
