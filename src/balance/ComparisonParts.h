#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <vector>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

// The comparison statement in independent parts: each side's open balances, and its
// movements of the period in two parts by branch (what the period's titles bring, what
// settles them), each summed per counterpart with its name, and the ledger's figures per
// analytic code. With enough connections each side's open titles run in two halves as well.
// Each part is a statement of its own, composed from the same files as the whole statement,
// with the same parameters and key sets, so the parts can run at the same time on
// connections that share one snapshot. A counterpart of several parts of one side gets a row
// from each; the outer levels (the financial figures per counterpart, which add up a
// counterpart's rows, the comparison, the final filter, the totals and the order) then run
// once over the parts' rows, in a statement that reads no table.
namespace finctb::balance {

struct BalanceParameters;

// Which side of the comparison a part reads: a side switched off costs next to nothing.
enum class PartSide
{
    Payables,
    Ledger,
    Receivables
};

// Which set of parts a part belongs to: every set, the one with each side's open titles
// whole, or the one with them in halves.
enum class PartGrain
{
    Always,
    Whole,
    Halves
};

// From how many connections the open titles run in halves: with fewer, the halves would
// only wait for each other, each reading the open titles once more.
constexpr int kConnectionsForHalves = 8;

// A file a part reads in the place of another.
struct FileInstead
{
    const char* file;    // "payables/movements": the movement rows the side reads
    const char* instead; // "payables/open_movements"
};

// What a part is; the registry (StatementRegistry.h) composes its statement.
struct PartDefinition
{
    const char* key;      // its registered name, "part.payables_open"
    const char* name;     // "payables: open balances"
    const char* file;     // its own file, "parts/payables": the level over the search's period
    const char* fragment; // the level the part is, "comparison/payable_projection"
    std::vector<FileInstead> instead;
    PartSide side;
    PartGrain grain;
    // Its time, in seconds at the benchmark's scale 100, as a fixed share and a share per
    // day of the period: the parts' times grow alike with the data, so their order holds at
    // every scale, and the period's length is what moves it.
    double fixedSeconds;
    double secondsPerDay;
};

// Every part either set may run, each level's one after the other.
const std::vector<PartDefinition>& partDefinitions();

// The estimated time of `part` for a search with `parameters`, in the units of
// PartDefinition.
double estimatedSeconds(const PartDefinition& part, const BalanceParameters& parameters);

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
    const PartDefinition* definition;
};

// The parts that run on `connections` connections (at least one), in the order of
// partDefinitions(), with their registered statements.
const std::vector<ComparisonPart>& comparisonParts(int connections);

// Up to how many parts every order of handing them out is tried (8! orders).
constexpr std::size_t kPartsToTryEveryOrder = 8;

// The indexes of `parts` in the order to hand them out for `parameters` on `connections`
// connections, each that is free taking the next: by their estimates, the order whose last
// part would be done first, so that the connections finish close together — the longest
// first, unless another order of at most kPartsToTryEveryOrder parts does better.
std::vector<std::size_t> handOutOrder(const std::vector<ComparisonPart>& parts,
                                      const BalanceParameters& parameters, int connections);

// Binds to each of `outers` the parameters that carry one level's rows (`rows`: the results
// of its parts, read as one relation), one array per column, each array's text built once.
void bindLevelRows(const std::vector<db::Query*>& outers, const PartLevel& level,
                   const std::vector<const db::Query*>& rows);

// Sets `query` to the comparison's outer levels over the parts' rows (the registered
// statement "outer"; partRows[i] holds the rows of parts[i]; the parts of one level are read
// as one relation) and binds the parameters that carry those rows, one array per column. The
// comparison's own parameters are bound as for the whole statement.
void setOuterStatement(db::Query& query, const std::vector<ComparisonPart>& parts,
                       const std::vector<const db::Query*>& partRows);

// The queries of one run's parts, and how their rows reach the outer statement: once every
// part of a level is in, its rows become the outer statement's parameters and are let go,
// while the other parts may still run.
class PartRows
{
public:
    // One query per part, on `connection` (they may run on any connection like it), bound
    // with `parameters`.
    PartRows(const std::vector<ComparisonPart>& parts, db::Connection& connection,
             const BalanceParameters& parameters);
    ~PartRows();
    PartRows(const PartRows&) = delete;
    PartRows& operator=(const PartRows&) = delete;

    db::Query& query(std::size_t part) { return *queries_[part]; }
    // `query`, one of this run's, is in: when it was the last of its level, binds the level's
    // rows to each of `outers` and closes the level's queries.
    void done(const db::Query& query, const std::vector<db::Query*>& outers);

private:
    std::size_t levelOf(std::size_t part) const;

    const std::vector<ComparisonPart>& parts_;
    std::vector<std::unique_ptr<db::Query>> queries_;
    std::vector<int> waiting_; // per level of partLevels(): its parts not in yet
};

} // namespace finctb::balance
