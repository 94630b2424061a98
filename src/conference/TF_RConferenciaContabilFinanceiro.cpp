/*
 * Runs the window that compares financial balances with ledger balances and prints the outcome in
 * a detailed or a balances layout. Starting values go from the v... members into the controls in
 * FormShow; they come from FormCreate, from the remembered filters or from presetConsultation.
 * B_VisualizaClick turns the controls into a search, stores the rows in result_ and sends one of
 * two reports to the preview or the printer. The reports read result_ when they print, while the
 * before-print handlers fill in the headings from the controls and from the echo texts kept during
 * the request.
 */
#include "conference/TF_RConferenciaContabilFinanceiro.h"

#include "balance/BalanceParameters.h"
#include "balance/BalanceSearch.h"
#include "balance/BalanceStatement.h"
#include "balance/SearchSession.h"
#include "balance/UnlistedRows.h"
#include "conference/SearchFilters.h"
#include "dbutil/ProposedFileName.h"
#include "dbutil/Routines.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/CancellableOpen.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WidgetEvents.h"
#include "shell/SharedConnection.h"
#include "templates/HintButton.h"
#include "templates/TNumEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>

namespace finctb::conference {

namespace {

const QString kTodas = QStringLiteral("<Todas>");
const QString kTodos = QStringLiteral("<Todos>");

// Accounts whose numbers stand in CLAUSULA_IN under key 1 are left out, so that those already
// typed are not offered again. btnContaClick must therefore fill that key set before it opens the
// lookup. The company bind matches accounts of the company itself and of those that FILIAL ties to
// it through CODIGO_EMPRESA_FILIAL.
const QString kAccountLookup = QStringLiteral(
    "SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", DESCRICAO \"Descrição\"\n"
    "  FROM TALOR_FIS.CONTA_CONTABIL\n"
    " WHERE (CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "        OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TALOR_FIS.FILIAL\n"
    "                               WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "   AND ATIVA = 1\n"
    "   AND NOT EXISTS (SELECT 1 FROM TALOR.CLAUSULA_IN C\n"
    "                    WHERE C.CHAVE = 1 AND C.NUMERO = CONTA)\n"
    " ORDER BY CLASSIFICACAO");

// The condition on relationship types 1 and 4 is the same as in kEntityName. Keep the two in step:
// an entity offered here but not found there would be picked and then refused by edtEntidadeExit.
const QString kEntityLookup = QStringLiteral(
    "SELECT E.CODIGO_ENTIDADE \"Código\", E.NOME \"Razão Social\", E.FANTASIA \"Fantasia\",\n"
    "       CASE E.TIPO_ENTIDADE WHEN 'F' THEN TALOR.FORMATA_CPF(E.CPF_CNPJ)\n"
    "            ELSE TALOR.FORMATA_CNPJ(E.CPF_CNPJ) END \"CNPJ/CPF\"\n"
    "  FROM TALOR_VEN.ENTIDADE E\n"
    " WHERE EXISTS (SELECT 1 FROM TALOR_VEN.RELACIONAMENTO_ENTIDADE R\n"
    "                WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND R.ID_TIPO_ENTIDADE IN (1, 4))\n"
    " ORDER BY E.NOME");

// Key 3 of CLAUSULA_IN holds the kinds already typed, written by btnEspeciesClick just before this
// lookup opens; key 1 belongs to the accounts.
const QString kKindLookup = QStringLiteral(
    "SELECT DISTINCT E.SEQUENCIAL_ESPECIE_TITULO \"Espécie\", E.DESCRICAO \"Descrição\"\n"
    "  FROM TALOR_FIN.ESPECIE_TITULO E\n"
    " WHERE SEQUENCIAL_ESPECIE_TITULO NOT IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = "
    "3)\n"
    " ORDER BY E.SEQUENCIAL_ESPECIE_TITULO");

const QStringList kEntityName{
    QStringLiteral("SELECT E.NOME FROM TALOR_VEN.ENTIDADE E"),
    QStringLiteral(" WHERE EXISTS (SELECT 1 FROM TALOR_VEN.RELACIONAMENTO_ENTIDADE R"),
    QStringLiteral("                WHERE E.ID_ENTIDADE = R.ID_ENTIDADE"),
    QStringLiteral("                  AND R.ID_TIPO_ENTIDADE IN (1, 4))"),
    QStringLiteral("   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE"),
};

ui::SpeedButton* lookupButton(const char* name, QWidget* parent)
{
    auto* b = new ui::SpeedButton(QString::fromLatin1(name), QStringLiteral("..."),
                                  QStringLiteral("Pesquisar (F3)"), parent, QSize(24, 22));
    b->setShowHint(true);
    return b;
}

// A memo as high as `lines` whole lines, so that none shows cut in half.
QPlainTextEdit* memo(const char* name, int lines, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    // Text lines plus the document margin and the frame, both counted at top and bottom. With a
    // line spacing of 16, a margin of 4 and a frame of 1, three lines give 48 + 8 + 2 = 58 pixels.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines +
                      2 * int(m->document()->documentMargin()) + 2 * m->frameWidth());
    m->setFixedWidth(150);
    return m;
}

QLabel* echoLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(p);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A date that does not parse is echoed as typed instead of as an empty text.
QString dateText(const ui::DateEdit* edit)
{
    return edit->date().isValid() ? formatShortDate(edit->date()) : edit->text();
}

// The lines printed under each DIF row: one per cause with its parts of the differences,
// each printed as the row above prints that difference.
QVector<QString> causeLines(const balance::ComparisonResult& result,
                            const balance::CauseTables& causes)
{
    // Holds one entry per result row, in row order, because the texts are attached to the rows as
    // an extra field. A row without causes still adds an empty entry; skipping it would shift the
    // later texts onto the wrong rows.
    QVector<QString> lines;
    lines.reserve(result.size());
    auto line = [](const QString& cause, const QString& note, const auto& amounts) {
        // The five texts go into one arg() call, which replaces the markers in a single pass;
        // chained calls would also replace a %1 that happened to stand inside a cause or a note.
        return QStringLiteral("%1%2: anterior %3, débitos %4, créditos %5, atual %6")
            .arg(cause, note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note),
                 layouts::printedBalance(amounts.opening),
                 layouts::printedDifference(amounts.debits),
                 layouts::printedDifference(amounts.credits),
                 layouts::printedBalance(amounts.closing));
    };
    for (const balance::ComparisonRow& row : result.rows()) {
        QStringList texts;
        // A ledger-only row has a single cause, which takes the whole difference, so the cause
        // tables are not consulted for it. Other rows print a line per part: two parts give two
        // lines joined by a line break within the one entry.
        if (row.ledgerOnly)
            texts << line(balance::ledgerOnlyCause(), QString(), row.difference());
        else if (const balance::RowCauses* explained = causes.causesOf(row.key()))
            for (const balance::CausePart& part : explained->parts)
                texts << line(balance::causeText(part.cause), balance::causePartNote(part),
                              part.amounts);
        lines << texts.join(u'\n');
    }
    return lines;
}

} // namespace

// Both report sources are built on result_ here and are not handed a result again. A search
// therefore has to put its rows into this same object, as B_VisualizaClick does by assigning to
// it.
TF_RConferenciaContabilFinanceiro::TF_RConferenciaContabilFinanceiro(QWidget* parent)
    : TF_Print_Form5(parent), Q_Relatorio(shell::Data_Base()), BDERelatorio(result_),
      BDECausas(result_)
{
    setObjectName(QStringLiteral("F_RConferenciaContabilFinanceiro"));
    setWindowTitle(QString::fromUtf8("FIN051 - Conferência Financeiro X Contábil"));
    // The panel comes first because the later steps rely on it: bindEvents connects its controls,
    // and the before-print handlers read them.
    buildPanel();
    Q_Relatorio.setSql(balance::balanceStatement());
    layouts::buildRelatorio(ppRelatorio);
    layouts::addCauseLines(ppRelatorio);
    layouts::buildReportSaldo(ppReportSaldo);
    ppRelatorio.setBeforePrint([this] { ppRelatorioBeforePrint(); });
    ppReportSaldo.setBeforePrint([this] { ppReportSaldoBeforePrint(); });
    bindEvents();
    // Both buttons run the one request; the template's click guard wraps them.
    B_ImprimeOnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
}

TF_RConferenciaContabilFinanceiro::~TF_RConferenciaContabilFinanceiro()
{
    // The handlers come off while the members still exist. The child widgets are deleted later, by
    // the base class, when filters_ is already gone; a toggle or exit signalled at that point
    // would run a lambda that reads it.
    ui::detachHandlers(this);
    for (QObject* source : std::initializer_list<QObject*>{filters_->ckbClientes,
                                                           filters_->ckbFornecedores, edtEntidade})
        source->disconnect(this);
}

void TF_RConferenciaContabilFinanceiro::buildPanel()
{
    B_Cancelar = new ui::SpeedButton(QStringLiteral("B_Cancelar"), QStringLiteral("Cancelar"),
                                     QStringLiteral("Interromper a consulta (Esc)"), ToolBar1);
    B_Cancelar->setShowHint(true);
    B_Cancelar->hide();
    B_Padrao = new ui::SpeedButton(QStringLiteral("B_Padrao"), QStringLiteral("&Padrão"),
                                   QStringLiteral("Voltar aos filtros padrão"), ToolBar1);
    B_Padrao->setShowHint(true);
    if (auto* bar = qobject_cast<QHBoxLayout*>(ToolBar1->layout())) {
        // Inserting at count() - 1 places the button just before the layout's last item. The count
        // grows with each insertion, so Padrão, Cancelar and the progress label end up in that
        // order, with the same last item still behind them.
        bar->insertWidget(bar->count() - 1, B_Padrao, 0, Qt::AlignTop);
        bar->insertWidget(bar->count() - 1, B_Cancelar, 0, Qt::AlignTop);
    }
    lblPesquisando = ui::progressLabel(ToolBar1);
    if (auto* bar = qobject_cast<QHBoxLayout*>(ToolBar1->layout()))
        bar->insertWidget(bar->count() - 1, lblPesquisando, 0, Qt::AlignVCenter);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Filtros"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Writes into column 0 of the current row without moving on. It has to be called before the
    // line() of the same row, since that call advances the counter.
    auto caption = [&](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setContentsMargins(0, 3, 0, 0);
        grid->addWidget(l, row, 0);
        return l;
    };
    // Puts the widgets side by side in column 1 and then steps to the next row. The closing
    // stretch keeps them at the left at their own widths.
    auto line = [&](std::initializer_list<QWidget*> widgets, int stretchAfter = 1) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        for (QWidget* w : widgets)
            box->addWidget(w, 0, Qt::AlignTop);
        box->addStretch(stretchAfter);
        grid->addLayout(box, row++, 1);
    };

    // The three texts fill DateMessages by position: start, end, base. The shared controls are
    // created here with the panel as parent and placed in the grid further down.
    filters_ = std::make_unique<FilterPanel>(
        panel, shell::Data_Base(),
        SearchFilters::DateMessages{
            QString::fromUtf8("ATENÇÃO: É necessário informar a Data de Vencimento Inicial. "
                              "Por favor verifique!"),
            QString::fromUtf8("ATENÇÃO: É necessário informar a Data de Vencimento Final. "
                              "Por favor verifique!"),
            QString::fromUtf8("ATENÇÃO: É necessário informar a Data Base. Por favor verifique!")});
    FilterPanel& f = *filters_;
    f.cmbEmpresa->setMinimumWidth(380);
    caption("Empresa")->setBuddy(f.cmbEmpresa);
    line({f.cmbEmpresa});

    f.mmoFilial->setFixedWidth(150);
    f.lblFiliais->setFixedWidth(320);
    caption("Filial");
    line({f.mmoFilial, f.b_filial, f.lblFiliais});

    auto* ate = new QLabel(QString::fromUtf8("à"), panel);
    caption("Período");
    line({f.edtDataInicial, ate, f.edtDataFinal});

    caption("Data Base");
    line({f.edtDataBase});

    mmConta = memo("mmConta", 3, panel);
    btnConta = lookupButton("btnConta", panel);
    lblConta = echoLabel("lblConta", kTodas, panel);
    caption("Conta Contábil");
    line({mmConta, btnConta, lblConta});

    edtEntidade = new templates::TNumEdit(panel);
    edtEntidade->setObjectName(QStringLiteral("edtEntidade"));
    edtEntidade->setDecimals(0);
    edtEntidade->setShowSeparator(true);
    edtEntidade->setNumberAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtEntidade->setFixedWidth(150);
    // Zero stands for no entity: edtEntidadeExit then skips the database, and the heading prints
    // the text for all entities.
    edtEntidade->setValue(0);
    btnEntidade = lookupButton("btnEntidade", panel);
    txtEntidade = echoLabel("txtEntidade", kTodas, panel);
    txtEntidade->setMinimumWidth(220);
    caption("Entidade");
    line({edtEntidade, btnEntidade, txtEntidade});

    mmEspecies = memo("mmEspecies", 3, panel);
    btnEspecies = lookupButton("btnEspecies", panel);
    LblEspecies = echoLabel("LblEspecies", kTodas, panel);
    caption("Espécie Título");
    line({mmEspecies, btnEspecies, LblEspecies});

    rdgLayout = new QGroupBox(panel);
    rdgLayout->setObjectName(QStringLiteral("rdgLayout"));
    auto* radios = new QHBoxLayout(rdgLayout);
    radios->setContentsMargins(8, 4, 8, 4);
    rdgLayoutDetalhado = new QRadioButton(QStringLiteral("Detalhado"), rdgLayout);
    rdgLayoutDetalhado->setObjectName(QStringLiteral("rdgLayoutDetalhado"));
    rdgLayoutSaldos = new QRadioButton(QStringLiteral("Somente Saldos"), rdgLayout);
    rdgLayoutSaldos->setObjectName(QStringLiteral("rdgLayoutSaldos"));
    radios->addWidget(rdgLayoutDetalhado);
    radios->addWidget(rdgLayoutSaldos);
    // Set before bindEvents connects the toggles, and before ckbCausas exists. Both agree
    // afterwards, because the detailed layout is the one in which the causes option is enabled.
    rdgLayoutDetalhado->setChecked(true);
    caption("Layout Conferência");
    line({rdgLayout});

    caption("Contas");
    line({f.ckbClientes, f.ckbFornecedores});

    grpOpcoes = new QGroupBox(QString::fromUtf8("Opções"), panel);
    grpOpcoes->setObjectName(QStringLiteral("grpOpcoes"));
    QFont bold = grpOpcoes->font();
    bold.setBold(true);
    grpOpcoes->setFont(bold);
    auto* options = new QVBoxLayout(grpOpcoes);
    options->setContentsMargins(10, 6, 10, 6);
    chkAdiantamento =
        checkBox("chkAdiantamento", "Incluir Títulos de Origem Adiantamento", grpOpcoes);
    chkFavorecidoSemSaldo = checkBox("chkFavorecidoSemSaldo",
                                     "Incluir Entidade sem Movimentação no Período", grpOpcoes);
    chkSaldosSemTitulo =
        checkBox("chkSaldosSemTitulo", "Incluir saldos contábeis sem título financeiro", grpOpcoes);
    ckbFreteVenda = checkBox("ckbFreteVenda", "Incluir Conta Corrente Frete Venda", grpOpcoes);
    ckbFreteVenda->setToolTip(QString::fromUtf8(
        "Utilizado para Listar os Casos de Conta Corrente Entidade para Frete Venda"));
    ckbFreteVenda->setChecked(true);
    ckbCausas = checkBox("ckbCausas", "Incluir causas das diferenças", grpOpcoes);
    ckbCausas->setToolTip(QString::fromUtf8(
        "Imprime sob cada linha DIF do layout detalhado as causas das diferenças e seus valores"));
    for (QCheckBox* c : {chkAdiantamento, f.chkSomenteDif, chkFavorecidoSemSaldo,
                         chkSaldosSemTitulo, ckbFreteVenda, ckbCausas}) {
        // The bold font of the group box passes down to its children, so bold is switched off on
        // each box and just the group's title keeps it. chkSomenteDif is created by the filter
        // panel and becomes a child of this group when the layout takes it.
        QFont plain = c->font();
        plain.setBold(false);
        c->setFont(plain);
        options->addWidget(c);
    }
    grid->addWidget(grpOpcoes, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The row counter now points past the last filled row; stretching that empty row makes it take
    // the spare height, so the filters stay together at the top.
    grid->setRowStretch(row, 1);
    clientLayout()->addWidget(panel);

    // Tab order as the panel lists it; the toolbar comes after.
    QWidget* order[] = {f.cmbEmpresa,       f.mmoFilial,     f.edtDataInicial,
                        f.edtDataFinal,     f.edtDataBase,   mmConta,
                        edtEntidade,        mmEspecies,      rdgLayoutDetalhado,
                        rdgLayoutSaldos,    f.ckbClientes,   f.ckbFornecedores,
                        chkAdiantamento,    f.chkSomenteDif, chkFavorecidoSemSaldo,
                        chkSaldosSemTitulo, ckbFreteVenda,   ckbCausas};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    setFixedSize(680, 580); // room for the branch names beside the memo
}

void TF_RConferenciaContabilFinanceiro::bindEvents()
{
    ui::connectGuarded(btnConta, &QToolButton::clicked, this, [this] { btnContaClick(btnConta); });
    // The balances layout prints no causes: the option says so by being off-limits there.
    ui::connectGuarded(rdgLayoutSaldos, &QRadioButton::toggled, this,
                       [this](bool balances) { ckbCausas->setEnabled(!balances); });
    ui::connectGuarded(B_Padrao, &QToolButton::clicked, this, [this] { B_PadraoClick(B_Padrao); });
    ui::onExit(mmConta, [this] { mmContaExit(mmConta); });
    ui::connectGuarded(btnEntidade, &QToolButton::clicked, this,
                       [this] { btnEntidadeClick(btnEntidade); });
    ui::connectGuarded(edtEntidade, &templates::TNumEdit::OnExit, this,
                       [this] { edtEntidadeExit(edtEntidade); });
    // F3 goes through click() rather than calling the handler, so the key follows the same guarded
    // connection as the mouse and does nothing while the button is disabled.
    ui::onKeyDown(edtEntidade, [this](int key) {
        if (key == Qt::Key_F3)
            btnEntidade->click();
    });
    ui::connectGuarded(btnEspecies, &QToolButton::clicked, this,
                       [this] { btnEspeciesClick(btnEspecies); });
    ui::onExit(mmEspecies, [this] { mmEspeciesExit(mmEspecies); });
    ui::onKeyDown(mmEspecies, [this](int key) {
        if (key == Qt::Key_F3)
            btnEspecies->click();
    });
    // These toggles also fire when code changes a box, as FormShow and the two handlers themselves
    // do, not just on a user's click.
    ui::connectGuarded(filters_->ckbClientes, &QCheckBox::toggled, this,
                       [this] { ckbClientesPropertiesChange(filters_->ckbClientes); });
    ui::connectGuarded(filters_->ckbFornecedores, &QCheckBox::toggled, this,
                       [this] { ckbFornecedoresPropertiesChange(filters_->ckbFornecedores); });
}

// Sets the starting values for a window opened on its own: today for the three dates, the current
// company, both kinds of counterpart. presetConsultation has to be called after this and before
// FormShow, or its values would be overwritten here or come too late for the controls.
void TF_RConferenciaContabilFinanceiro::FormCreate(QObject* Sender)
{
    TF_Print_Form5::FormCreate(Sender);
    vDataInicial = vDataFinal = vDataBase = QDate::currentDate();
    vCodigoEmpresa = dbutil::EmpresaAtual(shell::Data_Base()).toDouble();
    vClientes = true;
    vFornecedor = true;
    vStatusDif = false;
    vConsulta = false;
    vFiliais.clear();
    vAdiantamento = false;
    vFavorecidoSemSaldo = false;
    vSaldosSemTitulo = false;
}

void TF_RConferenciaContabilFinanceiro::FormShow(QObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    // The last request comes back, unless another window hands its own filters over.
    remembered_ = std::make_unique<RememberedFilters>(objectName(), shell::Data_Base());
    // Filters handed over by a consultation win: nothing is loaded then, and the values from
    // presetConsultation go into the controls unchanged.
    const std::optional<SavedFilters> saved = vConsulta ? std::nullopt : remembered_->load();
    if (saved) {
        vCodigoEmpresa = saved->company;
        vDataInicial = saved->start;
        vDataFinal = saved->end;
        vDataBase = saved->base;
        vClientes = saved->clients;
        vFornecedor = saved->suppliers;
        vStatusDif = saved->onlyDifferences;
    }
    // The list of companies is opened before the selection, which needs an entry to select.
    filters_->companies().openCompanies();
    filters_->companies().selectCompany(vCodigoEmpresa);
    filters_->edtDataInicial->setDate(vDataInicial);
    filters_->edtDataFinal->setDate(vDataFinal);
    filters_->edtDataBase->setDate(vDataBase);
    filters_->ckbClientes->setChecked(vClientes);
    filters_->ckbFornecedores->setChecked(vFornecedor);
    filters_->chkSomenteDif->setChecked(vStatusDif);
    // Selecting a company in code does not leave the combo box, so its exit step is run by hand.
    // The branch lines of the saved or handed-over filters are written after it, so that they are
    // the ones that remain in the memo.
    filters_->cmbEmpresaExit(filters_->cmbEmpresa);
    if (saved)
        applyOptions(*saved);
    // The consultation hands over the branches and the advance-title choice of its result,
    // so the printout shows the rows of the grid.
    if (vConsulta) {
        chkAdiantamento->setChecked(vAdiantamento);
        chkFavorecidoSemSaldo->setChecked(vFavorecidoSemSaldo);
        chkSaldosSemTitulo->setChecked(vSaldosSemTitulo);
        if (!vFiliais.isEmpty())
            filters_->mmoFilial->setPlainText(vFiliais.join(u'\n'));
    }
    // In a consultation the filters that decided its rows are locked. Accounts, entity, title
    // kinds, layout and the options group stay open, so the printout can still be narrowed or laid
    // out differently.
    for (QWidget* w :
         {static_cast<QWidget*>(filters_->cmbEmpresa), static_cast<QWidget*>(filters_->mmoFilial),
          static_cast<QWidget*>(filters_->edtDataInicial),
          static_cast<QWidget*>(filters_->edtDataFinal),
          static_cast<QWidget*>(filters_->edtDataBase),
          static_cast<QWidget*>(filters_->ckbClientes),
          static_cast<QWidget*>(filters_->ckbFornecedores),
          static_cast<QWidget*>(filters_->b_filial)})
        w->setEnabled(!vConsulta);
    B_Padrao->setEnabled(!vConsulta);
}

// Covers the part of the saved filters that FormShow does not pass through the v... members.
// B_PadraoClick calls it with a default SavedFilters, which means no title kinds, the freight
// account ticked and the detailed layout.
void TF_RConferenciaContabilFinanceiro::applyOptions(const SavedFilters& f)
{
    // An empty list leaves the memo alone. That keeps the result of buscaFiliais when the defaults
    // are restored, since a default SavedFilters has no branches.
    if (filters_->mmoFilial->isEnabled() && !f.branches.isEmpty())
        filters_->mmoFilial->setPlainText(f.branches.join(u'\n'));
    mmEspecies->setPlainText(f.titleKinds.join(u'\n'));
    // Writing the text in code raises no exit from the memo, so the label beside it is refreshed
    // by hand.
    mmEspeciesExit(mmEspecies);
    chkAdiantamento->setChecked(f.advanceTitles);
    chkFavorecidoSemSaldo->setChecked(f.withoutMovement);
    chkSaldosSemTitulo->setChecked(f.ledgerOnlyBalances);
    ckbFreteVenda->setChecked(f.freightAccount);
    (f.balancesLayout ? rdgLayoutSaldos : rdgLayoutDetalhado)->setChecked(true);
}

// Company, dates and layout are read from the controls at the moment of the call, not from the
// last search.
QString TF_RConferenciaContabilFinanceiro::proposedPdfName() const
{
    // The two layouts of one request are two files.
    return dbutil::proposedFileName(
        layoutSaldos() ? QStringLiteral("FIN051_Saldos") : QStringLiteral("FIN051"),
        filters_->companies().selectedCode(), filters_->edtDataInicial->date(),
        filters_->edtDataFinal->date(), QStringLiteral("pdf"));
}

void TF_RConferenciaContabilFinanceiro::B_PadraoClick(QObject*)
{
    if (vConsulta)
        return; // the filters handed over stay as they came
    // remembered_ is created in FormShow and is null until the window has been shown.
    if (remembered_)
        remembered_->forget();
    // The shared filters go back first and buscaFiliais runs on the company just selected.
    // Accounts and entity are not part of SavedFilters, so applyOptions cannot reset them and they
    // are cleared one by one.
    filters_->reset(dbutil::EmpresaAtual(shell::Data_Base()).toDouble());
    filters_->buscaFiliais();
    mmConta->clear();
    mmContaExit(mmConta);
    edtEntidade->setValue(0);
    txtEntidade->setText(kTodas);
    applyOptions(SavedFilters{});
}

void TF_RConferenciaContabilFinanceiro::rememberRequest(const balance::BalanceSearch& search) const
{
    // A consultation's filters belong to the other window; storing them would replace the user's
    // own last request.
    if (vConsulta || !remembered_)
        return;
    const balance::BalanceParameters& p = search.parameters;
    // filtersOf supplies the filters both windows share, and the lines below add this window's
    // own. Title kinds are kept as trimmed text, so " 12 " is stored as "12" and blank lines are
    // dropped.
    SavedFilters f = filtersOf(search);
    for (const QString& line : memoLines(*mmEspecies))
        if (!line.trimmed().isEmpty())
            f.titleKinds << line.trimmed();
    f.advanceTitles = p.adiantamento;
    f.freightAccount = p.contaCorrenteEntidade;
    f.balancesLayout = layoutSaldos();
    remembered_->save(f);
}

QList<qint64> TF_RConferenciaContabilFinanceiro::contasDigitadas()
{
    Contas.clear();
    QList<qint64> accounts;
    for (const QString& line : memoLines(*mmConta)) {
        if (line.isEmpty())
            continue;
        bool ok = false;
        // The limit is a 32-bit integer: 2147483647 is accepted and 2147483648 is refused. An
        // empty line was skipped above, but a line holding just spaces reaches this point and is
        // refused as no number.
        const qint32 account = line.trimmed().toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(line));
        accounts << account;
        Contas += (Contas.isEmpty() ? QString() : QStringLiteral(", ")) + line;
    }
    return accounts;
}

void TF_RConferenciaContabilFinanceiro::carregaContas()
{
    // Puts the typed accounts under key 1, the set that kAccountLookup excludes. A line that is
    // not a number raises its error before the set is written.
    balance::fillKeySet(shell::Data_Base(), 1, contasDigitadas());
}

void TF_RConferenciaContabilFinanceiro::btnContaClick(QObject*)
{
    mmConta->setFocus();
    // Must come before the lookup opens, whose statement reads the key set.
    carregaContas();
    const QVariant chosen = F_PesquisaGlobal5->Open(
        kAccountLookup, 1, 3, 3, lookup::pgStyle::pgWordSearch, QString(),
        {{QStringLiteral("CODIGO_EMPRESA"), filters_->companies().selectedCode()}});
    // A null answer means nothing was chosen, and the memo keeps its lines.
    if (chosen.isNull())
        return;
    mmConta->appendPlainText(QString::number(chosen.toLongLong()));
    mmContaExit(mmConta);
}

void TF_RConferenciaContabilFinanceiro::mmContaExit(QObject*)
{
    // The label speaks for an empty memo: it shows the "all" text then and goes blank as soon as
    // something is typed.
    lblConta->setText(mmConta->toPlainText().trimmed().isEmpty() ? kTodas : QString());
}

void TF_RConferenciaContabilFinanceiro::btnEntidadeClick(QObject*)
{
    edtEntidade->setFocus();
    // Hands the code already in the field to the lookup before it opens; zero is no entity and is
    // not passed on.
    if (edtEntidade->value() != 0)
        F_PesquisaGlobal5->openOn(edtEntidade->value());
    const QVariant chosen =
        F_PesquisaGlobal5->Open(kEntityLookup, 1, 2, 3, lookup::pgStyle::pgWordSearch);
    if (chosen.isNull())
        return;
    edtEntidade->setValue(chosen.toDouble());
    // Setting the value in code raises no exit, so the check is run by hand; it also fetches the
    // name shown beside the code.
    edtEntidadeExit(edtEntidade);
}

void TF_RConferenciaContabilFinanceiro::edtEntidadeExit(QObject*)
{
    // Cleared on entry so that the flag tells the outcome of the latest check alone; a corrected
    // code lifts the earlier refusal.
    entidadeRecusada_ = false;
    const double code = edtEntidade->value();
    if (code == 0) {
        txtEntidade->setText(kTodos);
        return;
    }
    db::Query query(shell::Data_Base());
    query.setSql(kEntityName);
    query.bindFloat(QStringLiteral("CODIGO_ENTIDADE"), code);
    query.open();
    if (query.isEmpty()) {
        // Set before the message and the Abort, because B_VisualizaClick looks at it later: a
        // click on the button can make the field lose the focus first, and the request must then
        // stop without a second message.
        entidadeRecusada_ = true;
        txtEntidade->setText(kTodos);
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Warning, QString::fromUtf8("Favorecido inválido ou não cadastrado."),
            {ui::DialogButton::Ok});
        edtEntidade->setFocus();
        throw Abort();
    }
    txtEntidade->setText(query.field(QStringLiteral("NOME")).asString());
}

void TF_RConferenciaContabilFinanceiro::btnEspeciesClick(QObject*)
{
    // The key set is written before the lookup runs, so that the kinds already in the memo are
    // missing from the list.
    balance::fillKeySet(shell::Data_Base(), 3, kinds());
    mmEspecies->setFocus();
    const QVariant chosen =
        F_PesquisaGlobal5->Open(kKindLookup, 1, 2, 3, lookup::pgStyle::pgWordSearch);
    if (chosen.isNull())
        return;
    mmEspecies->appendPlainText(QString::number(chosen.toLongLong()));
}

void TF_RConferenciaContabilFinanceiro::mmEspeciesExit(QObject*)
{
    LblEspecies->setText(mmEspecies->toPlainText().trimmed().isEmpty() ? kTodas : QString());
}

// Keeps at least one of the two boxes ticked. Unticking clients while suppliers is off ticks
// suppliers; that change calls the other handler, which finds a ticked box and stops, so the two
// do not call each other endlessly.
void TF_RConferenciaContabilFinanceiro::ckbClientesPropertiesChange(QObject*)
{
    if (!filters_->ckbClientes->isChecked() && !filters_->ckbFornecedores->isChecked())
        filters_->ckbFornecedores->setChecked(true);
}

// The mirror case: the box that comes back is the other one, so the user's own click stands.
void TF_RConferenciaContabilFinanceiro::ckbFornecedoresPropertiesChange(QObject*)
{
    if (!filters_->ckbClientes->isChecked() && !filters_->ckbFornecedores->isChecked())
        filters_->ckbClientes->setChecked(true);
}

// Blank lines are skipped, and the others are converted by integerOrZero. Unlike contasDigitadas,
// this method raises no error of its own for a line that is not a number.
QList<qint64> TF_RConferenciaContabilFinanceiro::kinds() const
{
    QList<qint64> members;
    for (const QString& line : memoLines(*mmEspecies))
        if (!line.trimmed().isEmpty())
            members << balance::integerOrZero(line);
    return members;
}

bool TF_RConferenciaContabilFinanceiro::layoutSaldos() const
{
    return rdgLayoutSaldos->isChecked();
}

// Serves both the preview and the print button; Sender makes a difference at the last step. Up to
// there the order matters: validate the filters, run the comparison, store the result, remember
// the request, look for causes, print.
void TF_RConferenciaContabilFinanceiro::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // The entity the exit handler just refused: its warning was the answer.
    if (entidadeRecusada_)
        throw Abort();
    db::Connection& database = shell::Data_Base();
    // A refused date or branch leaves by exception here, while result_ and the echo texts still
    // belong to the previous request.
    balance::BalanceSearch search = filters_->search(database);
    // Kept from the search itself, so the heading names the branches it ran with even if the memo
    // is edited while the preview is open.
    filialEcho_ = search.branchCodes.join(QStringLiteral(", "));

    // The flag goes into the parameters beside the list. Without typed accounts Contas has to be
    // emptied as well, or the heading would go on naming the accounts of an earlier request.
    const bool conta = !mmConta->toPlainText().trimmed().isEmpty();
    if (conta)
        search.accounts = contasDigitadas();
    else
        Contas.clear();

    especiesEcho_.clear();
    const bool especies = !mmEspecies->toPlainText().trimmed().isEmpty();
    if (!especies)
        especiesEcho_ = QStringLiteral("Considerada(s): < Todas >");
    for (const QString& line : memoLines(*mmEspecies))
        if (!line.trimmed().isEmpty())
            especiesEcho_ += (especiesEcho_.isEmpty() ? QStringLiteral("Considerada(s): ")
                                                      : QStringLiteral(", ")) +
                             line.trimmed();

    Q_Relatorio.close();
    search.kinds = kinds();
    balance::BalanceParameters& p = search.parameters;
    p.especieTitulo = especies;
    p.conta = conta;
    p.codigoFavorecido = edtEntidade->value();
    p.adiantamento = chkAdiantamento->isChecked();
    p.favorecidoSemSaldo = chkFavorecidoSemSaldo->isChecked();
    search.ledgerOnlyBalances = chkSaldosSemTitulo->isChecked();
    p.layout = layoutSaldos() ? QStringLiteral("S") : QStringLiteral("D");
    p.contaCorrenteEntidade = ckbFreteVenda->isChecked();
    // Created once the search is filled in, and kept to the end of the method because the causes
    // are explained through the same session.
    balance::SearchSession session(database, search, shell::PartConnections());
    session.setRunner([this](db::CancellableRun& run) {
        return ui::openCancellable(
            run, this, {clientLayout()->parentWidget(), B_Visualiza, B_Imprime, B_Sair, B_Padrao},
            B_Cancelar, lblPesquisando);
    });
    // A cancelled statement ends the request silently, the filters as they were.
    std::optional<balance::ComparisonResult> result = session.compare(Q_Relatorio);
    // No result means the run was cancelled. Leaving here keeps the previous rows in result_ and
    // does not remember the request.
    if (!result)
        throw Abort();
    // Assigns into the object the report sources were built on, so they show the new rows without
    // being set up again.
    result_ = std::move(*result);
    // The layouts print the typed rows: the statement's own text of them goes (50 MB at
    // 50,000 rows).
    Q_Relatorio.close();
    // Comes before the check for an empty result: a search that finds nothing has completed too,
    // and its filters are kept.
    rememberRequest(search);
    if (result_.isEmpty()) {
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Warning,
            QString::fromUtf8("ATENÇÃO: Não existem dados a serem impressos!"),
            {ui::DialogButton::Ok});
        return;
    }

    QVector<QString> lines;
    // The causes take a further run, so it is made just when they would be printed: option ticked,
    // detailed layout and at least one divergent row. The option's state alone is not enough,
    // since the box can stay ticked while the balances layout disables it.
    if (ckbCausas->isChecked() && !layoutSaldos() && result_.anyDivergent()) {
        const std::optional<balance::CauseTables> causes = session.explain(result_, true);
        // Cancelling at this stage prints nothing, although result_ already holds the new rows and
        // the filters are already remembered.
        if (!causes)
            throw Abort();
        lines = causeLines(result_, *causes);
    }
    // Set even when the list is empty, so that the cause texts of an earlier request do not appear
    // under the new rows.
    BDECausas.setExtraField(QString::fromLatin1(layouts::kCauseLinesField), std::move(lines));
    const report::ReportSource source = layoutSaldos()
                                            ? report::ReportSource(ppReportSaldo, BDERelatorio)
                                            : report::ReportSource(ppRelatorio, BDECausas);
    // The constructor routes the print button to this method with its own sender, which is how it
    // is told apart here.
    if (Sender == static_cast<QObject*>(B_Imprime))
        Imprime(source);
    else
        Preview(Sender, source);
}

// Copies the filters of a finished search into the v... members. The controls are not touched
// until FormShow, which sees vConsulta, skips the remembered filters and locks the shared ones.
// Accounts, entity and title kinds are not taken over.
void TF_RConferenciaContabilFinanceiro::presetConsultation(const balance::BalanceSearch& search)
{
    const balance::BalanceParameters& p = search.parameters;
    vCodigoEmpresa = p.codigoEmpresa;
    vFiliais = search.branchCodes;
    vDataInicial = p.dataInicial;
    vDataFinal = p.dataFinal;
    vDataBase = p.dataBase;
    vClientes = p.cliente;
    vFornecedor = p.fornecedor;
    vStatusDif = p.statusDif;
    vAdiantamento = p.adiantamento;
    vFavorecidoSemSaldo = p.favorecidoSemSaldo;
    vSaldosSemTitulo = search.ledgerOnlyBalances;
    vConsulta = true;
}

layouts::ConferenceEchoes TF_RConferenciaContabilFinanceiro::echoes(bool balances) const
{
    layouts::ConferenceEchoes e;
    e.empresa = filters_->companies().selectedCaption();
    // The branch text belongs to the layout now chosen. If the detailed report is prepared while
    // the balances layout is ticked, the two flags differ and the branches stay blank.
    e.filiais = balances == layoutSaldos() ? filialEcho_ : QString();
    e.periodo = dateText(filters_->edtDataInicial) + QString::fromUtf8(" à ") +
                dateText(filters_->edtDataFinal);
    e.contas = Contas.isEmpty() ? kTodas : Contas;
    // An entity prints as its code, in the form the field shows it, followed by a dash and the
    // name found by edtEntidadeExit; zero prints the text for all.
    e.entidade = edtEntidade->value() != 0
                     ? edtEntidade->text() + QStringLiteral(" - ") + txtEntidade->text()
                     : kTodos;
    e.dataBase = formatShortDate(filters_->edtDataBase->date());
    e.especies = especiesEcho_;
    e.clientes = filters_->ckbClientes->isChecked();
    e.fornecedores = filters_->ckbFornecedores->isChecked();
    e.adiantamento = chkAdiantamento->isChecked();
    e.somenteDif = filters_->chkSomenteDif->isChecked();
    e.favorecidoSemSaldo = chkFavorecidoSemSaldo->isChecked();
    return e;
}

// Fills the headings, totals and logo of one report just before it prints. The totals and the
// lines on what was left out come from result_, so they match the printed rows, while most
// headings are read from the controls at this moment.
void TF_RConferenciaContabilFinanceiro::beforePrint(bool balances)
{
    report::Report& r = balances ? ppReportSaldo : ppRelatorio;
    layouts::applyEchoes(r, balances, echoes(balances));
    layouts::applyTotals(r, balances, result_.totals(), balance::leftOutLines(result_.leftOut()));
    auto& logo = r.element<report::ImageElement>(layouts::logoElement(balances));
    // One flag per report, index 0 for the detailed and 1 for the balances layout, keeps the logo
    // from being read again at each print. The flag is set before the read, so a read that fails
    // is not repeated in this window.
    if (logo.isVisible() && !logoLido_[balances ? 1 : 0]) {
        logoLido_[balances ? 1 : 0] = true;
        logo.setImage(dbutil::LogotipoEmpresa(shell::Data_Base()));
    }
}

// Together with its twin below, this ties each report to its layout flag; swapping the two would
// fill one report's elements while the other prints.
void TF_RConferenciaContabilFinanceiro::ppRelatorioBeforePrint()
{
    beforePrint(false);
}

void TF_RConferenciaContabilFinanceiro::ppReportSaldoBeforePrint()
{
    beforePrint(true);
}

} // namespace finctb::conference
