#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace finctb::balance {
struct ComparisonTotals;
}
namespace finctb::report {
class Report;
}

namespace finctb::layouts {

// The two printed layouts of the conference over the balance comparison's rows: the
// detailed one (landscape: opening, debits, credits and closing on both sides and their
// differences) and the balances-only one (portrait). Both are data: page set-up, bands and
// elements at their places in millimetres.
void buildRelatorio(report::Report& ppRelatorio);
void buildReportSaldo(report::Report& ppReportSaldo);

// The field a dataset adds to print, under a row of the detailed layout, the causes of its
// differences (addCauseLines).
inline constexpr char kCauseLinesField[] = "CAUSAS";
// Adds to the detailed layout the lines of kCauseLinesField under each row that has them;
// the dataset it prints must then have that field.
void addCauseLines(report::Report& ppRelatorio);

// What the header of either layout echoes of the request, as the user reads it.
struct ConferenceEchoes
{
    QString empresa;  // "01 - Name"
    QString filiais;  // the branch lines as typed, joined with ", "
    QString periodo;  // "dd/mm/yyyy à dd/mm/yyyy"
    QString dataBase; // "dd/mm/yyyy"
    QString contas;   // "<Todas>" when no account is listed
    QString entidade; // "code - name", or "<Todos>"
    QString especies; // "Considerada(s): ..."
    bool clientes = true;
    bool fornecedores = true;
    bool adiantamento = false;
    bool somenteDif = false;
    bool favorecidoSemSaldo = false;
};

// Writes the echoes into the header of the layout built by buildRelatorio (detailed) or
// buildReportSaldo (balances).
void applyEchoes(report::Report& layout, bool balancesLayout, const ConferenceEchoes& echoes);

// Fills what either layout prints under its total (which nets clients against suppliers):
// each kind's subtotal ("Clientes", "Fornecedores", "Ambos" when any row is), and the
// notices of the search (what it left out although it differs, why it is empty).
void applyTotals(report::Report& layout, bool balancesLayout,
                 const balance::ComparisonTotals& totals, const QStringList& notices);

// The names of the elements that take the logo, per layout.
QString logoElement(bool balancesLayout);

} // namespace finctb::layouts
