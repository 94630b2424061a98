/*
 * Runs the comparison as separate statements whose rows a final outer statement reads as array
 * parameters. The definitions table yields one of two part lists, chosen by the number of
 * connections; handOutOrder() then sorts that list by estimated time. PartRows holds one bound
 * query per part and counts down the parts of each level; when a level is complete, its rows are
 * bound to the outer queries and its own queries closed. setOuterStatement() does the same binding
 * in one go for rows already gathered. Parts and levels are matched by their fragment text.
 */
#include "balance/ComparisonParts.h"

#include "balance/BalanceParameters.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace finctb::balance {

namespace {

// An array literal of a column's values over several results: every text quoted, so that
// no text can end an element or the array early; a number, digits and signs alone, as it is.
QString arrayLiteral(const std::vector<const db::Query*>& results, int column)
{
    // The first result decides the type for all of them, so the results of one level must have the
    // same columns in the same order.
    const bool number = results.front()->fieldAt(column).type() == db::FieldType::Float;
    int count = 0;
    for (const db::Query* rows : results)
        count += rows->recordCount();
    QString literal;
    // A guess at 12 characters per number and 40 per text, plus the two braces; it only saves
    // reallocations, and a longer literal still grows.
    literal.reserve(qsizetype(count) * (number ? 12 : 40) + 2);
    literal += u'{';
    bool first = true;
    for (const db::Query* rows : results)
        for (int row = 0; row < rows->recordCount(); ++row) {
            if (!first)
                literal += u',';
            // Cleared before the null check below, because a null is an element too and needs a
            // comma after it.
            first = false;
            const db::Field value = rows->cell(row, column);
            if (value.isNull()) {
                // Unquoted, so that it reads as a null element; a text that happens to be NULL is
                // quoted further down and stays a text.
                literal += QLatin1String("NULL");
                continue;
            }
            if (number) {
                literal += value.asString();
                continue;
            }
            QString text = value.asString();
            // Backslashes go first. In the other order the backslash put before a quote would
            // itself be doubled, and the quote would end the element early.
            text.replace(u'\\', QLatin1String("\\\\"));
            text.replace(u'"', QLatin1String("\\\""));
            literal += u'"';
            literal += text;
            literal += u'"';
        }
    literal += u'}';
    return literal;
}

// When the last of the parts would be done, handed out in `order` to `connections`
// connections as ParallelStatements does: each connection that is free takes the next.
double doneWhen(const std::vector<double>& seconds, const std::vector<std::size_t>& order,
                int connections)
{
    // Each entry is the time at which that connection becomes free. With parts of 5, 4 and 3
    // seconds on two connections, the third goes to the one free at 4, which ends at 7, and 7 is
    // the result. At least one connection is needed, as an empty list has no smallest element.
    std::vector<double> freeAt(std::size_t(connections), 0.0);
    for (const std::size_t part : order)
        *std::min_element(freeAt.begin(), freeAt.end()) += seconds[part];
    return *std::max_element(freeAt.begin(), freeAt.end());
}

} // namespace

// Five parts belong to both sets; the set with whole open titles adds two and the one with halves
// adds four, so seven or nine parts run. Each fragment here must also appear in partLevels(),
// since levelOf() searches there without an end check.
const std::vector<PartDefinition>& partDefinitions()
{
    using G = PartGrain;
    const char* const payables = "comparison/payable_projection";
    const char* const receivables = "comparison/receivable_projection";
    const char* const payableRows = "payables/movements";
    const char* const receivableRows = "receivables/movements";
    // The costs: each part alone at scale 100 for a month and for a year
    // (bench/reconciliation/README.md), as a line through both.
    static const std::vector<PartDefinition> definitions{
        {"part.payables_open",
         "payables: open balances",
         "parts/payables",
         payables,
         {{payableRows, "payables/open_movements"}},
         PartSide::Payables,
         G::Whole,
         1.26,
         0.00068},
        {"part.payables_open_even",
         "payables: open balances, even suppliers, carriers",
         "parts/payables",
         payables,
         {{payableRows, "payables/open_movements"}, {"payables/open_share", "parts/even_payables"}},
         PartSide::Payables,
         G::Halves,
         0.80,
         0.0005},
        {"part.payables_open_odd",
         "payables: open balances, odd suppliers",
         "parts/payables",
         payables,
         {{payableRows, "payables/open_title_movements"},
          {"payables/open_share", "parts/odd_payables"}},
         PartSide::Payables,
         G::Halves,
         0.73,
         0.0002},
        {"part.payables_issued",
         "payables: titles issued and abatements",
         "parts/payables",
         payables,
         {{payableRows, "payables/issued_movements"}},
         PartSide::Payables,
         G::Always,
         0.25,
         0.0070},
        {"part.payables_settled",
         "payables: payments, advances, carriers",
         "parts/payables",
         payables,
         {{payableRows, "payables/settled_movements"}},
         PartSide::Payables,
         G::Always,
         0.47,
         0.0049},
        {"part.ledger",
         "ledger",
         "parts/ledger",
         "comparison/accounting_figures",
         {},
         PartSide::Ledger,
         G::Always,
         0.88,
         0.00055},
        {"part.receivables_open",
         "receivables: open titles",
         "parts/receivables",
         receivables,
         {{receivableRows, "receivables/open_movements"}},
         PartSide::Receivables,
         G::Whole,
         1.35,
         0.00027},
        {"part.receivables_open_even",
         "receivables: open titles, even clients",
         "parts/receivables",
         receivables,
         {{receivableRows, "receivables/open_movements"},
          {"receivables/open_share", "parts/even_receivables"}},
         PartSide::Receivables,
         G::Halves,
         0.70,
         0.00018},
        {"part.receivables_open_odd",
         "receivables: open titles, odd clients",
         "parts/receivables",
         receivables,
         {{receivableRows, "receivables/open_movements"},
          {"receivables/open_share", "parts/odd_receivables"}},
         PartSide::Receivables,
         G::Halves,
         0.70,
         0.00009},
        {"part.receivables_issued",
         "receivables: titles issued and instructions",
         "parts/receivables",
         receivables,
         {{receivableRows, "receivables/issued_movements"}},
         PartSide::Receivables,
         G::Always,
         0.12,
         0.0042},
        {"part.receivables_received",
         "receivables: receipts",
         "parts/receivables",
         receivables,
         {{receivableRows, "receivables/receipt_movements"}},
         PartSide::Receivables,
         G::Always,
         0.14,
         0.0055},
    };
    return definitions;
}

double estimatedSeconds(const PartDefinition& part, const BalanceParameters& parameters)
{
    // A side switched off, or one counterpart bound, leaves the part next to nothing to read;
    // the order among such parts does not matter.
    const bool off = (part.side == PartSide::Payables && !parameters.fornecedor) ||
                     (part.side == PartSide::Receivables && !parameters.cliente);
    if (off || parameters.codigoFavorecido != 0)
        return 0;
    // Both end dates count: 1 to 31 January is 30 days apart and gives 31. The lower bound of 1
    // keeps reversed dates from producing a negative time.
    const qint64 days =
        std::max<qint64>(1, parameters.dataInicial.daysTo(parameters.dataFinal) + 1);
    // For the payables issued part, 31 days give 0.25 + 0.0070 * 31 = 0.467, and 365 days give
    // 2.805, so a part that is short for a month can be among the longest for a year.
    return part.fixedSeconds + part.secondsPerDay * double(days);
}

std::vector<std::size_t> handOutOrder(const std::vector<ComparisonPart>& parts,
                                      const BalanceParameters& parameters, int connections)
{
    std::vector<double> seconds;
    for (const ComparisonPart& part : parts)
        seconds.push_back(estimatedSeconds(*part.definition, parameters));
    std::vector<std::size_t> order(parts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // The stable sort keeps parts with equal estimates, such as those at zero, in the order of the
    // definitions.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
    // The order cannot change the finish on a single connection, nor when every part gets a
    // connection at once. Above the limit the factorial growth rules out trying them all: the set
    // of nine parts always goes longest first, while the set of seven has 5,040 orders.
    if (connections < 2 || std::size_t(connections) >= parts.size() ||
        parts.size() > kPartsToTryEveryOrder)
        return order;
    // Longest first can leave a long part for last, the other connections idle meanwhile
    // (the year on two connections: the ledger alone for its last second). With few parts
    // every order is tried, and the one that would be done first by the estimates kept;
    // longest first on a tie.
    std::vector<std::size_t> best = order;
    // Parts of 3, 3, 2, 2 and 2 seconds on two connections end at 7 when handed out longest first,
    // but at 6 in the order 3, 2, 2, 3, 2.
    double bestDone = doneWhen(seconds, order, connections);
    // The permutation runs over positions in `order`, not over part indexes, because
    // next_permutation reaches every arrangement only when it starts from ascending values. With
    // order 2, 0, 1 the positions 0, 2, 1 stand for the parts 2, 1, 0.
    std::vector<std::size_t> positions = order;
    std::iota(positions.begin(), positions.end(), std::size_t(0));
    std::vector<std::size_t> candidate(order.size());
    while (std::next_permutation(positions.begin(), positions.end())) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            candidate[i] = order[positions[i]];
        const double done = doneWhen(seconds, candidate, connections);
        // The margin keeps rounding differences between sums added in another order from passing
        // as an improvement, so a tie stays with longest first.
        if (done < bestDone - 1e-9) {
            bestDone = done;
            best = candidate;
        }
    }
    return best;
}

const std::vector<PartLevel>& partLevels()
{
    static const std::vector<PartLevel> levels{
        {QStringLiteral("comparison/payable_projection"), QStringLiteral("outer/payable_rows"),
         QStringLiteral("PAGAR_")},
        {QStringLiteral("comparison/accounting_figures"), QStringLiteral("outer/ledger_rows"),
         QStringLiteral("CONTABIL_")},
        {QStringLiteral("comparison/receivable_projection"),
         QStringLiteral("outer/receivable_rows"), QStringLiteral("RECEBER_")},
    };
    return levels;
}

const std::vector<ComparisonPart>& comparisonParts(int connections)
{
    // Takes the parts common to both sets and those of the given grain, keeping the table's order.
    // The pointer to each definition stays valid because the table is static.
    const auto partsOf = [](PartGrain grain) {
        std::vector<ComparisonPart> list;
        for (const PartDefinition& d : partDefinitions()) {
            if (d.grain != PartGrain::Always && d.grain != grain)
                continue;
            const QString key = QString::fromLatin1(d.key);
            list.push_back({QString::fromLatin1(d.name), QString::fromLatin1(d.fragment),
                            registeredStatement(key), key, &d});
        }
        return list;
    };
    // Both lists are built on the first call, whichever is asked for, and live until the program
    // ends, so callers may keep references to them.
    static const std::vector<ComparisonPart> whole = partsOf(PartGrain::Whole);
    static const std::vector<ComparisonPart> halves = partsOf(PartGrain::Halves);
    // Seven connections still get the whole set; eight get the halves.
    return connections >= kConnectionsForHalves ? halves : whole;
}

// Needs at least one result in `rows`, whose first entry supplies the column names. The others are
// read by position, and every array lists the rows in the same sequence, so the elements at one
// index across the arrays form one row.
void bindLevelRows(const std::vector<db::Query*>& outers, const PartLevel& level,
                   const std::vector<const db::Query*>& rows)
{
    for (int c = 0; c < rows.front()->fieldCount(); ++c) {
        // With the prefix PAGAR_, a column named codigo is bound as PAGAR_CODIGO.
        const QString name = level.prefix + rows.front()->fieldAt(c).name().toUpper();
        const QString literal = arrayLiteral(rows, c);
        for (db::Query* outer : outers)
            outer->bindText(name, literal);
    }
}

void setOuterStatement(db::Query& query, const std::vector<ComparisonPart>& parts,
                       const std::vector<const db::Query*>& partRows)
{
    // The two lists are matched by index below, so a difference in length would pair rows with the
    // wrong part or read past the end.
    if (partRows.size() != parts.size())
        throw std::logic_error("the comparison's outer levels need the rows of every part");
    query.setSql(registeredStatement(QStringLiteral("outer")));
    // One relation per level: its parts' rows one after the other.
    for (const PartLevel& level : partLevels()) {
        std::vector<const db::Query*> rows;
        for (std::size_t p = 0; p < parts.size(); ++p)
            if (parts[p].fragment == level.fragment)
                rows.push_back(partRows[p]);
        bindLevelRows({&query}, level, rows);
    }
}

// Keeps a reference to `parts`, so the list must outlive this object. Nothing is executed here:
// the queries are only prepared and bound, and waiting_ ends up holding the number of parts in
// each level.
PartRows::PartRows(const std::vector<ComparisonPart>& parts, db::Connection& connection,
                   const BalanceParameters& parameters)
    : parts_(parts), waiting_(partLevels().size(), 0)
{
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        auto query = std::make_unique<db::Query>(connection);
        query->setName(parts_[p].fragment);
        query->setSql(parts_[p].statement);
        bindBalanceParameters(*query, parameters);
        queries_.push_back(std::move(query));
        ++waiting_[levelOf(p)];
    }
}

// Defined here, where db::Query is a complete type; the header only declares it, and destroying
// the unique_ptr members needs the full definition.
PartRows::~PartRows() = default;

std::size_t PartRows::levelOf(std::size_t part) const
{
    const std::vector<PartLevel>& levels = partLevels();
    std::size_t level = 0;
    while (levels[level].fragment != parts_[part].fragment)
        ++level;
    return level;
}

// Call it once for each finished part, as every call lowers the level's count. The counts have no
// lock, so calls must not overlap. The query is found by its address and must be one of this
// object's.
void PartRows::done(const db::Query& query, const std::vector<db::Query*>& outers)
{
    std::size_t part = 0;
    while (queries_[part].get() != &query)
        ++part;
    const std::size_t level = levelOf(part);
    // In the set of seven, the payables level starts at 3 and is bound on its third call, while
    // the ledger has a single part and is bound on its first.
    if (--waiting_[level] > 0)
        return;
    std::vector<const db::Query*> rows;
    for (std::size_t p = 0; p < parts_.size(); ++p)
        if (levelOf(p) == level)
            rows.push_back(queries_[p].get());
    // Binding comes before closing because it reads the cells of these queries. The rows go in
    // part order, not in the order the parts finished.
    bindLevelRows(outers, partLevels()[level], rows);
    for (std::size_t p = 0; p < parts_.size(); ++p)
        if (levelOf(p) == level)
            queries_[p]->close();
}

} // namespace finctb::balance
