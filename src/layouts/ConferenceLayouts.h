#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/core/Decimal.h"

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

// What the signs of each layout mean, printed under its totals.
inline constexpr char kDetailedLegend[] =
    "Saldos (Anterior, Atual): C crédito, D débito (crédito positivo). Diferenças = Financeiro "
    "− Contábil; as de débitos e de créditos com sinal: negativa quando o Contábil é maior.";
inline constexpr char kBalancesLegend[] =
    "Saldos e diferença: C crédito, D débito (crédito positivo). Diferença = Saldo Financeiro "
    "− Saldo Contábil.";

// An amount as the layouts print it: a balance (or a difference of balances) without its
// minus, with its C/D letter ("1.000,00 D"); a difference of debits or of credits signed
// ("-10,00").
QString printedBalance(const core::Decimal& amount);
QString printedDifference(const core::Decimal& amount);

// "Cli", "For", "Amb": the row's kind (Cliente, Fornecedor, Ambos) where room is short.
QString abbreviatedKind(const QString& kind);

// Fills what either layout prints under its total (which nets clients against suppliers):
// each kind's subtotal ("Clientes", "Fornecedores", "Ambos" when any row is), and the
// notices of the search (what it left out although it differs, why it is empty).
void applyTotals(report::Report& layout, bool balancesLayout,
                 const balance::ComparisonTotals& totals, const QStringList& notices);

// The names of the elements that take the logo, per layout.
QString logoElement(bool balancesLayout);

} // namespace finctb::layouts
