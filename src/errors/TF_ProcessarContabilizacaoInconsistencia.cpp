/*
 * Lists the rows of the inconsistency table in a read-only grid with a count below it, and prints
 * the same rows as a report. One query feeds both: DS_Inconsistencia presents its rows to the grid
 * and Q_Relatorio hands them to the report. The constructor builds widgets and report layout and
 * opens the query, while FormCreate fetches the company and period that RelatorioBeforePrint later
 * puts in the report's header. Refreshing goes through reopenQuery, which keeps query, grid and
 * footer in step.
 */
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"

#include "dbutil/Routines.h"
#include "errors/RelatorioInconsistencias.h"
#include "platform/bridge/QueryDataset.h"
#include "platform/core/FormatSettings.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "shell/SharedConnection.h"
#include "templates/ReportPrinting.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QTableView>
#include <QVBoxLayout>

namespace finctb {
errors::TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;
}

namespace finctb::errors {

// descricao is the first 250 characters of descricao_erro, short enough for a grid cell; i.* still
// brings the full text in the same row.
const QStringList TF_ProcessarContabilizacaoInconsistencia::kInconsistenciaSql = {
    QStringLiteral("SELECT i.*, substr(i.descricao_erro, 1, 250) AS descricao"),
    QStringLiteral("  FROM talor_fis.inconsistencia_contabilizacao i"),
    QStringLiteral(" ORDER BY i.data, i.especie"),
};

namespace {

// field is looked up in the open query by reopenQuery; caption holds accented letters and
// therefore has to be converted as UTF-8.
struct GridColumn
{
    const char* name;
    const char* caption;
    const char* field;
    int width; // 0: the rest
};

// An entry's position is its column number in the view. The entry of width 0 has to stay last,
// because the header stretches its last section: the others take 76 + 74 + 69 + 126 + 146 = 491
// pixels and the description gets what remains.
const GridColumn kColumns[] = {
    {"cxGrid1DBTableView1CODIGO_EMPRESA", "Empresa", "CODIGO_EMPRESA", 76},
    {"cxGrid1DBTableView1DATA", "Data", "DATA", 74},
    {"cxGrid1DBTableView1CHAVE", "Chave", "CHAVE", 69},
    {"cxGrid1DBTableView1ESPECIE", "Espécie", "ESPECIE", 126},
    {"cxGrid1DBTableView1DOCUMENTO", "Documento", "DOCUMENTO", 146},
    {"cxGrid1DBTableView1DESCRICAO", "Descrição", "DESCRICAO", 0},
};

} // namespace

// Q_Relatorio is built from Q_Inconsistencia, so the class must go on declaring the query first:
// members are constructed in order of declaration, whatever the order of this list.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(shell::Data_Base()),
      Q_Relatorio(std::make_unique<bridge::QueryDataset>(Q_Inconsistencia)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    DS_Inconsistencia = new grid::RowSnapshotModel(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setAlternatingRowColors(true);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(
        cxGrid1DBTableView1->fontMetrics().height() + 5);
    cxGrid1DBTableView1->setWordWrap(false);
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1Footer = new QLabel(cxGrid1);
    cxGrid1DBTableView1Footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    cxGrid1DBTableView1Footer->setFrameShape(QFrame::StyledPanel);
    cxGrid1DBTableView1Footer->setContentsMargins(4, 2, 4, 2);
    gridLayout->addWidget(cxGrid1DBTableView1, 1);
    gridLayout->addWidget(cxGrid1DBTableView1Footer);
    clientLayout()->addWidget(cxGrid1, 1);

    ToolButton1 = makeDivider(QStringLiteral("ToolButton1"), ToolBar1);
    addToToolBar(ToolButton1);
    B_Imprime = new ui::SpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QString::fromUtf8("Imprimir o relatório"), ToolBar1);
    B_Imprime->setShowHint(true);
    addToToolBar(B_Imprime);
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this,
                       [this] { B_ImprimeClick(B_Imprime); });
    buildRelatorioInconsistencias(Relatorio);
    // A callback instead of fixed text, since sEmpresaContabil and sPeriodoContabil are still
    // empty here; FormCreate fills them.
    Relatorio.setBeforePrint([this] { RelatorioBeforePrint(this); });

    // The text must be set before the first opening, and the opening comes last because
    // reopenQuery uses the model, the view and the footer made above.
    Q_Inconsistencia.setSql(kInconsistenciaSql);
    reopenQuery();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Without a current company EmpresaAtual yields 0, for which NomeEmpresa answers "<Todas>", so the
// header then names all companies.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    db::Connection& database = shell::Data_Base();
    sEmpresaContabil = dbutil::NomeEmpresa(dbutil::EmpresaAtual(database).toDouble(), database);
    // The server's day twice, as the report header has always named the period.
    sPeriodoContabil = formatShortDate(dbutil::DataHoraServidor(database).date()) +
                       QStringLiteral(" a ") +
                       formatShortDate(dbutil::DataHoraServidor(database).date());
}

// The columns are set again after each load, because their field indexes are looked up in the
// result just opened.
void TF_ProcessarContabilizacaoInconsistencia::reopenQuery()
{
    Q_Inconsistencia.close();
    try {
        Q_Inconsistencia.open();
    } catch (...) {
        // Lets the grid follow the query's state after the failed opening before the error goes on
        // to the caller.
        DS_Inconsistencia->reload();
        throw;
    }
    DS_Inconsistencia->reload();
    QVector<int> fields;
    QStringList captions;
    for (const GridColumn& c : kColumns) {
        fields << DS_Inconsistencia->fieldIndex(QString::fromLatin1(c.field));
        captions << QString::fromUtf8(c.caption);
    }
    DS_Inconsistencia->setColumns(fields, captions);
    // Widths come after setColumns, since a column has to exist before it can be sized; the entry
    // of width 0 is left to the stretching.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        if (kColumns[i].width > 0)
            cxGrid1DBTableView1->setColumnWidth(i, kColumns[i].width);
    cxGrid1DBTableView1Footer->setText(footerText());
}

// The report is generated before printWithDialog is entered, so its content is settled before the
// dialog appears. The same printer object serves every print of this window.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    templates::printWithDialog(Relatorio.generate(*Q_Relatorio), *printer_);
}

// The labels are found by name, so these names must match the ones buildRelatorioInconsistencias
// gives them.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    Relatorio.element<report::Label>(QStringLiteral("pplbEmpresa")).setText(sEmpresaContabil);
    Relatorio.element<report::Label>(QStringLiteral("pplbPeriodo")).setText(sPeriodoContabil);
}

// The default locale chooses the separator: 1234 rows read "Total:1.234" under a Brazilian one.
QString TF_ProcessarContabilizacaoInconsistencia::footerText() const
{
    return QStringLiteral("Total:") + QLocale().toString(DS_Inconsistencia->rowCount());
}

} // namespace finctb::errors
