#pragma once

#include "platform/report/Page.h"
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace finctb::db {
class Query;
}

// Drives the consultation window as a user does: its search, the detail of a row and the
// printout it hands over, so suites can compare what each of them shows.
namespace finctb::test {

// The demo data's month.
inline const QDate kDemoFrom(2025, 3, 1);
inline const QDate kDemoTo(2025, 3, 31);

using ConsultationWindow = std::unique_ptr<reconciliation::TF_DivergenciaContabilFinanceiro>;

ConsultationWindow openConsultation();

// Leaves the company combo as a user would (the branch load), sets the demo period and
// searches.
void searchDemoMonth(reconciliation::TF_DivergenciaContabilFinanceiro& w, bool onlyDif = false);

// The grid's row with this code, and this kind when one is given; -1 when there is none.
int rowOf(reconciliation::TF_DivergenciaContabilFinanceiro& w, const QString& code,
          const QString& kind = {});

// The text of a result's column (any case) on record `r`.
QString cellOf(const db::Query& q, int r, const char* name);

// The amount columns of the detail, in the order detailSums gives their sums, and the
// figures of the consultation's row they add up to.
inline const char* const kDetailSums[] = {"VALOR_CREDITO_FIN", "VALOR_DEBITO_FIN",
                                          "VALOR_CTB_CREDITO", "VALOR_CTB_DEBITO"};
inline const char* const kRowFigures[] = {"VALOR_CREDITO_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO",
                                          "VALOR_CREDITO_CONTABIL", "VALOR_DEBITO_CONTABIL"};

// The detail window of the grid's row `viewRow`, as the sums of its amount columns; saved as
// the picture named, when one is.
QStringList detailSums(reconciliation::TF_DivergenciaContabilFinanceiro& w, int viewRow,
                       const QString& picture = {});

enum class Layout
{
    Detailed,
    Balances
};

// The pages of the conference report that "Imprime" hands the shown result to, previewed in
// the layout given.
report::Document printout(reconciliation::TF_DivergenciaContabilFinanceiro& w, Layout layout);

} // namespace finctb::test
