#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace finctb::db {
class Query;
}

// The comparison statement in independent parts: the receivable side and the payable side,
// each summed per counterpart with its name, and the ledger's figures per analytic code. Each
// part is a statement of its own, composed from the same files as the whole statement, with
// the same parameters and key sets, so the parts can run at the same time on connections that
// share one snapshot. The outer levels (the financial figures per counterpart, the comparison,
// the final filter, the totals and the order) then run once over the parts' rows, in a
// statement that reads no table.
namespace finctb::balance {

struct ComparisonPart
{
    QString fragment; // the file the part is, "comparison/payable_projection"
    QStringList statement;
};

// The parts, the longest first.
const std::vector<ComparisonPart>& comparisonParts();

// Sets `query` to the comparison's outer levels over the parts' rows (partRows[i] holds the
// rows of comparisonParts()[i]) and binds the parameters that carry those rows, one array per
// column. The comparison's own parameters are bound as for the whole statement.
void setOuterStatement(db::Query& query, const std::vector<const db::Query*>& partRows);

} // namespace finctb::balance
