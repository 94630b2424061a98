#pragma once

#include "templates/TF_Single_Form5.h"

class QFrame;

namespace finctb::grid {
class RowSnapshotModel;
}

namespace finctb::templates {

// The consultation window: search, details, print and chart buttons, and ordering a grid
// by a clicked column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    // Takes the focus from the field being edited, so its exit handler runs first.
    virtual void B_LocalizaClick(QObject* Sender);
    // Reorders the grid's query by the field of a clicked title and reloads the grid (the
    // grid empties when the reopening fails; the error goes on).
    virtual void CliqueTitulo(grid::RowSnapshotModel& model, int column);

    QFrame* ToolButton1;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
};

} // namespace finctb::templates
