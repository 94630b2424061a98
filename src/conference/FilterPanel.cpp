/*
 * Builds the filter controls and connects their events to two helpers: companies_, which holds the
 * company list and loads branches, and filters_, which applies the date rules and makes the
 * search. Both helpers work directly on the controls, so the widgets hold the filter state. A
 * company choice first moves the list's current row and then loads branches, while show and reset
 * put a whole set of filters into the controls.
 */
#include "conference/FilterPanel.h"

#include "conference/RememberedFilters.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WidgetEvents.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

namespace finctb::conference {

namespace {

// Returns the control with its own type, so that it can be created and named within the
// constructor's initialiser list.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QCheckBox* checkBox(const char* name, const char* caption, bool checked, QWidget* parent)
{
    auto* c = named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    c->setChecked(checked);
    return c;
}

// A memo as high as three whole lines, so that none shows cut in half.
QPlainTextEdit* branchMemo(QWidget* parent)
{
    auto* m = named(new QPlainTextEdit(parent), "mmoFilial");
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    // Three lines plus the document margin and the frame, each counted at top and bottom: with a
    // line spacing of 15, a margin of 4 and a frame of 1, the height is 45 + 8 + 2 = 55.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * 3 +
                      2 * int(m->document()->documentMargin()) + 2 * m->frameWidth());
    return m;
}

ui::SpeedButton* branchLookup(QWidget* parent)
{
    auto* b = new ui::SpeedButton(QStringLiteral("b_filial"), QStringLiteral("..."),
                                  QStringLiteral("Pesquisar filiais (F3)"), parent, QSize(24, 22));
    b->setShowHint(true);
    return b;
}

QLabel* branchNames(QWidget* parent)
{
    auto* l = named(new QLabel(parent), "lblFiliais");
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

// Members are initialised in the order the class declares them. The controls must stay declared
// before companies_ and filters_, which are given references to them here.
FilterPanel::FilterPanel(QWidget* parent, db::Connection& connection,
                         SearchFilters::DateMessages dateMessages)
    : cmbEmpresa(named(new ui::ComboBox(parent), "cmbEmpresa")), mmoFilial(branchMemo(parent)),
      b_filial(branchLookup(parent)), lblFiliais(branchNames(parent)),
      edtDataInicial(named(new ui::DateEdit(parent), "edtDataInicial")),
      edtDataFinal(named(new ui::DateEdit(parent), "edtDataFinal")),
      edtDataBase(named(new ui::DateEdit(parent), "edtDataBase")),
      ckbClientes(checkBox("ckbClientes", "Clientes", true, parent)),
      ckbFornecedores(checkBox("ckbFornecedores", "Fornecedores", true, parent)),
      chkSomenteDif(
          checkBox("chkSomenteDif", "Somente com Status DIF (Com diferença)", false, parent)),
      companies_(connection, *cmbEmpresa, *mmoFilial, *b_filial),
      filters_(companies_, *mmoFilial, *edtDataInicial, *edtDataFinal, *edtDataBase, *ckbClientes,
               *ckbFornecedores, *chkSomenteDif, std::move(dateMessages))
{
    // The member is declared as a plain QComboBox; the cast gives access to closedUp, and holds
    // because the constructor creates a ui::ComboBox.
    auto* combo = static_cast<ui::ComboBox*>(cmbEmpresa);
    // activated is emitted for a user's choice only, so selecting a company from code does not
    // come back through here.
    ui::connectGuarded(combo, &QComboBox::activated, this,
                       [this](int index) { companies_.companyChosen(index); });
    ui::connectGuarded(combo, &ui::ComboBox::closedUp, this,
                       [this] { cmbEmpresaCloseUp(cmbEmpresa); });
    ui::onExit(cmbEmpresa, [this] { cmbEmpresaExit(cmbEmpresa); });
    // Going through click() keeps the key in step with the button: nothing happens while the
    // button is disabled.
    ui::onKeyDown(mmoFilial, [this](int key) {
        if (key == Qt::Key_F3)
            b_filial->click();
    });
    ui::connectGuarded(b_filial, &QToolButton::clicked, this, [this] { b_filialClick(b_filial); });
    // Typed, loaded and cleared text all pass through this signal, so the names need no separate
    // refresh.
    ui::connectGuarded(mmoFilial, &QPlainTextEdit::textChanged, this,
                       [this] { lblFiliais->setText(companies_.branchCaptions()); });
    ui::onExit(edtDataFinal, [this] { edtDataFinalExit(edtDataFinal); });
}

// QObject's own destructor would drop these connections only after companies_ and filters_ are
// destroyed, and a signal arriving in between would run a handler on dead members.
FilterPanel::~FilterPanel()
{
    // The window detaches the controls' exit and key handlers; the signals go here.
    cmbEmpresa->disconnect(this);
    mmoFilial->disconnect(this);
}

void FilterPanel::cmbEmpresaExit(QObject*)
{
    buscaFiliais();
}

void FilterPanel::cmbEmpresaCloseUp(QObject*)
{
    // The list's row must move first, because the branch load compares the selected company with
    // the one last loaded.
    companies_.companyChosen(cmbEmpresa->currentIndex());
    buscaFiliais();
}

void FilterPanel::buscaFiliais()
{
    if (companies_.Q_Empresa.isOpen())
        companies_.buscaFiliais();
}

void FilterPanel::b_filialClick(QObject*)
{
    companies_.b_filialClick();
}

void FilterPanel::edtDataFinalExit(QObject*)
{
    filters_.endDateExited();
}

void FilterPanel::show(const SavedFilters& filters)
{
    companies_.selectCompany(filters.company);
    // Forgetting the last loaded company forces a reload even when the same one is selected again.
    // The load also decides whether the memo is enabled, so it must come before the saved branches
    // are considered.
    companies_.empresa = 0;
    buscaFiliais();
    if (mmoFilial->isEnabled() && !filters.branches.isEmpty())
        mmoFilial->setPlainText(filters.branches.join(u'\n'));
    edtDataInicial->setDate(filters.start);
    edtDataFinal->setDate(filters.end);
    // Set on its own and not through endDateExited, so a saved base date that differs from the end
    // date is kept.
    edtDataBase->setDate(filters.base);
    ckbClientes->setChecked(filters.clients);
    ckbFornecedores->setChecked(filters.suppliers);
    chkSomenteDif->setChecked(filters.onlyDifferences);
}

void FilterPanel::reset(double company)
{
    companies_.selectCompany(company);
    // Read once, so the three dates agree even if midnight passes meanwhile.
    const QDate today = QDate::currentDate();
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    edtDataBase->setDate(today);
    ckbClientes->setChecked(true);
    ckbFornecedores->setChecked(true);
    chkSomenteDif->setChecked(false);
    // The company's default branches, as leaving the company box loads them.
    mmoFilial->clear();
    // Without this, resetting to the company already loaded would leave the memo empty: with
    // company 5 loaded, the next buscaFiliais would see 5 again and skip the load.
    companies_.empresa = 0;
}

balance::BalanceSearch FilterPanel::search(db::Connection& connection) const
{
    return filters_.search(connection);
}

} // namespace finctb::conference
