#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace finctb::db {
class Query;
}

// The comparison statement in independent parts: each side's open balances and its movements
// of the period, each summed per counterpart with its name, and the ledger's figures per
// analytic code. Each part is a statement of its own, composed from the same files as the
// whole statement, with the same parameters and key sets, so the parts can run at the same
// time on connections that share one snapshot. A counterpart of both parts of one side gets
// a row from each; the outer levels (the financial figures per counterpart, which add up a
// counterpart's rows, the comparison, the final filter, the totals and the order) then run
// once over the parts' rows, in a statement that reads no table.
namespace finctb::balance {

// What a part is; the registry (StatementRegistry.h) composes its statement.
struct PartDefinition
{
    const char* key;       // its registered name, "part.payables_open"
    const char* name;      // "payables: open balances"
    const char* file;      // its own file, "parts/payables": the level over the search's period
    const char* fragment;  // the level the part is, "comparison/payable_projection"
    const char* movements; // the movement rows the side reads, or none
    const char* instead;   // the file read in their place
};

// The parts in the order they are handed out: long ones first, the ledger early enough that
// a connection free after a short part takes it.
const std::vector<PartDefinition>& partDefinitions();

// A level of the comparison that the parts compute, and how the outer statement reads it:
// from the file `rows`, whose array parameters are named `prefix` + the column's name.
struct PartLevel
{
    QString fragment; // "comparison/payable_projection"
    QString rows;     // "outer/payable_rows"
    QString prefix;   // "PAGAR_"
};

// The levels in the order of their first part.
const std::vector<PartLevel>& partLevels();

struct ComparisonPart
{
    QString name;     // "payables: open balances"
    QString fragment; // the level the part is, "comparison/payable_projection"
    QStringList statement;
    QString key; // its registered name
};

// The parts in the order of partDefinitions(), with their registered statements.
const std::vector<ComparisonPart>& comparisonParts();

// Sets `query` to the comparison's outer levels over the parts' rows (the registered
// statement "outer"; partRows[i] holds the rows of comparisonParts()[i]; the parts of one
// level are read as one relation) and binds the parameters that carry those rows, one array
// per column. The comparison's own parameters are bound as for the whole statement.
void setOuterStatement(db::Query& query, const std::vector<const db::Query*>& partRows);

} // namespace finctb::balance
