#pragma once

#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "templates/TF_Single_Form5.h"

#include <memory>

class QFrame;
class QLabel;
class QPrinter;
class QTableView;

namespace finctb::bridge {
class QueryDataset;
}
namespace finctb::grid {
class RowSnapshotModel;
}

namespace finctb::errors {

// The inconsistencies recorded by a failed on-line accounting posting, oldest first, with
// their count in the grid's footer. Created, shown and released by TF_Erro.
class TF_ProcessarContabilizacaoInconsistencia : public templates::TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate(QObject* Sender) override;
    // Closes and reopens Q_Inconsistencia and refreshes the grid and its footer.
    void reopenQuery();
    // The footer's text: "Total:" and the row count with thousands separators.
    QString footerText() const;
    // Prints the listed rows as a report, after the print dialog.
    virtual void B_ImprimeClick(QObject* Sender);
    // Fills the report header's company and period.
    void RelatorioBeforePrint(QObject* Sender);
    // The printer B_ImprimeClick prints on.
    QPrinter& printer() const { return *printer_; }

    // The report header's company name and period.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query Q_Inconsistencia;
    grid::RowSnapshotModel* DS_Inconsistencia;
    QWidget* cxGrid1;
    QTableView* cxGrid1DBTableView1;
    QLabel* cxGrid1DBTableView1Footer;
    QFrame* ToolButton1;
    ui::SpeedButton* B_Imprime;
    report::Report Relatorio;

    static const QStringList kInconsistenciaSql;

private:
    std::unique_ptr<bridge::QueryDataset> Q_Relatorio; // the report's rows: the grid's query
    std::unique_ptr<QPrinter> printer_;
};

} // namespace finctb::errors

namespace finctb {
// The window of the accounting road while it exists; cleared when it is released.
extern errors::TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
} // namespace finctb
