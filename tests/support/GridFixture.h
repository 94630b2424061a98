#pragma once

#include "platform/grid/BandedGrid.h"
#include "support/AmountFields.h"

#include <QStringList>
#include <memory>

namespace finctb::test {

// The consultation's bands and fourteen columns: code (with the row count), name, and the
// twelve amounts (with sums "#,0.00").
void setConsultationLayout(grid::BandedGrid& grid);

// Rows of code, name and twelve amounts given in thousandths, as the database would hold
// them; amounts get the display format ",0.00".
std::unique_ptr<grid::TableSource> consultationRows(const QList<QList<qint64>>& thousandths);

// The sum of amounts in thousandths as the footer shows it: rounded half away from zero to
// cents, grouped by thousands with '.', decimals after ','. Written apart from the
// library's own formatting on purpose.
QString handSum(const QList<qint64>& thousandths);

} // namespace finctb::test
