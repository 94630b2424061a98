/*
 * Shows the postings of one counterpart in a banded grid and, above it, splits its differences by
 * cause beside a chart of both balances. abre comes first: it opens Q_Consulta and gives the grid
 * its rows with the cause column blank. mostraCausas then walks those rows to match them with
 * their causes, and keeps the search, the row and the start of the opening difference. From these
 * mostraSaldos picks the months of the chart, and btnCausasAnterioresClick explains the days
 * before the period on request.
 */
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"

#include "balance/BalanceHistory.h"
#include "balance/CausesStatement.h"
#include "balance/DetailStatement.h"
#include "balance/DivergenceStart.h"
#include "dbutil/Routines.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/CancellableOpen.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/BalanceHistoryChart.h"
#include "reconciliation/CauseColumnSource.h"
#include "reconciliation/CauseSummaryTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace finctb::reconciliation {

// Set and cleared by the code that opens the window, not by the window itself.
TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro = nullptr;

namespace {

const QColor kFinanceiro(167, 243, 186);
const QColor kContabil(148, 201, 254);
const QColor kDiferenca(231, 116, 113);
const QColor kEvenRow(219, 219, 219);
// The name CauseColumnSource gives its extra field; the CAUSA column of setUpDetailGrid must ask
// for the same one.
const QString kCause = QStringLiteral("CAUSA");
// The chart shows a year, or every month since the balances parted, up to three years.
constexpr int kChartMonths = 12;
constexpr int kChartMonthsAtMost = 36;

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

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

void setUpDetailGrid(grid::BandedGrid& g)
{
    using grid::GridBand;
    using grid::GridColumn;
    g.setBands({GridBand{QString(), QColor(), 522 + 230},
                GridBand{QStringLiteral("Financeiro"), kFinanceiro, 212},
                GridBand{QStringLiteral("Contabil"), kContabil, 191},
                GridBand{QString::fromUtf8("Diferença"), kDiferenca, 178}});
    const Qt::Alignment centred = Qt::AlignCenter;
    // The name identifies the column within the grid and the field says what it reads:
    // CONTA_DEBITO shows CODIGO_CONTA_DEBITO. The footer below is set by name.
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
    g.setColumns({
        // Wide enough for a whole date; the origin gives up the difference.
        column("DATA", "Data", "DATA", 0, 0, 66),
        column("SEQUENCIAL_TITULO_RECEBER", "Título", "SEQUENCIAL_TITULO_RECEBER", 0, 1, 76),
        column("DOCUMENTO", "Documento", "DOCUMENTO", 0, 2, 90),
        column("ORIGEM_FINANCEIRO", "Origem", "ORIGEM_FINANCEIRO", 0, 3, 109),
        column("Origem_Contabil", "O", "Origem_Contabil", 0, 4, 24),
        column("CONTA_DEBITO", "Conta Débito", "CODIGO_CONTA_DEBITO", 0, 5, 77),
        column("CONTA_CREDITO", "Conta Crédito", "CODIGO_CONTA_CREDITO", 0, 6, 70),
        column("CAUSA", "Causa", "CAUSA", 0, 7, 230),
        column("DebitoFin", "Débito", "VALOR_DEBITO_FIN", 1, 0, 146),
        column("CreditoFIN", "Crédito", "VALOR_CREDITO_FIN", 1, 1, 144),
        column("DebitoCTB", "Débito", "VALOR_CTB_DEBITO", 2, 0, 68),
        column("CreditoCTB", "Crédito", "VALOR_CTB_CREDITO", 2, 1, 77),
        column("DIF_DEBITO", "Débito", "DIF_DEBITO", 3, 0, 112),
        column("DIF_CREDITO", "Crédito", "DIF_CREDITO", 3, 1, 98),
    });
    // After setColumns, as the loop walks the columns just set. The texts, CAUSA among them, lie
    // in band 0 and so get no sum.
    g.setSummary(QStringLiteral("DATA"), grid::Summary::Count);
    for (const grid::GridColumn& c : g.columns())
        if (c.band > 0)
            g.setSummary(c.name, grid::Summary::Sum, QStringLiteral("#,0.00"));
    g.setEvenRowColor(kEvenRow);
}

TF_DetalheDivergenciaContabilFinanceiro::TF_DetalheDivergenciaContabilFinanceiro(QWidget* parent)
    : TF_Consult_Form5(parent), Q_Consulta(dbutil::Data_Base())
{
    setObjectName(QStringLiteral("F_DetalheDivergenciaContabilFinanceiro"));
    setWindowTitle(QStringLiteral("Conciliação Financeiro X Contabil"));
    // The rows come from abre, so the template's search, detail and print buttons have no use
    // here.
    for (ui::SpeedButton* b : {B_Localiza, b_detalhe, b_imprime}) {
        b->hide();
        b->setEnabled(false);
    }
    b_grafico->setEnabled(false);

    pnlFavorecido = new QFrame(this);
    pnlFavorecido->setObjectName(QStringLiteral("pnlFavorecido"));
    pnlFavorecido->setFixedHeight(60);
    // Without this the frame would let its parent's background through and the white palette would
    // not show.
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
    header->setColumnStretch(1, 1);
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
    // Takes the height the two tables leave, so that they stay at the top beside the taller chart.
    causes->addStretch(1);
    panel->addLayout(causes, 1);
    chtSaldos = new BalanceHistoryChart(pnlCausas);
    chtSaldos->setObjectName(QStringLiteral("chtSaldos"));
    chtSaldos->setFixedSize(660, 300);
    panel->addWidget(chtSaldos, 0, Qt::AlignTop);
    // Hidden until mostraCausas has causes to put in it.
    pnlCausas->hide();
    clientLayout()->addWidget(pnlCausas);
    ui::connectGuarded(btnCausasAnteriores, &QPushButton::clicked, this,
                       [this] { btnCausasAnterioresClick(btnCausasAnteriores); });

    grdDebitos = new grid::BandedGrid(this);
    grdDebitos->setObjectName(QStringLiteral("grdDebitos"));
    setUpDetailGrid(*grdDebitos);
    clientLayout()->addWidget(grdDebitos, 1);

    Q_Consulta.setSql(balance::detailStatement());
    // The 230 is the width of the CAUSA column and the 300 the chart's fixed height, so a change
    // to either belongs here too.
    resize(1107 + 230, 501 + 37 + 300);
}

TF_DetalheDivergenciaContabilFinanceiro::~TF_DetalheDivergenciaContabilFinanceiro()
{
    // Q_Consulta is a member and goes before the base class deletes the child widgets: the grid
    // must let go of it first.
    grdDebitos->setSource(nullptr);
}

void TF_DetalheDivergenciaContabilFinanceiro::FormCreate(QObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
}

void TF_DetalheDivergenciaContabilFinanceiro::Q_ConsultaAfterOpen()
{
    for (const char* field : {"VALOR_CREDITO_FIN", "VALOR_DEBITO_FIN", "VALOR_CTB_CREDITO",
                              "VALOR_CTB_DEBITO", "DIF_CREDITO", "DIF_DEBITO"})
        Q_Consulta.setDisplayFormat(QString::fromLatin1(field), QStringLiteral(",0.00"));
}

void TF_DetalheDivergenciaContabilFinanceiro::abre(const balance::BalanceSearch& search,
                                                   const QString& codigo,
                                                   const QString& razaoSocial)
{
    // The grid's source reads Q_Consulta, so it is dropped before the query closes and set again
    // only once the new rows are there and formatted.
    grdDebitos->setSource(nullptr);
    Q_Consulta.close();
    if (Q_Consulta.connection())
        balance::writeKeySets(*Q_Consulta.connection(), search);
    balance::bindBalanceParameters(Q_Consulta, search.parameters);
    Q_Consulta.open();
    Q_ConsultaAfterOpen();
    // No causes yet: the column stays blank until mostraCausas replaces this source.
    grdDebitos->setSource(std::make_unique<CauseColumnSource>(Q_Consulta, kCause));
    txtCodigo->setText(codigo);
    txtRazaoSocial->setText(razaoSocial);
}

void TF_DetalheDivergenciaContabilFinanceiro::mostraCausas(const balance::BalanceSearch& search,
                                                           const balance::ComparedRow& row)
{
    // Needs abre to have run, as both the connection and the rows matched below are those of
    // Q_Consulta.
    db::Connection& connection = *Q_Consulta.connection();
    balance::writeKeySets(connection, search);
    const QList<balance::CauseDocument> documents =
        balance::readCauseDocuments(connection, search.parameters);

    // The distinct causes of each document and date, in the order read. A document with two
    // entries of one cause and one of another shows two texts, joined with "; ".
    QHash<QPair<QString, QDate>, QStringList> byDocument;
    for (const balance::CauseDocument& d : documents) {
        QStringList& causes = byDocument[{d.document, d.date}];
        const QString text = balance::causeText(d.cause);
        if (!causes.contains(text))
            causes << text;
    }
    // The fields are found by name in capitals, whatever their case or place in the statement.
    int document = -1, date = -1;
    for (int c = 0; c < Q_Consulta.fieldCount(); ++c) {
        const QString name = Q_Consulta.fieldAt(c).name().toUpper();
        if (name == QLatin1String("DOCUMENTO"))
            document = c;
        else if (name == QLatin1String("DATA"))
            date = c;
    }
    // One text per row in the query's order, since CauseColumnSource looks causes up by row
    // number. A row whose document and date have no cause gets an empty text.
    QVector<QString> rowCauses;
    for (int r = 0; r < Q_Consulta.recordCount(); ++r)
        rowCauses << byDocument
                         .value({Q_Consulta.cell(r, document).asString(),
                                 Q_Consulta.cell(r, date).asDate()})
                         .join(QStringLiteral("; "));
    grdDebitos->setSource(std::make_unique<CauseColumnSource>(Q_Consulta, kCause, rowCauses));

    // Only this row is passed, so the first result is the one to show.
    QList<balance::RowCauses> explained = balance::assignCauses({row}, documents);
    search_ = search;
    row_ = row;
    // Cleared before anything can return: with nothing explained, btnCausasAnterioresClick finds
    // no valid date and does nothing.
    divergingSince_ = {};
    tblCausasAnteriores->hide();
    lblCausasAnteriores->clear();
    if (explained.isEmpty()) {
        pnlCausas->hide();
        return;
    }
    // Dates the opening parts, so it comes before the loop that looks for a date. Should several
    // parts carry one, the last is kept.
    balance::dateOpeningDifferences(connection, search.parameters, explained);
    for (const balance::CausePart& part : explained.first().parts)
        if (part.divergingSince)
            divergingSince_ = part.divergingSince->since;
    tblCausas->showCauses(explained.first());
    // Earlier days to explain only when the difference began before the period.
    btnCausasAnteriores->setVisible(divergingSince_.isValid() &&
                                    divergingSince_ < search.parameters.dataInicial);
    mostraSaldos(divergingSince_);
    pnlCausas->show();
}

void TF_DetalheDivergenciaContabilFinanceiro::mostraSaldos(const QDate& divergingSince)
{
    // With a period ending on 31/12/2025 the chart starts on 31/01/2025, twelve months in all. A
    // difference from 10/03/2024 moves the start back to that day; one from 2020 only to
    // 31/01/2023, which makes thirty-six months.
    const QDate end = search_.parameters.dataFinal;
    QDate first = end.addMonths(1 - kChartMonths);
    if (divergingSince.isValid() && divergingSince < first)
        first = std::max(divergingSince, end.addMonths(1 - kChartMonthsAtMost));
    db::Connection& connection = *Q_Consulta.connection();
    balance::writeKeySets(connection, search_);
    chtSaldos->showHistory(balance::readBalanceHistory(connection, search_.parameters, first));
}

void TF_DetalheDivergenciaContabilFinanceiro::btnCausasAnterioresClick(QObject*)
{
    // The same condition that shows the button, tested again in case the call comes by another
    // way.
    if (!divergingSince_.isValid() || divergingSince_ >= search_.parameters.dataInicial)
        return;
    db::Connection& connection = *Q_Consulta.connection();
    balance::writeKeySets(connection, search_);
    // For a difference since 10/03/2024 and a period from 01/01/2025, this covers 10/03/2024 to
    // 31/12/2024.
    const balance::BalanceParameters earlier =
        balance::earlierPeriod(search_.parameters, divergingSince_);
    const std::optional<balance::RowCauses> causes =
        balance::explainCounterpart(connection, earlier, row_.tipo);
    // Worded to complete either message below, the one with causes or the one without.
    const QString period = QString::fromUtf8("de %1 a %2")
                               .arg(dayText(earlier.dataInicial), dayText(earlier.dataFinal));
    if (!causes || causes->parts.isEmpty()) {
        // The table may still hold the causes of a previous click.
        tblCausasAnteriores->hide();
        lblCausasAnteriores->setText(QString::fromUtf8("Nenhuma diferença %1").arg(period));
        return;
    }
    tblCausasAnteriores->showCauses(*causes);
    tblCausasAnteriores->show();
    lblCausasAnteriores->setText(QString::fromUtf8("Causas %1").arg(period));
}

} // namespace finctb::reconciliation
