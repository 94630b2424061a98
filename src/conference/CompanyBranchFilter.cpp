/*
 * Keeps a company combo, its query and a branch memo in step. The combo's index is also the row
 * number in Q_Empresa, so the two are filled in one loop and moved together. openCompanies fills
 * them, selectCompany or companyChosen moves the query, and selectedCode reads its current row.
 * buscaFiliais then reloads the memo and the branch names for that code, unless it is the one
 * loaded last. branchCaptions reads the memo text back and pairs each code with those names.
 */
#include "conference/CompanyBranchFilter.h"

#include "balance/BalanceSearch.h"
#include "balance/CompanyBranches.h"
#include "lookup/TF_PesquisaGlobal5.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QWidget>

namespace finctb::conference {

namespace {

// The colours of an editable and of a locked memo (the platform's window and inactive
// border colours).
const QColor kWindowColour(Qt::white);
const QColor kInactiveBorderColour(212, 208, 200);

void paintBase(QWidget& widget, const QColor& colour)
{
    QPalette p = widget.palette();
    p.setColor(QPalette::Base, colour);
    widget.setPalette(p);
}

// Company code 0 widens the list to the branches of every company, as the CASE then compares the
// column with itself. loadBranchNames reads the columns by position, so the code must stay first
// and the name second.
const QString kBranchLookup =
    QStringLiteral("SELECT F.CODIGO_FILIAL \"Código\", E.RAZAO_SOCIAL \"Filial\"\n"
                   "  FROM TALOR_FIS.FILIAL F, TALOR_FIS.EMPRESA E\n"
                   " WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA\n"
                   "   AND F.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN F.CODIGO_EMPRESA\n"
                   "                               ELSE :CODIGO_EMPRESA END\n"
                   "   AND F.ATIVO = 1\n"
                   "   AND F.COLIGADA = 0\n"
                   "UNION\n"
                   "SELECT 0, '<Matriz>'\n"
                   " ORDER BY 1");

} // namespace

CompanyBranchFilter::CompanyBranchFilter(db::Connection& database, QComboBox& cmbEmpresa,
                                         QPlainTextEdit& mmoFilial, QAbstractButton& b_filial)
    : Q_Empresa(database), Q_Filial(database), database_(database), cmbEmpresa_(cmbEmpresa),
      mmoFilial_(mmoFilial), b_filial_(b_filial)
{
    Q_Empresa.setSql(balance::companyListStatement());
    Q_Filial.setSql(balance::branchListStatement());
}

void CompanyBranchFilter::openCompanies()
{
    Q_Empresa.close();
    Q_Empresa.open();
    // The first item added makes the combo select it and signal the change; blocked, so no slot
    // acts on a half-filled list.
    const QSignalBlocker quiet(&cmbEmpresa_);
    cmbEmpresa_.clear();
    for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
        cmbEmpresa_.addItem(Q_Empresa.field(QStringLiteral("EMPRESA")).asString(),
                            Q_Empresa.field(QStringLiteral("Código")).asFloat());
    Q_Empresa.first();
    // No company shows as chosen, yet the query stands on its first row, so selectedCode already
    // returns that company.
    cmbEmpresa_.setCurrentIndex(-1);
}

void CompanyBranchFilter::selectCompany(double code)
{
    // The items were added in row order with the code as their data, so the index found is also
    // the row to move to.
    const int index = cmbEmpresa_.findData(code);
    const QSignalBlocker quiet(&cmbEmpresa_);
    cmbEmpresa_.setCurrentIndex(index);
    if (index >= 0)
        Q_Empresa.moveTo(index);
    else
        Q_Empresa.first();
}

void CompanyBranchFilter::companyChosen(int comboIndex)
{
    if (comboIndex >= 0 && comboIndex < Q_Empresa.recordCount())
        Q_Empresa.moveTo(comboIndex);
}

double CompanyBranchFilter::selectedCode() const
{
    if (!Q_Empresa.isOpen() || Q_Empresa.eof())
        return 0;
    return Q_Empresa.field(QStringLiteral("Código")).asFloat();
}

QString CompanyBranchFilter::selectedCaption() const
{
    if (!Q_Empresa.isOpen() || Q_Empresa.eof())
        return {};
    return Q_Empresa.field(QStringLiteral("EMPRESA")).asString();
}

void CompanyBranchFilter::buscaFiliais()
{
    const double code = selectedCode();
    // A second call for the same company returns here and keeps what the user typed. As empresa
    // starts at 0, a selected code of 0 loads nothing before the first real company.
    if (code == empresa)
        return;
    Q_Filial.close();
    Q_Filial.bindFloat(QStringLiteral("CODIGO_EMPRESA"), code);
    Q_Filial.open();

    const bool affiliate = balance::isAffiliate(database_, code);

    QStringList lines;
    for (Q_Filial.first(); !Q_Filial.eof(); Q_Filial.next()) {
        const qint64 branch = Q_Filial.field(QStringLiteral("CODIGO_FILIAL")).asInteger();
        if (!affiliate || branch > 0)
            lines << QString::number(branch);
    }
    loadBranchNames(code); // before the memo changes: its captions read them
    mmoFilial_.setPlainText(lines.join(u'\n'));

    mmoFilial_.setEnabled(!affiliate);
    paintBase(mmoFilial_, affiliate ? kInactiveBorderColour : kWindowColour);
    b_filial_.setEnabled(!affiliate);
    // Recorded last, so a load that throws before this line is tried again on the next call.
    empresa = code;
}

void CompanyBranchFilter::b_filialClick()
{
    if (mmoFilial_.isEnabled() && mmoFilial_.isVisible())
        mmoFilial_.setFocus();
    // Opens on the branch of the line the cursor is on.
    bool number = false;
    const qint64 line = mmoFilial_.textCursor().block().text().trimmed().toLongLong(&number);
    if (number)
        F_PesquisaGlobal5->openOn(line);
    const QVariant chosen =
        F_PesquisaGlobal5->Open(kBranchLookup, 1, 2, 3, lookup::pgStyle::pgWordSearch, QString(),
                                {{QStringLiteral("CODIGO_EMPRESA"), selectedCode()}});
    if (chosen.isNull())
        return;
    mmoFilial_.appendPlainText(QString::number(chosen.toLongLong()));
}

// Runs the statement of the lookup window, so a branch picked there gets the same name in the
// captions. Of two rows with one code, the later name stays.
void CompanyBranchFilter::loadBranchNames(double company)
{
    db::Query names(database_);
    names.setSql(kBranchLookup.split(u'\n'));
    names.bindFloat(QStringLiteral("CODIGO_EMPRESA"), company);
    names.open();
    branchNames_.clear();
    for (names.first(); !names.eof(); names.next())
        branchNames_.insert(names.fieldAt(0).asInteger(), names.fieldAt(1).asString());
}

QString CompanyBranchFilter::branchCaptions() const
{
    QStringList captions;
    for (const QString& line : memoLines(mmoFilial_)) {
        bool number = false;
        const qint64 code = line.trimmed().toLongLong(&number);
        // Lines without a whole number are skipped: "0", "x" and "7", with no name for 7, give "0
        // - <Matriz>; 7".
        if (!number)
            continue;
        const auto name = branchNames_.constFind(code);
        captions << (name == branchNames_.constEnd()
                         ? QString::number(code)
                         : QStringLiteral("%1 - %2").arg(code).arg(*name));
    }
    return captions.join(QStringLiteral("; "));
}

QStringList memoLines(const QPlainTextEdit& memo)
{
    return balance::typedLines(memo.toPlainText());
}

} // namespace finctb::conference
