#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::tools {

struct ReportOptions;

// Columns written after a result's own: each result row becomes one output row per list of
// cells `rowsOf` gives for it (one row with the cells left empty when it gives none).
// Cells are texts; those of the `numeric` columns are exact decimals, numbers in a workbook.
struct ExtraColumns
{
    QStringList names;
    QList<int> numeric;
    std::function<QList<QStringList>(const db::Query& row)> rowsOf;
};

// The causes of the comparison's divergent rows, for the open comparison `query` (its
// search's key sets written on `connection`): CAUSA and its four parts.
ExtraColumns comparisonCauses(db::Connection& connection, const db::Query& query,
                              const ReportOptions& options);

// The causes of each row of the open detail `query`: CAUSA and OBSERVACAO.
ExtraColumns detailCauses(db::Connection& connection, const ReportOptions& options);

} // namespace finctb::tools
