#pragma once

#include "balance/DifferenceCauses.h"

#include <QTableWidget>

namespace finctb::reconciliation {

// The causes of a row's four differences, one line per cause that moves them ("Não
// explicado" last) and the differences themselves in bold, as tall as its lines.
class CauseSummaryTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit CauseSummaryTable(QWidget* parent = nullptr);

    void showCauses(const balance::RowCauses& causes);
};

} // namespace finctb::reconciliation
