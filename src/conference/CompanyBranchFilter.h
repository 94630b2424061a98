#pragma once

#include "platform/db/Query.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QPlainTextEdit;

namespace finctb::conference {

// The company list (Q_Empresa) and the default branches of a company (Q_Filial), with the
// branch load and the branch lookup, as both main windows use them on their company combo,
// branch memo and branch lookup button.
class CompanyBranchFilter
{
public:
    CompanyBranchFilter(db::Connection& database, QComboBox& cmbEmpresa, QPlainTextEdit& mmoFilial,
                        QAbstractButton& b_filial);
    CompanyBranchFilter(const CompanyBranchFilter&) = delete;
    CompanyBranchFilter& operator=(const CompanyBranchFilter&) = delete;

    // Closes and reopens the company list and fills the combo from it.
    void openCompanies();
    // Selects a company in the combo and moves the list to it; a code not in the list
    // leaves the combo empty and the list on its first company.
    void selectCompany(double code);
    // The combo's choice moves the current row of the list.
    void companyChosen(int comboIndex);
    // "Código" of the list's current row (0 when the list is empty or closed).
    double selectedCode() const;
    // "EMPRESA" of the current row: the code with at least two digits, " - ", the name.
    QString selectedCaption() const;

    // Reloads the branch memo when the selected company changed since the last load:
    // "0" and the standard active branches, or, for an affiliate, its branches above 0
    // with the memo and its lookup button locked.
    void buscaFiliais();
    // Lets the user pick an active branch of the company (or the head office) and appends
    // its code to the memo.
    void b_filialClick();
    // The memo's branches as "code - name", joined by "; " ("0 - <Matriz>; 1 - Filial");
    // a code the company has no active branch of shows alone.
    QString branchCaptions() const;

    // The company whose branches the memo last received; 0 before the first load.
    double empresa = 0;
    db::Query Q_Empresa;
    db::Query Q_Filial;

private:
    void loadBranchNames(double company);

    db::Connection& database_;
    QMap<qint64, QString> branchNames_; // the selected company's active branches
    QComboBox& cmbEmpresa_;
    QPlainTextEdit& mmoFilial_;
    QAbstractButton& b_filial_;
};

// The lines of a memo, as typed.
QStringList memoLines(const QPlainTextEdit& memo);

} // namespace finctb::conference
