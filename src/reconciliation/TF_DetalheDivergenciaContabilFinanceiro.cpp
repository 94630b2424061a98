/*
 * Shows the documents behind one counterpart's difference, with its causes and balance history,
 * and turns the same content into a printed page or a PDF. The constructor builds the window and
 * gives Q_Consulta its statement; the query must be open when mostra is called, which fills the
 * header, grid, causes and chart from it and from detail_. evidence() reads back from detail_, the
 * grid and the chart, so it reflects what mostra last showed. The causes of earlier days are
 * fetched only on request, through the search session that mostra was given.
 */
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"

#include "balance/ComparisonColumns.h"
#include "balance/DetailColumns.h"
#include "balance/DetailStatement.h"
#include "dbutil/Routines.h"
#include "layouts/DetailEvidence.h"
#include "platform/core/Exceptions.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/Devices.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/CancellableOpen.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/BalanceHistoryChart.h"
#include "reconciliation/CauseSummaryTable.h"
#include "reconciliation/DetailRowsSource.h"
#include "shell/SharedConnection.h"
#include "templates/ReportPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace finctb::reconciliation {

TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro = nullptr;

namespace {

// The grey of a document that moves nothing.
const QColor kDimmed(128, 128, 128);

// An invalid date gives an empty text.
QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A value is bold and dark blue; a caption keeps the normal font and is aligned right, next to its
// value.
QLabel* headerLabel(const char* name, const QString& text, bool value, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (value) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l->setPalette(p);
    } else {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return l;
}

} // namespace

// Sets up bands, columns, footers and row colours, but no data. The order matters: columns refer
// to bands by index, and the footers and sums refer to columns by name, so each must be set before
// what uses it.
void setUpDetailGrid(grid::BandedGrid& g)
{
    using balance::Band;
    using balance::ComparisonColumns;
    using grid::GridBand;
    using grid::GridColumn;
    // Caption and colour come from the comparison's own bands, so the detail looks like the grid
    // it was opened from; only the width is chosen here.
    auto styled = [](Band b, int width) {
        return GridBand{ComparisonColumns::band(b).caption, ComparisonColumns::band(b).colour,
                        width};
    };
    // The counterpart's band grows by the cause and its note; each value band fits two
    // amounts in the hundreds of thousands.
    g.setBands({styled(Band::Counterpart, 0), styled(Band::Financial, 200),
                styled(Band::Ledger, 200), styled(Band::Difference, 200)});
    const Qt::Alignment centred = Qt::AlignCenter;
    // The last member is true for columns in the value bands, the same band > 0 test that picks
    // the columns to be summed further down.
    auto column = [&](const char* name, const char* caption, const char* field, int band,
                      int position, int width) {
        return GridColumn{QString::fromLatin1(name),
                          QString::fromUtf8(caption),
                          QString::fromLatin1(field),
                          band,
                          position,
                          width,
                          centred,
                          band > 0};
    };
    // The captions are the detail's own everywhere it is read; the widths the window's.
    static const QHash<QString, std::pair<const char*, int>> names{
        {QStringLiteral("DATA"), {"DATA", 74}},
        {QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {"SEQUENCIAL_TITULO_RECEBER", 62}},
        {QStringLiteral("DOCUMENTO"), {"DOCUMENTO", 90}},
        {QStringLiteral("ORIGEM_FINANCEIRO"), {"ORIGEM_FINANCEIRO", 150}},
        {QStringLiteral("ORIGEM_CONTABIL"), {"Origem_Contabil", 24}},
        {QStringLiteral("CODIGO_CONTA_DEBITO"), {"CONTA_DEBITO", 84}},
        {QStringLiteral("CODIGO_CONTA_CREDITO"), {"CONTA_CREDITO", 88}},
        {QString::fromLatin1(balance::kDetailCauseField), {"CAUSA", 230}},
        {QString::fromLatin1(balance::kDetailNoteField), {"OBSERVACAO", 190}},
        {QStringLiteral("VALOR_DEBITO_FIN"), {"DebitoFin", 100}},
        {QStringLiteral("VALOR_CREDITO_FIN"), {"CreditoFIN", 100}},
        {QStringLiteral("VALOR_CTB_DEBITO"), {"DebitoCTB", 100}},
        {QStringLiteral("VALOR_CTB_CREDITO"), {"CreditoCTB", 100}},
        {QStringLiteral("DIF_DEBITO"), {"DIF_DEBITO", 100}},
        {QStringLiteral("DIF_CREDITO"), {"DIF_CREDITO", 100}},
    };
    QList<GridColumn> columns;
    // The next free position in each band. Every band counts from 0 on its own, so columns of
    // different bands may be mixed in detailShownColumns() and still line up in the order in which
    // they appear within their band.
    int position[4] = {0, 0, 0, 0};
    for (const balance::DetailColumn& c : balance::detailShownColumns()) {
        // Every shown column needs an entry in names. A field that is missing there would get a
        // null name and a width of 0.
        const auto [name, width] = names.value(c.field);
        const int band = int(c.band);
        // The grid's field name for the ledger origin, matched without regard to case.
        const QString field = c.field == QLatin1String("ORIGEM_CONTABIL")
                                  ? QStringLiteral("Origem_Contabil")
                                  : c.field;
        // Caption and field are passed empty and set on the next two lines, because they are
        // QStrings here while the helper takes character literals.
        columns.append(column(name, "", "", band, position[band]++, width));
        columns.back().caption = c.caption;
        columns.back().field = field;
    }
    g.setColumns(columns);
    g.setSummary(QStringLiteral("DATA"), grid::Summary::Count, QString(), QStringLiteral("linhas"));
    g.setFrozenColumns(1);
    // Walks the columns just set, so it has to follow setColumns. Only amounts lie in bands above
    // 0; dates, codes and accounts are in band 0 and get no sum.
    for (const grid::GridColumn& c : g.columns())
        if (c.band > 0)
            g.setSummary(c.name, grid::Summary::Sum, ComparisonColumns::footerAmountFormat());
    g.setEvenRowColor(ComparisonColumns::evenDetailRow());
    // The field and the "S" must match what DetailRowsSource::value returns for a row that moves
    // nothing.
    g.setDimmedRows(DetailRowsSource::kEmptyRowField, QStringLiteral("S"), kDimmed);
}

TF_DetalheDivergenciaContabilFinanceiro::TF_DetalheDivergenciaContabilFinanceiro(QWidget* parent)
    : TF_Consult_Form5(parent), Q_Consulta(shell::Data_Base())
{
    setObjectName(QStringLiteral("F_DetalheDivergenciaContabilFinanceiro"));
    setWindowTitle(QStringLiteral("Conciliação Financeiro X Contabil"));
    // These two buttons come from the base form and have no use here, so they are both hidden and
    // disabled.
    for (ui::SpeedButton* b : {B_Localiza, b_detalhe}) {
        b->hide();
        b->setEnabled(false);
    }
    b_grafico->setEnabled(false);
    // The evidence goes to the financial team: printed, or as a PDF file.
    b_imprime->setHint(QString::fromUtf8("Imprimir a evidência desta divergência"));
    btnExportar = new ui::SpeedButton(QStringLiteral("btnExportar"), QStringLiteral("&Exportar"),
                                      QString::fromUtf8("Salvar a evidência em PDF"), ToolBar1);
    btnExportar->setShowHint(true);
    addToToolBar(btnExportar);
    ui::connectGuarded(b_imprime, &QToolButton::clicked, this,
                       [this] { b_imprimeClick(b_imprime); });
    ui::connectGuarded(btnExportar, &QToolButton::clicked, this,
                       [this] { btnExportarClick(btnExportar); });
    // One printer is kept for the life of the window and passed to each print.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    B_Cancelar = new ui::SpeedButton(QStringLiteral("B_Cancelar"), QStringLiteral("Cancelar"),
                                     QStringLiteral("Interromper a consulta (Esc)"), ToolBar1);
    B_Cancelar->setShowHint(true);
    addToToolBar(B_Cancelar);
    // Hidden while nothing runs. It is handed, with the progress label, to openCancellable when
    // earlier causes are fetched.
    B_Cancelar->hide();
    lblPesquisando = ui::progressLabel(ToolBar1);
    addToToolBar(lblPesquisando);

    pnlFavorecido = new QFrame(this);
    pnlFavorecido->setObjectName(QStringLiteral("pnlFavorecido"));
    // As tall as its wrapped search line needs, never less than the code and name take.
    pnlFavorecido->setMinimumHeight(60);
    pnlFavorecido->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pnlFavorecido->setAutoFillBackground(true);
    QPalette white = pnlFavorecido->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlFavorecido->setPalette(white);
    auto* header = new QGridLayout(pnlFavorecido);
    header->setContentsMargins(12, 8, 12, 8);
    lblCodigo = headerLabel("lblCodigo", QString::fromUtf8("Código"), false, pnlFavorecido);
    lblRazaoSocial =
        headerLabel("lblRazaoSocial", QString::fromUtf8("Razão Social"), false, pnlFavorecido);
    txtCodigo = headerLabel("txtCodigo", QString(), true, pnlFavorecido);
    txtRazaoSocial = headerLabel("txtRazaoSocial", QString(), true, pnlFavorecido);
    header->addWidget(lblCodigo, 0, 0);
    header->addWidget(txtCodigo, 0, 1);
    header->addWidget(lblRazaoSocial, 1, 0);
    header->addWidget(txtRazaoSocial, 1, 1);
    // Which row of which search this is: its kind, period and branches.
    lblBusca = new QLabel(pnlFavorecido);
    lblBusca->setObjectName(QStringLiteral("lblBusca"));
    lblBusca->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The search's line wraps at its separators rather than widen the window.
    lblBusca->setWordWrap(true);
    // Spans both rows, beside the code and the name.
    header->addWidget(lblBusca, 0, 2, 2, 1);
    lblFechamentoAnterior = new QLabel(pnlFavorecido);
    lblFechamentoAnterior->setObjectName(QStringLiteral("lblFechamentoAnterior"));
    lblFechamentoAnterior->setWordWrap(true);
    lblFechamentoAnterior->hide();
    // Takes a third row across all three columns; hidden until mostraFechamentoAnterior fills it.
    header->addWidget(lblFechamentoAnterior, 2, 0, 1, 3);
    // Spare width is split one part to the code and name, two parts to the search line, which is
    // the longer text.
    header->setColumnStretch(1, 1);
    header->setColumnStretch(2, 2);
    clientLayout()->addWidget(pnlFavorecido);

    // The causes of the row's differences, filled by mostraCausas, beside the chart.
    pnlCausas = new QFrame(this);
    pnlCausas->setObjectName(QStringLiteral("pnlCausas"));
    auto* panel = new QHBoxLayout(pnlCausas);
    panel->setContentsMargins(6, 4, 6, 4);
    auto* causes = new QVBoxLayout;
    tblCausas = new CauseSummaryTable(pnlCausas);
    tblCausas->setObjectName(QStringLiteral("tblCausas"));
    causes->addWidget(tblCausas);
    auto* earlier = new QHBoxLayout;
    btnCausasAnteriores =
        new QPushButton(QString::fromUtf8("Causas do período anterior"), pnlCausas);
    btnCausasAnteriores->setObjectName(QStringLiteral("btnCausasAnteriores"));
    lblCausasAnteriores = new QLabel(pnlCausas);
    lblCausasAnteriores->setObjectName(QStringLiteral("lblCausasAnteriores"));
    earlier->addWidget(btnCausasAnteriores);
    earlier->addWidget(lblCausasAnteriores, 1);
    causes->addLayout(earlier);
    tblCausasAnteriores = new CauseSummaryTable(pnlCausas);
    tblCausasAnteriores->setObjectName(QStringLiteral("tblCausasAnteriores"));
    tblCausasAnteriores->hide();
    causes->addWidget(tblCausasAnteriores);
    // Takes up the spare height, so that the tables stay at the top beside the taller chart.
    causes->addStretch(1);
    // The causes take three fifths of a narrow window; the chart keeps at least 400 pixels.
    panel->addLayout(causes, 3);
    chtSaldos = new BalanceHistoryChart(pnlCausas);
    chtSaldos->setObjectName(QStringLiteral("chtSaldos"));
    // The height is fixed and the width runs from 400 to 660 pixels, so the chart keeps readable
    // proportions whatever the window's size. evidence() takes its picture at that size.
    chtSaldos->setFixedHeight(300);
    chtSaldos->setMinimumWidth(400);
    chtSaldos->setMaximumWidth(660);
    chtSaldos->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel->addWidget(chtSaldos, 2, Qt::AlignTop);
    // Stays hidden until mostra finds causes for the row.
    pnlCausas->hide();
    clientLayout()->addWidget(pnlCausas);
    ui::connectGuarded(btnCausasAnteriores, &QPushButton::clicked, this,
                       [this] { btnCausasAnterioresClick(btnCausasAnteriores); });

    grdDebitos = new grid::BandedGrid(this);
    grdDebitos->setObjectName(QStringLiteral("grdDebitos"));
    setUpDetailGrid(*grdDebitos);
    // The stretch factor gives the grid all the height that the header and the causes leave.
    clientLayout()->addWidget(grdDebitos, 1);

    // Only sets the statement; nothing is opened here.
    Q_Consulta.setSql(balance::detailStatement());
    // Its grid, the causes and the chart; never larger than the screen it opens on.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1337, 838);
    // Wanted are 1107 + 230 = 1337 by 501 + 37 + 300 = 838 pixels. On a screen with 1280 by 800
    // available, the window opens at 1280 by 800.
    resize(std::min(1107 + 230, room.width()), std::min(501 + 37 + 300, room.height()));
}

// Q_Consulta is a member and is destroyed before the base class deletes the child widgets. The
// source built over it is taken from the grid first, so the grid is not left with a source whose
// query is gone.
TF_DetalheDivergenciaContabilFinanceiro::~TF_DetalheDivergenciaContabilFinanceiro()
{
    grdDebitos->setSource(nullptr);
}

void TF_DetalheDivergenciaContabilFinanceiro::FormCreate(QObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
}

// Gives the six amount fields two decimals and a thousands separator. mostra calls it itself,
// before it builds the grid's source.
void TF_DetalheDivergenciaContabilFinanceiro::Q_ConsultaAfterOpen()
{
    for (const char* field : {"VALOR_CREDITO_FIN", "VALOR_DEBITO_FIN", "VALOR_CTB_CREDITO",
                              "VALOR_CTB_DEBITO", "DIF_CREDITO", "DIF_DEBITO"})
        Q_Consulta.setDisplayFormat(QString::fromLatin1(field), QStringLiteral(",0.00"));
}

// Fills the window for one counterpart and may be called again for another. It reads Q_Consulta
// but does not open it. The session is kept as a pointer and must live as long as the earlier
// causes may be asked for; the detail is taken over by value. The header and the grid are filled
// in every case, the causes and the chart only when the row has causes.
void TF_DetalheDivergenciaContabilFinanceiro::mostra(balance::SearchSession& session,
                                                     balance::CounterpartDetail detail)
{
    session_ = &session;
    detail_ = std::move(detail);
    Q_ConsultaAfterOpen();
    // Each document's cause, and beside it what the cause adds ("contabilizado em
    // 22/03/2025"), as the tool's OBSERVACAO.
    const balance::DetailRowCauses rowCauses = balance::detailRowCauses(Q_Consulta, detail_.causes);
    // One mark per query row, in the query's order. DetailRowsSource looks the marks up after
    // translating the shown row, so they must not be sorted like the grid.
    std::vector<bool> empty;
    for (int r = 0; r < Q_Consulta.recordCount(); ++r)
        empty.push_back(balance::detailRowIsEmpty(Q_Consulta, r));
    // The texts and the marks are by query row as well; only detailRowOrder decides where a row
    // appears.
    grdDebitos->setSource(std::make_unique<DetailRowsSource>(
        Q_Consulta, balance::detailRowOrder(Q_Consulta), std::move(empty),
        QVector<DetailRowsSource::TextField>{
            {QString::fromLatin1(balance::kDetailCauseField), rowCauses.causes},
            {QString::fromLatin1(balance::kDetailNoteField), rowCauses.notes}}));
    txtCodigo->setText(QString::number(detail_.row.code));
    txtRazaoSocial->setText(detail_.row.name);
    const balance::BalanceParameters& p = detail_.search.parameters;
    // All five texts go into one arg call, so a percent sign in the kind or in a branch code is
    // not taken as a placeholder. The line break puts the kind on a line of its own.
    lblBusca->setText(QStringLiteral("%1\n%2 a %3 · data base %4 · filiais %5")
                          .arg(detail_.row.kind, dayText(p.dataInicial), dayText(p.dataFinal),
                               dayText(p.dataBase),
                               detail_.search.branchCodes.join(QStringLiteral(", "))));

    // Clears what the button fetched for the row shown before; otherwise its causes would stand
    // beside the new row.
    tblCausasAnteriores->hide();
    lblCausasAnteriores->clear();
    const balance::RowCauses* causes = detail_.causes.causesOf(detail_.row.key());
    // Without causes the whole panel goes, chart included, and the chart is not updated.
    // evidence() tests the same condition before it takes the chart's picture.
    if (!causes) {
        pnlCausas->hide();
        return;
    }
    tblCausas->showCauses(*causes);
    // Earlier days to explain only when the difference began before the period.
    btnCausasAnteriores->setVisible(detail_.earlierToExplain());
    // The chart gets the history together with the month to mark, derived from the day since when
    // the row diverges.
    chtSaldos->showHistory(detail_.history,
                           balance::markedMonth(detail_.history, detail_.divergingSince));
    pnlCausas->show();
}

// Builds the report in two parts: a header with the counterpart, the search, the causes and the
// chart, then one line per document. It changes nothing in the window and is made anew for each
// print or export, so a grid reordered in between comes out in its new order.
report::Document TF_DetalheDivergenciaContabilFinanceiro::evidence() const
{
    layouts::EvidenceHeader header;
    const balance::BalanceParameters& p = detail_.search.parameters;
    // The code is filled in first, and the name and kind together in one call, so a "%" in the
    // name cannot swallow the kind.
    header.counterpart = QStringLiteral("%1 - %2 (%3)")
                             .arg(detail_.row.code)
                             .arg(detail_.row.name, detail_.row.kind);
    header.search = QString::fromUtf8("Período %1 a %2 · data base %3 · filiais %4")
                        .arg(dayText(p.dataInicial), dayText(p.dataFinal), dayText(p.dataBase),
                             detail_.search.branchCodes.join(QStringLiteral(", ")));
    if (const balance::RowCauses* causes = detail_.causes.causesOf(detail_.row.key())) {
        for (const balance::CausePart& part : causes->parts) {
            // A part whose amounts are all zero explains nothing and is left out; the total below
            // does not depend on it, as it comes from the row itself.
            if (part.amounts.isZero())
                continue;
            const QString note = balance::causePartNote(part);
            // With a note the line reads "cause (note)", without one just the cause. The false at
            // the end sets these lines apart from the closing total.
            header.causes.append({note.isEmpty() ? balance::causeText(part.cause)
                                                 : QStringLiteral("%1 (%2)").arg(
                                                       balance::causeText(part.cause), note),
                                  part.amounts.opening, part.amounts.debits, part.amounts.credits,
                                  part.amounts.closing, false});
        }
        const balance::Differences& d = causes->row.difference;
        // The row's own difference closes the list, flagged true as the total line. It is taken
        // from the row and not added up from the parts above.
        header.causes.append(
            {QString::fromUtf8("Diferença"), d.opening, d.debits, d.credits, d.closing, true});
        // Renders the widget as it stands, at its present size, so the evidence carries the same
        // chart as the window.
        header.chart = chtSaldos->grab().toImage();
    }
    report::Report layout;
    layouts::buildDetailEvidence(layout, header);

    // The documents as the grid shows them, in its order.
    report::TableDataset documents(layouts::evidenceFields());
    const grid::GridSource* source = grdDebitos->source();
    // Resolves each evidence field to its place in the source once, before the rows are walked. A
    // negative index marks a field without a source column and becomes an empty value, which keeps
    // the remaining values under their own fields.
    QVector<int> fields;
    for (const QString& field : layouts::evidenceFields())
        fields.append(source ? source->fieldIndex(field == QLatin1String("ORIGEM_CONTABIL")
                                                      ? QStringLiteral("Origem_Contabil")
                                                      : field)
                             : -1);
    // Without a source the loop does not run, and the report comes out with no document lines.
    for (int r = 0; source && r < grdDebitos->rowCount(); ++r) {
        // Turns the grid's row into the source's row, so the lines follow the order on screen;
        // reading the source with r directly would ignore it.
        const int row = grdDebitos->sourceRow(r);
        QVariantList values;
        for (int f : std::as_const(fields))
            values.append(f < 0 ? QVariant() : source->value(row, f));
        documents.addRow(values);
    }
    return layout.generate(documents);
}

void TF_DetalheDivergenciaContabilFinanceiro::b_imprimeClick(QObject*)
{
    templates::printWithDialog(evidence(), *printer_);
}

void TF_DetalheDivergenciaContabilFinanceiro::btnExportarClick(QObject*)
{
    const balance::BalanceParameters& p = detail_.search.parameters;
    // The suggested name is made of the code and the month of the final date: code 1234 with a
    // period ending 31/03/2025 gives Evidencia_1234_2025-03.pdf.
    const QString fileName = templates::choosePdfFile(
        QStringLiteral("Exportar"), QStringLiteral("Evidencia_%1_%2.pdf")
                                        .arg(detail_.row.code)
                                        .arg(p.dataFinal.toString(QStringLiteral("yyyy-MM"))));
    // An empty name means that no file was chosen, so nothing is generated or written.
    if (fileName.isEmpty())
        return;
    ui::DialogService& dialogs = ui::Application::instance().dialogs();
    report::writePdf(evidence(), fileName);
    // Comes after writePdf, so an exception while writing leaves the method before success is
    // announced.
    dialogs.message(ui::MessageKind::Information,
                    QString::fromUtf8("Evidência salva em PDF.\nArquivo: %1")
                        .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())),
                    {ui::DialogButton::Ok});
}

// Fetches and shows the causes of the days before the period. There are three outcomes: no result,
// which aborts and leaves the table and label as they were; a result without causes, which hides
// the table and says so; and causes, which fill the table. Repeated clicks run the search again
// through the session.
void TF_DetalheDivergenciaContabilFinanceiro::btnCausasAnterioresClick(QObject*)
{
    // session_ is null until mostra has run. The second test is the one that decides whether the
    // button is visible.
    if (!session_ || !detail_.earlierToExplain())
        return;
    // Makes the session run its statements through this window, with its Cancel button and
    // progress label, while `here` exists. It has to be a named variable: a temporary would end
    // before earlierCauses runs.
    const balance::SearchSession::RunnerScope here(*session_, [this](db::CancellableRun& run) {
        return ui::openCancellable(run, this,
                                   {pnlCausas, grdDebitos, B_Sair, b_imprime, btnExportar},
                                   B_Cancelar, lblPesquisando);
    });
    const std::optional<balance::EarlierCauses> earlier = session_->earlierCauses(detail_);
    // No result at all differs from a result without causes: here nothing is known about the
    // earlier days, so the window must not say that there was no difference.
    if (!earlier)
        throw Abort();
    const QString period =
        QString::fromUtf8("de %1 a %2")
            .arg(dayText(earlier->period.dataInicial), dayText(earlier->period.dataFinal));
    // The causes may be absent or present without parts; both mean that there is nothing to list.
    // The table is hidden because an earlier click may have left it showing.
    if (!earlier->causes || earlier->causes->parts.isEmpty()) {
        tblCausasAnteriores->hide();
        lblCausasAnteriores->setText(QString::fromUtf8("Nenhuma diferença %1").arg(period));
        return;
    }
    tblCausasAnteriores->showCauses(*earlier->causes);
    tblCausasAnteriores->show();
    lblCausasAnteriores->setText(QString::fromUtf8("Causas %1").arg(period));
}

// Sets the line that compares the closing balances of the last close with the opening balances of
// this search, for the financial and the ledger side. It works apart from mostra, which leaves
// this line as it is, so the caller gives it the continuity of the row being shown.
void TF_DetalheDivergenciaContabilFinanceiro::mostraFechamentoAnterior(
    const QString& period, const close::RowContinuity& continuity)
{
    const auto amount = [](const core::Decimal& value) {
        return report::formatNumber(QStringLiteral("#,0.00"), value,
                                    report::FormatSettings::brazilian());
    };
    // One side's text: the closed balance, the opening balance, and a remark only when the two do
    // not continue each other. The amounts go through formatNumber with Brazilian settings,
    // whatever the system's locale.
    const auto side = [&](const char* name, const close::SideContinuity& s) {
        return QString::fromUtf8("%1: saldo final %2 → saldo inicial %3%4")
            .arg(QString::fromUtf8(name), amount(s.closed), amount(s.opening),
                 s.breaks() ? QString::fromUtf8(" (não confere)") : QString());
    };
    lblFechamentoAnterior->setText(QString::fromUtf8("Fechamento de %1 → esta pesquisa. %2 · %3")
                                       .arg(period, side("Financeiro", continuity.financial),
                                            side("Contábil", continuity.ledger)));
    // A break on either side colours the whole line; the text tells which side it is. The colour
    // is set in both cases, so a line once shown as broken returns to dark grey when the next row
    // is in order.
    const bool breaks = continuity.financial.breaks() || continuity.ledger.breaks();
    QPalette p = lblFechamentoAnterior->palette();
    p.setColor(QPalette::WindowText, breaks ? QColor(0xA0, 0x30, 0x00) : QColor(0x30, 0x30, 0x30));
    lblFechamentoAnterior->setPalette(p);
    lblFechamentoAnterior->show();
}

} // namespace finctb::reconciliation
