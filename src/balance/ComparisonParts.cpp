#include "balance/ComparisonParts.h"

#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <stdexcept>

namespace finctb::balance {

namespace {

// An array literal of a column's values over several results: every value quoted, so that
// no text can end an element or the array early.
QString arrayLiteral(const std::vector<const db::Query*>& results, int column)
{
    QString literal;
    literal += u'{';
    bool first = true;
    for (const db::Query* rows : results)
        for (int row = 0; row < rows->recordCount(); ++row) {
            if (!first)
                literal += u',';
            first = false;
            const db::Field value = rows->cell(row, column);
            if (value.isNull()) {
                literal += QLatin1String("NULL");
                continue;
            }
            QString text = value.asString();
            text.replace(u'\\', QLatin1String("\\\\"));
            text.replace(u'"', QLatin1String("\\\""));
            literal += u'"';
            literal += text;
            literal += u'"';
        }
    literal += u'}';
    return literal;
}

} // namespace

const std::vector<PartDefinition>& partDefinitions()
{
    static const std::vector<PartDefinition> definitions{
        {"part.payables_open", "payables: open balances", "parts/payables",
         "comparison/payable_projection", "payables/movements", "payables/open_movements"},
        {"part.payables_period", "payables: the period", "parts/payables",
         "comparison/payable_projection", "payables/movements", "payables/period_only_movements"},
        {"part.ledger", "ledger", "parts/ledger", "comparison/accounting_figures", nullptr,
         nullptr},
        {"part.receivables_open", "receivables: open titles", "parts/receivables",
         "comparison/receivable_projection", "receivables/movements", "receivables/open_movements"},
        {"part.receivables_period", "receivables: the period", "parts/receivables",
         "comparison/receivable_projection", "receivables/movements",
         "receivables/period_only_movements"},
    };
    return definitions;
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

const std::vector<ComparisonPart>& comparisonParts()
{
    static const std::vector<ComparisonPart> parts = [] {
        std::vector<ComparisonPart> list;
        for (const PartDefinition& d : partDefinitions()) {
            const QString key = QString::fromLatin1(d.key);
            list.push_back({QString::fromLatin1(d.name), QString::fromLatin1(d.fragment),
                            registeredStatement(key), key});
        }
        return list;
    }();
    return parts;
}

void setOuterStatement(db::Query& query, const std::vector<const db::Query*>& partRows)
{
    const std::vector<ComparisonPart>& parts = comparisonParts();
    if (partRows.size() != parts.size())
        throw std::logic_error("the comparison's outer levels need the rows of every part");
    query.setSql(registeredStatement(QStringLiteral("outer")));
    // One relation per level: its parts' rows one after the other.
    for (const PartLevel& level : partLevels()) {
        std::vector<const db::Query*> rows;
        for (std::size_t p = 0; p < parts.size(); ++p)
            if (parts[p].fragment == level.fragment)
                rows.push_back(partRows[p]);
        for (int c = 0; c < rows.front()->fieldCount(); ++c)
            query.bindText(level.prefix + rows.front()->fieldAt(c).name().toUpper(),
                           arrayLiteral(rows, c));
    }
}

} // namespace finctb::balance
