#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"

#include "balance/ComparisonColumns.h"
#include "balance/DetailStatement.h"
#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/CancellableOpen.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/BalanceHistoryChart.h"
#include "reconciliation/CauseColumnSource.h"
#include "reconciliation/CauseSummaryTable.h"
#include "shell/SharedConnection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace finctb::reconciliation {

TF_DetalheDivergenciaContabilFinanceiro* F_DetalheDivergenciaContabilFinanceiro = nullptr;

namespace {

const QString kCause = QStringLiteral("CAUSA");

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
    using balance::Band;
    using balance::ComparisonColumns;
    using grid::GridBand;
    using grid::GridColumn;
    auto styled = [](Band b, int width) {
        return GridBand{ComparisonColumns::band(b).caption, ComparisonColumns::band(b).colour,
                        width};
    };
    g.setBands({styled(Band::Counterpart, 522 + 230), styled(Band::Financial, 212),
                styled(Band::Ledger, 191), styled(Band::Difference, 178)});
    const Qt::Alignment centred = Qt::AlignCenter;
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
    g.setSummary(QStringLiteral("DATA"), grid::Summary::Count);
    for (const grid::GridColumn& c : g.columns())
        if (c.band > 0)
            g.setSummary(c.name, grid::Summary::Sum, ComparisonColumns::footerAmountFormat());
    g.setEvenRowColor(ComparisonColumns::evenDetailRow());
}

TF_DetalheDivergenciaContabilFinanceiro::TF_DetalheDivergenciaContabilFinanceiro(QWidget* parent)
    : TF_Consult_Form5(parent), Q_Consulta(shell::Data_Base())
{
    setObjectName(QStringLiteral("F_DetalheDivergenciaContabilFinanceiro"));
    setWindowTitle(QStringLiteral("Conciliação Financeiro X Contabil"));
    for (ui::SpeedButton* b : {B_Localiza, b_detalhe, b_imprime}) {
        b->hide();
        b->setEnabled(false);
    }
    b_grafico->setEnabled(false);
    B_Cancelar = new ui::SpeedButton(QStringLiteral("B_Cancelar"), QStringLiteral("Cancelar"),
                                     QStringLiteral("Interromper a consulta (Esc)"), ToolBar1);
    B_Cancelar->setShowHint(true);
    addToToolBar(B_Cancelar);
    B_Cancelar->hide();

    pnlFavorecido = new QFrame(this);
    pnlFavorecido->setObjectName(QStringLiteral("pnlFavorecido"));
    pnlFavorecido->setFixedHeight(60);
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
    header->addWidget(lblBusca, 0, 2, 2, 1);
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
    causes->addStretch(1);
    panel->addLayout(causes, 1);
    chtSaldos = new BalanceHistoryChart(pnlCausas);
    chtSaldos->setObjectName(QStringLiteral("chtSaldos"));
    chtSaldos->setFixedSize(660, 300);
    panel->addWidget(chtSaldos, 0, Qt::AlignTop);
    pnlCausas->hide();
    clientLayout()->addWidget(pnlCausas);
    ui::connectGuarded(btnCausasAnteriores, &QPushButton::clicked, this,
                       [this] { btnCausasAnterioresClick(btnCausasAnteriores); });

    grdDebitos = new grid::BandedGrid(this);
    grdDebitos->setObjectName(QStringLiteral("grdDebitos"));
    setUpDetailGrid(*grdDebitos);
    clientLayout()->addWidget(grdDebitos, 1);

    Q_Consulta.setSql(balance::detailStatement());
    resize(1107 + 230, 501 + 37 + 300);
}

TF_DetalheDivergenciaContabilFinanceiro::~TF_DetalheDivergenciaContabilFinanceiro()
{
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

void TF_DetalheDivergenciaContabilFinanceiro::mostra(balance::SearchSession& session,
                                                     balance::CounterpartDetail detail)
{
    session_ = &session;
    detail_ = std::move(detail);
    Q_ConsultaAfterOpen();
    QVector<QString> rowCauses;
    const int document = grid::QuerySource(Q_Consulta).fieldIndex(QStringLiteral("DOCUMENTO"));
    const int date = grid::QuerySource(Q_Consulta).fieldIndex(QStringLiteral("DATA"));
    for (int r = 0; r < Q_Consulta.recordCount(); ++r) {
        const QString text = Q_Consulta.cell(r, document).asString();
        const QDate day = Q_Consulta.cell(r, date).asDate();
        // What the cause adds ("contabilizado em 22/03/2025"), as the tool's OBSERVACAO.
        const QString notes = detail_.causes.documentNotes(text, day);
        const QString causes = detail_.causes.documentCauses(text, day);
        rowCauses << (notes.isEmpty() ? causes : QStringLiteral("%1 (%2)").arg(causes, notes));
    }
    grdDebitos->setSource(std::make_unique<CauseColumnSource>(Q_Consulta, kCause, rowCauses));
    txtCodigo->setText(QString::number(detail_.row.code));
    txtRazaoSocial->setText(detail_.row.name);
    const balance::BalanceParameters& p = detail_.search.parameters;
    lblBusca->setText(QStringLiteral("%1\n%2 a %3 · filiais %4")
                          .arg(detail_.row.kind, dayText(p.dataInicial), dayText(p.dataFinal),
                               detail_.search.branchCodes.join(QStringLiteral(", "))));
    // The documents in the order they happened (the statement returns them unordered).
    grdDebitos->view()->model()->sort(grdDebitos->columnIndex(QStringLiteral("DATA")),
                                      Qt::AscendingOrder);

    tblCausasAnteriores->hide();
    lblCausasAnteriores->clear();
    const balance::RowCauses* causes = detail_.causes.causesOf(detail_.row.key());
    if (!causes) {
        pnlCausas->hide();
        return;
    }
    tblCausas->showCauses(*causes);
    // Earlier days to explain only when the difference began before the period.
    btnCausasAnteriores->setVisible(detail_.earlierToExplain());
    chtSaldos->showHistory(detail_.history,
                           balance::markedMonth(detail_.history, detail_.divergingSince));
    pnlCausas->show();
}

void TF_DetalheDivergenciaContabilFinanceiro::btnCausasAnterioresClick(QObject*)
{
    if (!session_ || !detail_.earlierToExplain())
        return;
    const balance::SearchSession::RunnerScope here(*session_, [this](db::CancellableRun& run) {
        return ui::openCancellable(run, this, {pnlCausas, grdDebitos, B_Sair}, B_Cancelar);
    });
    const std::optional<balance::EarlierCauses> earlier = session_->earlierCauses(detail_);
    if (!earlier)
        throw Abort();
    const QString period =
        QString::fromUtf8("de %1 a %2")
            .arg(dayText(earlier->period.dataInicial), dayText(earlier->period.dataFinal));
    if (!earlier->causes || earlier->causes->parts.isEmpty()) {
        tblCausasAnteriores->hide();
        lblCausasAnteriores->setText(QString::fromUtf8("Nenhuma diferença %1").arg(period));
        return;
    }
    tblCausasAnteriores->showCauses(*earlier->causes);
    tblCausasAnteriores->show();
    lblCausasAnteriores->setText(QString::fromUtf8("Causas %1").arg(period));
}

} // namespace finctb::reconciliation
