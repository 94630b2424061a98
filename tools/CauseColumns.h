#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace finctb::balance {
class CauseTables;
class ComparisonResult;
} // namespace finctb::balance
namespace finctb::db {
class Query;
}

namespace finctb::tools {

// Columns written after a result's own: each result row (by its number) becomes one output
// row per list of cells `rowsOf` gives for it (one row with the cells left empty when it
// gives none). Cells are texts; those of the `numeric` columns are exact decimals, numbers
// in a workbook.
struct ExtraColumns
{
    QStringList names;
    QList<int> numeric;
    std::function<QList<QStringList>(int row)> rowsOf;
};

// The causes of the comparison's divergent rows: CAUSA, its four parts and what it says.
ExtraColumns comparisonCauses(const balance::ComparisonResult& result,
                              const balance::CauseTables& causes);

// The causes of each row of the open detail: CAUSA and OBSERVACAO.
ExtraColumns detailCauses(const db::Query& detail, const balance::CauseTables& causes);

} // namespace finctb::tools
