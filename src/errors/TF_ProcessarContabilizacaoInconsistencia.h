#pragma once

#include "platform/db/Query.h"
#include "templates/TF_Single_Form5.h"

class QLabel;
class QTableView;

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

    // The report header's company name and period.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    db::Query Q_Inconsistencia;
    grid::RowSnapshotModel* DS_Inconsistencia;
    QWidget* cxGrid1;
    QTableView* cxGrid1DBTableView1;
    QLabel* cxGrid1DBTableView1Footer;

    static const QStringList kInconsistenciaSql;
};

} // namespace finctb::errors

namespace finctb {
// The window of the accounting road while it exists; cleared when it is released.
extern errors::TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
} // namespace finctb
