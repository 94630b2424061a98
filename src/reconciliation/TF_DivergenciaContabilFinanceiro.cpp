/*
 * Runs the comparison of financial and ledger balances per client or supplier and shows it in a
 * banded grid. The filters become a search that runs in its own session on its own query; once
 * complete, it replaces the result, query and session that the rest of the window works from. The
 * main causes follow later, matched to their search by a running number, and the grid is rebuilt
 * from the shared state whenever causes, closes or notes change. Closing, annotating, signing,
 * reopening, exporting, printing and the detail all act on the result on screen, not on the
 * filters as edited since.
 */
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"

#include "balance/BalanceParameters.h"
#include "balance/BalanceStatement.h"
#include "balance/ComparisonColumns.h"
#include "balance/SearchLabel.h"
#include "balance/UnlistedRows.h"
#include "close/CloseKey.h"
#include "close/CloseStore.h"
#include "conference/FilterPanel.h"
#include "conference/RememberedFilters.h"
#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "dbutil/ProposedFileName.h"
#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/grid/BandedGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/CancellableOpen.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Placement.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WidgetEvents.h"
#include "platform/ui/WindowAnnouncer.h"
#include "reconciliation/CloseDialogs.h"
#include "reconciliation/ClosePanel.h"
#include "reconciliation/ComparisonGridSource.h"
#include "reconciliation/ResultCaption.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "shell/SharedConnection.h"
#include "templates/GridExport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace finctb::reconciliation {

namespace {

// The field by which the cause column set up below and the ComparisonGridSource built in showRows
// find each other; the two must use the same name or the column stays empty.
const QString kMainCause = QStringLiteral("CAUSA_PRINCIPAL");
// Compared with >= at export, so 65,529 grid rows still pass and 65,530 are refused. An XLS sheet
// ends at 65,536 rows, and the lines written above the table need room as well.
constexpr int kXlsRowLimit = 65530;

// The grid's name and width of each column the comparison shows, in its order.
struct GridPlace
{
    // Entries pair by index with ComparisonColumns::shown(): the caption and field come from
    // there, the name and width from here. Adding or moving a column there means the same change
    // in this table.
    const char* name;
    int width;
};
// Every amount column takes "-1.234.567,89" and its footer's sum; the code column its
// count of rows. With the code and the name frozen, the rest scrolls at 1280 pixels and
// fits whole, the main cause too, at 1600.
const GridPlace kGridPlaces[] = {
    {"DBTVConsultaCodigo", 66},
    {"DBTVConsultaRAZAO_SOCIAL", 146},
    {"DBTVConsultaTIPO", 72},
    {"DBTVConsultaSTATUS", 46},
    {"DBTVConsultaVALOR_ANTERIOR_FINANCEIRO", 88},
    {"DBTVConsultaColumnVALOR_DEBITO_FINANCEIRO", 88},
    {"DBTVConsultaColumnVALOR_CREDITO_FINANCEIRO", 88},
    {"DBTVConsultaVALOR_ATUAL_FINANCEIRO", 88},
    {"DBTVConsultaVALOR_ANTERIOR_CONTABIL", 88},
    {"DBTVConsultaDEBITO_CONTABIL", 88},
    {"DBTVConsultaVALOR_CREDITO_CONTABIL", 88},
    {"DBTVConsultaVALOR_ATUAL_CONTABIL", 88},
    {"DBTVConsultaColumndiff_valor_inicio", 88},
    {"DBTVConsultaColumndiff_debito", 88},
    {"DBTVConsultaColumndiff_credito", 88},
    {"DBTVConsultaColumndiff_valor_final", 88},
};
// The bands' widths: the counterpart's, each side's, the differences', the cause's.
const int kBandWidths[] = {66 + 146 + 72 + 46, 4 * 88, 4 * 88, 4 * 88, 190};
// The close's columns beside the main cause: "Conhecida desde 03/2025 · 31 dias" and the
// disposition with the start of its note.
constexpr int kSinceWidth = 190;
// With a close to show, the cause band is 190 + 190 + 240 = 620 wide instead of 190;
// setUpConsultationGrid adds both widths to the band and to its columns, and the two have to
// agree.
constexpr int kNoteWidth = 240;

// The extension of a file name (dot included, empty when there is none) with a-z in
// capitals; a dot in a folder name is not one.
QString upperExtension(const QString& fileName)
{
    // The folder is cut off before the last dot is looked for: "a.b/saldo" gives an empty text,
    // "a.b/saldo.xlsx" gives ".XLSX". The caller compares with capitals, so the user's spelling of
    // the extension does not matter.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : dbutil::upperAscii(name.mid(dot));
}

} // namespace

// Lays out the whole grid from scratch, so it can be run again on a grid already in use; showRows
// does that when the close's two columns have to appear or go. Later steps refer to columns by the
// names given here.
void setUpConsultationGrid(grid::BandedGrid& g, bool closes)
{
    using balance::ComparisonColumns;
    using grid::GridBand;
    using grid::GridColumn;
    QList<GridBand> bands;
    // The band's enum value is the index into kBandWidths, and the columns below use the same
    // value as their band index, so the order of bands(), the enum and the width table must stay
    // the same.
    for (const balance::BandStyle& band : ComparisonColumns::bands())
        bands.append(GridBand{
            band.caption, band.colour,
            kBandWidths[int(band.band)] +
                (closes && band.band == balance::Band::Cause ? kSinceWidth + kNoteWidth : 0)});
    g.setBands(bands);
    QList<GridColumn> columns;
    // The next free place within each band, counted up as columns are added. Two columns of one
    // band followed by one of another get places 0, 1 and 0.
    QList<int> positions(bands.size(), 0);
    const QList<balance::ShownColumn>& shown = ComparisonColumns::shown();
    for (int c = 0; c < shown.size(); ++c) {
        const int band = int(shown[c].band);
        GridColumn column{QString::fromLatin1(kGridPlaces[c].name),
                          shown[c].caption,
                          shown[c].field,
                          band,
                          positions[band]++,
                          kGridPlaces[c].width};
        if (shown[c].amount) {
            column.headerAlignment = Qt::AlignCenter;
            column.bandHeaderColor = true;
        }
        columns.append(column);
    }
    // Filled after the rows: what carries most of the row's closing difference.
    columns.append(GridColumn{QStringLiteral("DBTVConsultaCAUSA_PRINCIPAL"),
                              QStringLiteral("Causa principal"), kMainCause,
                              int(balance::Band::Cause), 0, 190});
    // Main cause has place 0 in its band, so these two take 1 and 2. They are filled by
    // setCloseMarks in showRows, from the earlier close and the current close's notes.
    if (closes) {
        columns.append(GridColumn{QStringLiteral("DBTVConsultaFECHAMENTO_ANTERIOR"),
                                  QStringLiteral("Fechamento anterior"),
                                  ComparisonGridSource::sinceField(), int(balance::Band::Cause), 1,
                                  kSinceWidth});
        columns.append(GridColumn{QStringLiteral("DBTVConsultaANOTACAO"),
                                  QString::fromUtf8("Anotação"), ComparisonGridSource::noteField(),
                                  int(balance::Band::Cause), 2, kNoteWidth});
    }
    g.setColumns(columns);
    // A divergent row stands out; the name takes the room the figures leave.
    g.setRowMark(QStringLiteral("STATUS"), QStringLiteral("DIF"),
                 ComparisonColumns::divergentRow());
    g.setStretchColumn(QStringLiteral("DBTVConsultaRAZAO_SOCIAL"));
    g.setSearchColumns(
        {QStringLiteral("DBTVConsultaCodigo"), QStringLiteral("DBTVConsultaRAZAO_SOCIAL")});
    g.setSummary(QStringLiteral("DBTVConsultaCodigo"), grid::Summary::Count, QString(),
                 QStringLiteral("linhas"));
    // The row's code and name stay in sight beside any of its figures.
    g.setFrozenColumns(2);
    // Band 0 identifies the counterpart and the cause band holds text, so neither is summed. What
    // remains are the amount columns of the two sides and of the differences.
    for (const grid::GridColumn& c : g.columns())
        if (c.band > 0 && c.band != int(balance::Band::Cause))
            g.setSummary(c.name, grid::Summary::Sum, ComparisonColumns::footerAmountFormat());
    // Each kind apart: the total nets clients against suppliers, a figure for neither ledger.
    g.setSubtotals(QStringLiteral("TIPO"),
                   {{QStringLiteral("Cliente"), QStringLiteral("Clientes"), true},
                    {QStringLiteral("Fornecedor"), QStringLiteral("Fornecedores"), true},
                    {QStringLiteral("Ambos"), QStringLiteral("Ambos"), false}},
                   QStringLiteral("DBTVConsultaRAZAO_SOCIAL"), balance::netTotalCaption());
}

// Whether closes can be used is asked once, here, and kept for the window's life: buildPanel hides
// the close panel by it, and the later steps on closes check it first. Panel and grid are built
// before the connections, which need their widgets to exist.
TF_DivergenciaContabilFinanceiro::TF_DivergenciaContabilFinanceiro(QWidget* parent)
    : TF_Consult_Form5(parent), Q_Consulta_(std::make_unique<db::Query>(shell::Data_Base())),
      closesAvailable_(close::CloseStore(shell::Data_Base()).available())
{
    setObjectName(QStringLiteral("F_DivergenciaContabilFinanceiro"));
    setWindowTitle(QStringLiteral("Conciliação Financeiro X Contabil"));
    buildPanel();
    buildGrid();
    Q_Consulta_->setSql(balance::balanceStatement());

    // Neither button has anything to act on yet. Printing comes back in B_LocalizaClick when a
    // search returns rows; the chart button is not turned on again in this window.
    b_grafico->hide();
    b_grafico->setEnabled(false);
    b_imprime->hide();
    b_imprime->setEnabled(false);

    ui::connectGuarded(b_detalhe, &QToolButton::clicked, this,
                       [this] { b_detalheClick(b_detalhe); });
    ui::connectGuarded(b_imprime, &QToolButton::clicked, this,
                       [this] { b_imprimeClick(b_imprime); });
    ui::connectGuarded(B_Padrao, &QToolButton::clicked, this, [this] { B_PadraoClick(B_Padrao); });
    ui::connectGuarded(btnExportaExcel, &QToolButton::clicked, this,
                       [this] { btnExportaExcelClick(btnExportaExcel); });
    ui::connectGuarded(grdDebitos, &grid::BandedGrid::doubleClicked, this,
                       [this] { DBTVConsultaDblClick(grdDebitos); });
    ui::connectGuarded(pnlResultado, &ResultCaption::showWithoutMovement, this,
                       [this] { showAlso(chkFavorecidoSemSaldo); });
    ui::connectGuarded(pnlResultado, &ResultCaption::showLedgerOnly, this,
                       [this] { showAlso(chkSaldosSemTitulo); });
    ui::connectGuarded(pnlFechamento->btnFechar, &QPushButton::clicked, this,
                       [this] { btnFecharClick(pnlFechamento->btnFechar); });
    ui::connectGuarded(pnlFechamento->btnAnotar, &QPushButton::clicked, this,
                       [this] { btnAnotarClick(pnlFechamento->btnAnotar); });
    ui::connectGuarded(pnlFechamento->btnAssinarPreparador, &QPushButton::clicked, this,
                       [this] { assinaClick(close::SignOffRole::Preparer); });
    ui::connectGuarded(pnlFechamento->btnAssinarRevisor, &QPushButton::clicked, this,
                       [this] { assinaClick(close::SignOffRole::Reviewer); });
    ui::connectGuarded(pnlFechamento->btnReabrir, &QPushButton::clicked, this,
                       [this] { btnReabrirClick(pnlFechamento->btnReabrir); });
    ui::connectGuarded(pnlFechamento, &ClosePanel::showCleared, this,
                       [this] { mostraRegularizadas(); });
    ui::connectGuarded(pnlFechamento->chkSomenteNovas, &QCheckBox::toggled, this,
                       [this] { showRows(); });
    // Last, because it connects to the filter widgets and the two extra check boxes that
    // buildPanel created.
    watchFilters();
}

// The grid is a child widget, which Qt deletes in the base destructor, after members such as
// result_ are gone. Taking its source off here keeps it from holding a reader of a destroyed
// result in between. Handlers are detached ahead of that.
TF_DivergenciaContabilFinanceiro::~TF_DivergenciaContabilFinanceiro()
{
    ui::detachHandlers(this);
    // The grid reads the result: it goes first.
    grdDebitos->setSource(nullptr);
}

// FilterPanel creates the shared filter widgets and this method places them; the two check boxes
// for extra rows belong to this window alone. The order of the calls on the client layout is the
// order down the window: filters, result caption, close panel, then the grid from buildGrid.
void TF_DivergenciaContabilFinanceiro::buildPanel()
{
    // Hidden until a statement runs: cancellableRunner hands this button and the progress label to
    // openCancellable, so both must exist before the first search.
    B_Cancelar = new ui::SpeedButton(QStringLiteral("B_Cancelar"), QStringLiteral("Cancelar"),
                                     QStringLiteral("Interromper a consulta (Esc)"), ToolBar1);
    B_Cancelar->setShowHint(true);
    addToToolBar(B_Cancelar);
    B_Cancelar->hide();
    B_Padrao = new ui::SpeedButton(QStringLiteral("B_Padrao"), QStringLiteral("&Padrão"),
                                   QStringLiteral("Voltar aos filtros padrão"), ToolBar1);
    B_Padrao->setShowHint(true);
    addToToolBar(B_Padrao);
    lblPesquisando = ui::progressLabel(ToolBar1);
    addToToolBar(lblPesquisando);

    Panel_Template = new QFrame(this);
    Panel_Template->setObjectName(QStringLiteral("Panel_Template"));
    Panel_Template->setFrameShape(QFrame::NoFrame);
    auto* grid = new QGridLayout(Panel_Template);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Aligned to the top with a small margin, so that the caption stands level with the first line
    // of a tall field such as the branch memo, not at its middle.
    auto caption = [&](const char* text, int row, int column) {
        auto* l = new QLabel(QString::fromUtf8(text), Panel_Template);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setContentsMargins(0, 3, 0, 0);
        grid->addWidget(l, row, column);
    };

    filters_ = std::make_unique<conference::FilterPanel>(
        Panel_Template, shell::Data_Base(),
        conference::SearchFilters::DateMessages{QStringLiteral("Favor informar a Data Inicio."),
                                                QStringLiteral("Favor informar a Data Fim."),
                                                QStringLiteral("Favor informar a Data Base.")});
    conference::FilterPanel& f = *filters_;
    f.cmbEmpresa->setMinimumWidth(360);
    caption("Empresa", 0, 0);
    // Spans columns 1 to 3, while the branches below stay in column 1, which takes the spare
    // width.
    grid->addWidget(f.cmbEmpresa, 0, 1, 1, 3, Qt::AlignLeft);

    f.mmoFilial->setFixedWidth(120);
    caption("Filial", 1, 0);
    auto* branches = new QHBoxLayout;
    branches->setSpacing(4);
    branches->addWidget(f.mmoFilial, 0, Qt::AlignTop);
    branches->addWidget(f.b_filial, 0, Qt::AlignTop);
    // The branch names wrap beside the memo: the panel fits a 1024-pixel screen.
    f.lblFiliais->setMinimumWidth(200);
    branches->addWidget(f.lblFiliais, 1, Qt::AlignTop);
    grid->addLayout(branches, 1, 1);

    caption("Período", 0, 4);
    auto* period = new QHBoxLayout;
    period->setSpacing(4);
    period->addWidget(f.edtDataInicial);
    period->addWidget(new QLabel(QString::fromUtf8("à"), Panel_Template));
    period->addWidget(f.edtDataFinal);
    period->addStretch(1);
    grid->addLayout(period, 0, 5);
    caption("Data Base", 1, 4);
    auto* base = new QVBoxLayout;
    base->setSpacing(6);
    base->addWidget(f.edtDataBase, 0, Qt::AlignLeft);
    base->addWidget(f.chkSomenteDif);
    chkFavorecidoSemSaldo = new QCheckBox(
        QString::fromUtf8("Incluir Entidade sem Movimentação no Período"), Panel_Template);
    chkFavorecidoSemSaldo->setObjectName(QStringLiteral("chkFavorecidoSemSaldo"));
    chkSaldosSemTitulo = new QCheckBox(
        QString::fromUtf8("Incluir saldos contábeis sem título financeiro"), Panel_Template);
    chkSaldosSemTitulo->setObjectName(QStringLiteral("chkSaldosSemTitulo"));
    base->addWidget(chkFavorecidoSemSaldo);
    base->addWidget(chkSaldosSemTitulo);
    base->addStretch(1);
    grid->addLayout(base, 1, 5);

    caption("Contas", 0, 6);
    auto* kinds = new QVBoxLayout;
    kinds->setSpacing(4);
    kinds->addWidget(f.ckbClientes);
    kinds->addWidget(f.ckbFornecedores);
    grid->addLayout(kinds, 0, 7, 2, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    clientLayout()->addWidget(Panel_Template);
    pnlResultado = new ResultCaption(this);
    clientLayout()->addWidget(pnlResultado);
    pnlFechamento = new ClosePanel(this);
    clientLayout()->addWidget(pnlFechamento);
    // Without the plug-in's schema the window is as it was before closes.
    pnlFechamento->setVisible(closesAvailable_);

    // Each call places one widget after the previous one, so the pairs must be linked from first
    // to last. A new filter belongs in this list at the place where Tab should reach it.
    QWidget* order[] = {f.cmbEmpresa,      f.mmoFilial,     f.edtDataInicial,
                        f.edtDataFinal,    f.edtDataBase,   f.ckbClientes,
                        f.ckbFornecedores, f.chkSomenteDif, chkFavorecidoSemSaldo,
                        chkSaldosSemTitulo};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Starts without the close's columns, since no search has run and no close is known; showRows adds
// them when there is one. The grid has the layout's stretch, so it takes the height the panels
// leave.
void TF_DivergenciaContabilFinanceiro::buildGrid()
{
    grdDebitos = new grid::BandedGrid(this);
    grdDebitos->setObjectName(QStringLiteral("grdDebitos"));
    setUpConsultationGrid(*grdDebitos);
    clientLayout()->addWidget(grdDebitos, 1);

    pnlSumario = new QFrame(this);
    pnlSumario->setObjectName(QStringLiteral("pnlSumario"));
    pnlSumario->setFixedHeight(32);
    auto* bottom = new QHBoxLayout(pnlSumario);
    bottom->setContentsMargins(6, 3, 6, 3);
    bottom->addStretch(1);
    btnExportaExcel = new QToolButton(pnlSumario);
    btnExportaExcel->setObjectName(QStringLiteral("btnExportaExcel"));
    btnExportaExcel->setAutoRaise(true);
    btnExportaExcel->setToolTip(QStringLiteral("Exportar"));
    btnExportaExcel->setText(QStringLiteral("Exportar"));
    btnExportaExcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnExportaExcel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottom->addWidget(btnExportaExcel);
    clientLayout()->addWidget(pnlSumario);
}

void TF_DivergenciaContabilFinanceiro::FormCreate(QObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
}

// The companies are opened before either branch below puts one in the filters. A remembered search
// also sets the two check boxes that FilterPanel does not hold; without one, the filters start
// from the current company.
void TF_DivergenciaContabilFinanceiro::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    ui::maximise(this);
    filters_->companies().openCompanies();
    remembered_ = std::make_unique<conference::RememberedFilters>(objectName(), shell::Data_Base());
    // The last completed search comes back, its branches over the company's defaults.
    if (const std::optional<conference::SavedFilters> saved = remembered_->load()) {
        filters_->show(*saved);
        chkFavorecidoSemSaldo->setChecked(saved->withoutMovement);
        chkSaldosSemTitulo->setChecked(saved->ledgerOnlyBalances);
    } else {
        filters_->reset(dbutil::EmpresaAtual(shell::Data_Base()).toDouble());
    }
}

// Forgets the remembered search too, so the next opening starts from the defaults unless another
// search completes before. The result stays on screen, and the filter changes made here mark it
// stale through watchFilters. There is nothing to forget before FormShow has run.
void TF_DivergenciaContabilFinanceiro::B_PadraoClick(QObject*)
{
    if (remembered_)
        remembered_->forget();
    filters_->reset(dbutil::EmpresaAtual(shell::Data_Base()).toDouble());
    filters_->buscaFiliais();
    chkFavorecidoSemSaldo->setChecked(false);
    chkSaldosSemTitulo->setChecked(false);
}

// Saves the search that result_ came from, not the widgets' state, so it has to run after
// B_LocalizaClick has put the new result in place.
void TF_DivergenciaContabilFinanceiro::rememberSearch() const
{
    if (!remembered_)
        return;
    remembered_->save(conference::filtersOf(result_.search()));
}

// One runner serves the session for its whole life, so the comparison, the causes and the detail
// run under the same Cancel button and progress label. The lambda keeps this window's pointer,
// which holds because the window owns the session.
balance::SearchSession::Runner TF_DivergenciaContabilFinanceiro::cancellableRunner()
{
    return [this](db::CancellableRun& run) {
        return ui::openCancellable(run, this,
                                   {Panel_Template, pnlFechamento, grdDebitos, pnlSumario, B_Sair,
                                    B_Localiza, b_detalhe, b_imprime, B_Padrao},
                                   B_Cancelar, lblPesquisando);
    };
}

// Builds the search from the filters, compares on a pending query, then swaps result, query and
// session together. Closes are read before the rows are shown and the causes are queued after
// them. Failure and cancelling leave by exception before the swap, so nothing past it runs for
// them.
void TF_DivergenciaContabilFinanceiro::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // Causes still to come for the result on screen are not wanted any more.
    const int number = ++searchNumber_;
    db::Connection& database = shell::Data_Base();
    balance::BalanceSearch search = filters_->search(database);
    // Set here whatever the filters say. The next two lines carry over the check boxes that belong
    // to this window and not to FilterPanel.
    search.parameters.adiantamento = true;
    search.parameters.favorecidoSemSaldo = chkFavorecidoSemSaldo->isChecked();
    search.ledgerOnlyBalances = chkSaldosSemTitulo->isChecked();
    // Kept with the result as resultCompany_, so captions, the export and the close question name
    // the company searched even after another is selected.
    const QString company = filters_->companies().selectedCaption();

    // The search runs in a session and on a query of its own; the grid keeps the previous
    // result, and the window its session, until the new one has all its rows, so a refused,
    // cancelled or failed search leaves both as they were.
    auto session = std::make_unique<balance::SearchSession>(database, std::move(search),
                                                            shell::PartConnections());
    session->setRunner(cancellableRunner());
    auto pending = std::make_unique<db::Query>(database);
    std::optional<balance::ComparisonResult> result;
    try {
        // While this is set, watchFilters ignores changes in the filter widgets, so the run itself
        // does not mark the result as having outdated filters. The guard clears it on an exception
        // too; left set, later edits would go unnoticed.
        searching_ = true;
        auto done = qScopeGuard([this] { searching_ = false; });
        result = session->compare(*pending);
    } catch (...) {
        // The earlier result stays on screen but is marked, and closableCauses refuses to close a
        // marked result. The error itself goes on to the caller.
        pnlResultado->markStale(ResultCaption::Stale::Failed);
        throw;
    }
    // No result and no exception means that the run was cancelled; Abort ends the click here,
    // before anything on screen is replaced.
    if (!result) {
        pnlResultado->markStale(ResultCaption::Stale::Cancelled);
        throw Abort();
    }
    // The grid's source reads result_, which is overwritten three lines below, so it comes off
    // first. showRows gives the grid a new one.
    grdDebitos->setSource(nullptr);
    Q_Consulta_ = std::move(pending);
    session_ = std::move(session);
    result_ = std::move(*result);
    resultCompany_ = company;
    // These belong to the previous result's rows. Left in place, the showRows call below would set
    // old causes beside new rows until the new ones are computed.
    mainCauses_.clear();
    causes_.reset();
    pnlResultado->showResult(result_, resultCompany_);
    Q_ConsultaAfterOpen();
    carried_.reset();
    // Must come before showRows, which decides by carried_ and close_ whether the close's columns
    // appear. A null pointer tells the panel that no earlier close was found.
    if (closesAvailable_) {
        close::CloseStore store(database);
        carried_ = close::CarriedForward::read(store, result_);
        pnlFechamento->showCarried(carried_ ? &*carried_ : nullptr);
        readClose();
    }
    showRows();
    // The rows first; their causes once the grid has shown them.
    QTimer::singleShot(0, this,
                       [this, number] { ui::guarded([&] { preencheCausaPrincipal(number); }); });

    // A completed search without rows hides printing again, even if the one before had shown it.
    const bool rows = !result_.isEmpty();
    b_imprime->setVisible(rows);
    b_imprime->setEnabled(rows);
    rememberSearch();
}

// The same label as the caption above the grid, built from the result and its company, for the
// head of the exported file.
QStringList TF_DivergenciaContabilFinanceiro::resultLines() const
{
    return balance::SearchLabel(result_, resultCompany_).lines();
}

// Any edit of a filter marks the result on screen as stale, even one that is then undone, since
// the values are not compared. The caption is the context of the connections, so they end with it.
void TF_DivergenciaContabilFinanceiro::watchFilters()
{
    const auto changed = [this] {
        if (!searching_)
            pnlResultado->markStale(ResultCaption::Stale::FiltersChanged);
    };
    conference::FilterPanel& f = *filters_;
    connect(f.cmbEmpresa, &QComboBox::currentIndexChanged, pnlResultado, changed);
    connect(f.mmoFilial, &QPlainTextEdit::textChanged, pnlResultado, changed);
    for (ui::DateEdit* edit : {f.edtDataInicial, f.edtDataFinal, f.edtDataBase})
        connect(edit, &ui::DateEdit::textChanged, pnlResultado, changed);
    for (QCheckBox* box : {f.ckbClientes, f.ckbFornecedores, f.chkSomenteDif, chkFavorecidoSemSaldo,
                           chkSaldosSemTitulo})
        connect(box, &QCheckBox::toggled, pnlResultado, changed);
}

// Ticking the box marks the result stale through watchFilters; the search that follows clears this
// by showing a new one. That search also takes in any other filter edited meanwhile.
void TF_DivergenciaContabilFinanceiro::showAlso(QCheckBox* option)
{
    option->setChecked(true);
    B_LocalizaClick(B_Localiza);
}

// Computes the causes for the search with this number and shows them. It can return without having
// done so: the number is outdated, there are no rows, the connection is busy or the user stopped
// it. Callers tell success by causesShownFor_, which is set as the last step.
void TF_DivergenciaContabilFinanceiro::preencheCausaPrincipal(int search)
{
    if (search != searchNumber_ || !session_ || result_.isEmpty())
        return;
    // Paints the rows at once, as explain may keep the window from painting until its first
    // statement is under way.
    grdDebitos->repaint();
    std::optional<balance::CauseTables> causes;
    try {
        causes = session_->explain(result_, false);
    } catch (const db::ConnectionBusy&) {
        // Another window's statement holds the shared connection: try again after it.
        QTimer::singleShot(
            200, this, [this, search] { ui::guarded([&] { preencheCausaPrincipal(search); }); });
        // A direct caller comes back without causes here: closableCauses answers with its notice,
        // and the export goes on with the column as it is. The retries end by themselves once a
        // newer search has raised searchNumber_.
        return;
    }
    // Stopped by the user: the column stays empty, the rows as they are.
    if (!causes || search != searchNumber_)
        return;
    // Read before the next line moves the tables away. Both are kept: the main cause per row for
    // the grid, the full tables for saving a close.
    mainCauses_ = causes->mainCauses(result_);
    causes_ = std::move(causes);
    showRows();
    causesShownFor_ = search;
}

// Rebuilds the grid's source from result_, the main causes, the carried rows and the notes.
// Whatever changes one of these has to call it afterwards, since the marks are worked out here and
// handed over as finished texts.
void TF_DivergenciaContabilFinanceiro::showRows()
{
    // The row in focus stays in focus when it is still shown.
    const int focused = focusedResultRow();
    // The close's columns only once there is a close to speak of: this result's, or one
    // before its period.
    const bool closeColumns = closesAvailable_ && (close_ || carried_);
    // The columns are laid out again only when the close's pair appears or goes. The source is
    // taken off meanwhile, so that the grid does not read rows through columns being replaced.
    if (closeColumns != closeColumnsShown_) {
        grdDebitos->setSource(nullptr);
        setUpConsultationGrid(*grdDebitos, closeColumns);
        closeColumnsShown_ = closeColumns;
    }
    auto source = std::make_unique<ComparisonGridSource>(result_, kMainCause, mainCauses_);
    if (closesAvailable_) {
        // Both lists have one entry per row of the result, by its index there; rows without a mark
        // keep an empty text. They are filled for the whole result even when fewer rows are shown.
        QVector<QString> since(result_.size());
        QVector<QString> notes(result_.size());
        QList<int> fresh;
        for (int r = 0; r < result_.size(); ++r) {
            const balance::ComparisonRow& row = result_.row(r);
            const close::CarriedRow* carried = carried_ ? carried_->of(row.key()) : nullptr;
            if (carried) {
                since[r] =
                    carried->known
                        ? QStringLiteral("%1 · %2 dias").arg(carried->text()).arg(carried->daysOpen)
                        : carried->text();
                if (carried->disposition)
                    notes[r] = QStringLiteral("%1: %2").arg(
                        close::dispositionText(*carried->disposition), carried->note);
            }
            // New means not known from the last close: the row is either absent from it or carried
            // without being known. Without an earlier close all rows land here, which is why the
            // filter below also asks for carried_.
            if (!carried || !carried->known)
                fresh << r;
            // The current close's own note over the earlier one.
            if (const auto note = notes_.constFind(row.key()); note != notes_.constEnd())
                notes[r] = QStringLiteral("%1: %2").arg(close::dispositionText(note->disposition),
                                                        note->text);
            // A note may have several lines, while the cell shows its start on one.
            notes[r].replace(u'\n', u' ');
        }
        source->setCloseMarks(std::move(since), std::move(notes));
        // Keeps the rows that are both new and divergent. If rows 1 and 3 are new and just 3 has a
        // difference, the grid gets the list {3}. Unticking the box calls showRows again, which
        // builds a source without the list.
        if (carried_ && pnlFechamento->chkSomenteNovas->isChecked()) {
            QList<int> divergentNew;
            for (int r : fresh)
                if (result_.row(r).divergent())
                    divergentNew << r;
            source->showOnly(std::move(divergentNew));
        }
    }
    // Taken before the move: afterwards the local pointer is empty, while the object lives on in
    // the grid and is still needed to map its rows.
    const ComparisonGridSource& shown = *source;
    grdDebitos->setSource(std::move(source));
    for (int r = 0; focused > 0 && r < grdDebitos->rowCount(); ++r)
        if (shown.resultRow(grdDebitos->sourceRow(r)) == focused) {
            // r counts rows as the grid displays them. sourceRow turns it into the source's row
            // and resultRow into the result's, the one number that keeps its meaning when the
            // source is replaced.
            grdDebitos->view()->setCurrentIndex(grdDebitos->view()->model()->index(r, 0));
            break;
        }
}

// Turns the grid's focus into an index of result_, or -1 when nothing is in focus or the grid has
// no comparison source. The step through resultRow matters when showOnly is in force: with the
// list {3}, the source's row 0 is the result's row 3.
int TF_DivergenciaContabilFinanceiro::focusedResultRow() const
{
    const auto* source = dynamic_cast<const ComparisonGridSource*>(grdDebitos->source());
    const int focused = grdDebitos->focusedRow();
    return source && focused >= 0 ? source->resultRow(focused) : -1;
}

// Reads the close, its sign-offs and its notes again and tells the panel. All three are cleared
// first, so a failed read leaves none of the old ones behind. The grid is not touched: callers
// whose change can alter the notes column call showRows after it.
void TF_DivergenciaContabilFinanceiro::readClose()
{
    close_.reset();
    signOffs_.clear();
    notes_.clear();
    if (!closesAvailable_ || !session_)
        return;
    close::CloseStore store(shell::Data_Base());
    // The key comes from the search behind the result, so filters edited since do not bring up the
    // close of another period or company.
    close_ = store.current(close::CloseKey::of(result_.search()));
    if (close_) {
        signOffs_ = store.signOffs(close_->id);
        notes_ = store.currentNotes(close_->id);
    }
    pnlFechamento->showClose(!result_.isEmpty(), close_, signOffs_);
}

// What closing and reopening share: the result must match the filters, and its causes must be
// complete, computed on the spot if need be. Otherwise a notice ends the action. The reference
// returned points into causes_, which the next search resets.
const balance::CauseTables& TF_DivergenciaContabilFinanceiro::closableCauses()
{
    if (pnlResultado->isStale())
        throw Notice(QString::fromUtf8(
            "O resultado na tela é o da pesquisa anterior: os filtros mudaram depois dela. "
            "Clique em Localizar antes de fechar a conciliação."));
    // The causes are part of the close: the ones still to come are computed now.
    if (causesShownFor_ != searchNumber_ || !causes_)
        preencheCausaPrincipal(searchNumber_);
    // Asked a second time because the call above can come back empty-handed, when the connection
    // is busy or the user cancels. A close is not saved without causes.
    if (causesShownFor_ != searchNumber_ || !causes_)
        throw Notice(QString::fromUtf8(
            "As causas das diferenças ainda não foram calculadas: aguarde o cálculo da coluna "
            "Causa principal (ou pesquise de novo) e feche a conciliação depois."));
    return *causes_;
}

// The causes are settled before the question is asked, so a Yes saves at once what the question
// describes. After saving, the close is read back from the store, not assumed, and the rows are
// shown with its columns.
void TF_DivergenciaContabilFinanceiro::btnFecharClick(QObject*)
{
    if (!closesAvailable_ || !session_ || result_.isEmpty())
        return;
    const balance::CauseTables& causes = closableCauses();
    // Counted over the whole result, not the grid: the box for new rows hides rows from view, but
    // the close saves them all the same.
    int divergent = 0;
    for (const balance::ComparisonRow& row : result_.rows())
        divergent += row.divergent() ? 1 : 0;
    const balance::BalanceParameters& p = result_.search().parameters;
    const QString question =
        QString::fromUtf8(
            "Fechar a conciliação de %1 da empresa %2?\n\n%3 linhas, %4 com diferença, serão "
            "guardadas com as causas e os filtros da pesquisa. O fechamento não pode ser "
            "alterado depois, apenas reaberto como uma nova versão.")
            .arg(close::periodText(p.dataInicial, p.dataFinal), resultCompany_)
            .arg(result_.size())
            .arg(divergent);
    if (ui::Application::instance().dialogs().message(
            ui::MessageKind::Confirmation, question,
            {ui::DialogButton::Yes, ui::DialogButton::No}) != ui::DialogButton::Yes)
        return;
    close::CloseStore store(shell::Data_Base());
    try {
        store.save(result_, causes);
    } catch (const close::CloseRefused&) {
        // Someone else's close shows instead, with its sign-offs.
        readClose();
        showRows();
        throw;
    }
    readClose();
    showRows();
}

// Notes belong to a close and a row key, not to a place in the grid, so they find their row again
// after a new search. Without a close or a focused row there is nothing to annotate; a row without
// difference is refused with a notice.
void TF_DivergenciaContabilFinanceiro::btnAnotarClick(QObject*)
{
    if (!close_)
        return;
    const int r = focusedResultRow();
    if (r < 0)
        return;
    const balance::ComparisonRow& row = result_.row(r);
    if (!row.divergent())
        throw Notice(QString::fromUtf8(
                         "Somente as linhas com diferença podem ser anotadas; %1 - %2 confere.")
                         .arg(row.code)
                         .arg(row.name));
    close::CloseStore store(shell::Data_Base());
    // The store returns the notes of the whole close; the dialog gets just those of this row, in
    // the order they were returned.
    QList<close::Note> history;
    for (const close::Note& note : store.notes(close_->id))
        if (note.key == row.key())
            history << note;
    bool reviewed = false;
    for (const close::SignOff& s : signOffs_)
        reviewed = reviewed || s.role == close::SignOffRole::Reviewer;
    // Copied for the callback, which then does not depend on close_ or on the row staying in place
    // while the dialog is open. The store is captured by reference and must therefore be declared
    // before the dialog, as it is.
    const qint64 closeId = close_->id;
    const balance::RowKey key = row.key();
    NoteDialog dialog(
        QStringLiteral("%1 - %2 (%3) · fechamento de %4")
            .arg(row.code)
            .arg(row.name, row.kind, close_->periodText()),
        history, reviewed,
        [&store, closeId, key](close::Disposition d, const QString& text) {
            return store.annotate(closeId, key, d, text);
        },
        this);
    ui::announceWindow(&dialog);
    ui::showModal(&dialog);
    // Closing the dialog without saving changes nothing, so the store is not read again.
    if (dialog.saved()) {
        readClose();
        showRows();
    }
}

// Signs the close in the role given. Sign-offs appear in the panel and not in the grid, so
// readClose is enough. After a refusal the panel is read again before the error goes on, so it
// shows the state the store now holds.
void TF_DivergenciaContabilFinanceiro::assinaClick(close::SignOffRole role)
{
    if (!close_)
        return;
    close::CloseStore store(shell::Data_Base());
    try {
        store.signOff(close_->id, role);
    } catch (const close::CloseRefused&) {
        readClose();
        throw;
    }
    readClose();
}

// A reopened close is a new version with the present result and causes, so the conditions of
// closableCauses apply as they do to a first close. They are checked before the reason is asked
// for, so that nobody types one in vain.
void TF_DivergenciaContabilFinanceiro::btnReabrirClick(QObject*)
{
    if (!close_ || !session_)
        return;
    const balance::CauseTables& causes = closableCauses();
    ReasonDialog dialog(close_->periodText(), this);
    ui::announceWindow(&dialog);
    ui::showModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    close::CloseStore store(shell::Data_Base());
    try {
        store.reopen(result_, causes, dialog.reason());
    } catch (const close::CloseRefused&) {
        readClose();
        throw;
    }
    readClose();
    showRows();
}

// Lists what the last close had open and this result no longer has, with the latest notes from
// before the period's first day. Without an earlier close there is nothing to compare with.
void TF_DivergenciaContabilFinanceiro::mostraRegularizadas()
{
    if (!carried_)
        return;
    close::CloseStore store(shell::Data_Base());
    const balance::BalanceParameters& p = result_.search().parameters;
    ClearedDialog dialog(carried_->lastClose().periodText(), carried_->cleared(),
                         store.latestNotesBefore(p.codigoEmpresa, p.dataInicial), this);
    ui::announceWindow(&dialog);
    ui::showModal(&dialog);
}

// Display formats belong to the query object, and each completed search brings a new one. So this
// runs after the pending query has become Q_Consulta_, before the grid reads from it.
void TF_DivergenciaContabilFinanceiro::Q_ConsultaAfterOpen()
{
    for (const balance::ShownColumn& column : balance::ComparisonColumns::shown())
        if (column.amount)
            Q_Consulta_->setDisplayFormat(column.field,
                                          balance::ComparisonColumns::gridAmountFormat());
}

void TF_DivergenciaContabilFinanceiro::DBTVConsultaDblClick(QObject* Sender)
{
    b_detalheClick(Sender);
}

void TF_DivergenciaContabilFinanceiro::btnExportaExcelClick(QObject*)
{
    if (grdDebitos->rowCount() == 0)
        return;
    const balance::BalanceParameters& p = result_.search().parameters;
    // The proposed name is built from the company and period of the result on screen, not from the
    // filters. An empty name back means that no file was chosen.
    const QString fileName = templates::EscolheArquivoExportacao(
        dbutil::proposedFileName(QStringLiteral("Conciliacao"), p.codigoEmpresa, p.dataInicial,
                                 p.dataFinal, QStringLiteral("xlsx")));
    if (fileName.isEmpty())
        return;
    // Any extension but XLSX is held to the limit, a name without one included. The rows counted
    // are those in the grid, so showing only the new ones can bring a large result under it.
    if (upperExtension(fileName) != QLatin1String(".XLSX") &&
        grdDebitos->rowCount() >= kXlsRowLimit) {
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Warning,
            QString::fromUtf8("A planilha XLS tem limite de 65.530 linhas, então por favor "
                              "utilize XLSX para gerar esse arquivo!"),
            {ui::DialogButton::Ok});
        return;
    }
    // The file holds what the grid holds once complete, the main causes included.
    if (causesShownFor_ != searchNumber_)
        preencheCausaPrincipal(searchNumber_);
    // Above the table, the search it is the result of, as the caption above the grid says it.
    templates::ExportaGridExcel(*grdDebitos, fileName, resultLines());
}

void TF_DivergenciaContabilFinanceiro::b_imprimeClick(QObject*)
{
    if (!session_)
        return;
    // The printout is of the result on screen: its search, not the filters as edited since.
    std::unique_ptr<conference::TF_RConferenciaContabilFinanceiro> report(
        templates::createPrintForm<conference::TF_RConferenciaContabilFinanceiro>(this));
    // Given before the form is shown, so that it opens with this search already in place. The
    // unique_ptr deletes the form when the dialog closes, ahead of the parent window that would
    // otherwise keep it.
    report->presetConsultation(result_.search());
    ui::showModal(report.get());
}

// Opens the postings behind the focused row. The window is created first because the statement
// runs into its own Q_Consulta, but it is shown only when the run has completed.
void TF_DivergenciaContabilFinanceiro::b_detalheClick(QObject*)
{
    if (!session_ || result_.isEmpty() || focusedResultRow() < 0)
        return;
    const balance::ComparisonRow& row = result_.row(focusedResultRow());
    std::unique_ptr<TF_DetalheDivergenciaContabilFinanceiro> detail(
        templates::createForm<TF_DetalheDivergenciaContabilFinanceiro>());
    // The detail of the row on screen, run under this window's wait indicator: a cancelled
    // one opens nothing.
    std::optional<balance::CounterpartDetail> shown = session_->detail(row, detail->Q_Consulta);
    if (!shown)
        throw Abort();
    F_DetalheDivergenciaContabilFinanceiro = detail.get();
    // Declared after detail, so it runs before detail is destroyed, on an exception too: the
    // global pointer does not outlive the window it points to.
    auto release = qScopeGuard([] { F_DetalheDivergenciaContabilFinanceiro = nullptr; });
    detail->mostra(*session_, std::move(*shown));
    // The search the row is of, as the caption above the grid names it.
    detail->lblBusca->setText(
        QStringLiteral("%1%2\n%3")
            .arg(row.kind,
                 row.ledgerOnly ? QStringLiteral(" · ") + balance::ledgerOnlyCause() : QString(),
                 balance::SearchLabel(result_, resultCompany_).searchLine()));
    // Matches the row by its key in the last close's continuity. Without an earlier close or a
    // match, mostraFechamentoAnterior is not called and the detail opens without that comparison.
    if (carried_)
        for (const close::RowContinuity& c : carried_->continuity())
            if (c.key == row.key())
                detail->mostraFechamentoAnterior(carried_->lastClose().periodText(), c);
    // Blocks until the detail is closed, which keeps session_ alive for it: the detail goes on
    // using the session passed to mostra.
    ui::showModal(detail.get());
}

} // namespace finctb::reconciliation
