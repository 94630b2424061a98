#include "balance/ComparisonParts.h"

#include "balance/SqlComposer.h"
#include "platform/db/Query.h"

#include <QHash>
#include <stdexcept>

namespace finctb::balance {

namespace {

// An array literal of the column's values: every value quoted, so that no text can end an
// element or the array early.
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

QString quotedName(QString name)
{
    name.replace(u'"', QLatin1String("\"\""));
    return u'"' + name + u'"';
}

QString parameterName(std::size_t part, int column)
{
    return QStringLiteral("PARTE_%1_%2").arg(part + 1).arg(column + 1);
}

// A level's rows as a relation: one array parameter per column, unnested side by side, the
// columns under the names and types of the level's first part.
QString rowsFragment(std::size_t part, const db::Query& rows)
{
    QStringList arrays;
    QStringList names;
    for (int c = 0; c < rows.fieldCount(); ++c) {
        arrays << QStringLiteral("CAST(:%1 AS %2[])")
                      .arg(parameterName(part, c), rows.columnTypeName(c));
        names << quotedName(rows.fieldAt(c).name());
    }
    return QStringLiteral("SELECT * FROM UNNEST(%1) AS PARTE(%2)")
        .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
}

} // namespace

const std::vector<ComparisonPart>& comparisonParts()
{
    struct Definition
    {
        const char* name;
        const char* fragment;
        const char* movements; // the movement rows the side reads, or none
        const char* instead;   // the file read in their place
    };
    static const std::vector<ComparisonPart> parts = [] {
        const Definition definitions[] = {
            {"payables: open balances", "comparison/payable_projection", "payables/movements",
             "payables/open_movements"},
            {"payables: the period", "comparison/payable_projection", "payables/movements",
             "payables/period_only_movements"},
            {"ledger", "comparison/accounting_figures", nullptr, nullptr},
            {"receivables: open titles", "comparison/receivable_projection",
             "receivables/movements", "receivables/open_movements"},
            {"receivables: the period", "comparison/receivable_projection", "receivables/movements",
             "receivables/period_only_movements"},
        };
        std::vector<ComparisonPart> list;
        for (const Definition& d : definitions) {
            const QString movements = QString::fromLatin1(d.movements);
            const QString instead = QString::fromLatin1(d.instead);
            const QString text = sql::compose(
                QString::fromLatin1(d.fragment), sql::Purpose::Comparison,
                [&](const QString& name) {
                    return sql::compiledFragment(d.movements && name == movements ? instead : name);
                });
            list.push_back(
                {QString::fromLatin1(d.name), QString::fromLatin1(d.fragment), text.split(u'\n')});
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
    // One relation per level: its parts' rows one after the other, the columns of its first.
    QStringList levels;
    QHash<QString, std::vector<const db::Query*>> rowsOfLevel;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (!rowsOfLevel.contains(parts[p].fragment))
            levels << parts[p].fragment;
        rowsOfLevel[parts[p].fragment].push_back(partRows[p]);
    }
    QHash<QString, QString> fragments;
    for (qsizetype level = 0; level < levels.size(); ++level)
        fragments.insert(levels[level],
                         rowsFragment(std::size_t(level), *rowsOfLevel[levels[level]].front()));
    const QString text =
        sql::compose(QStringLiteral("comparison/statement"), sql::Purpose::Comparison,
                     [&fragments](const QString& name) -> std::optional<QString> {
                         if (const auto it = fragments.constFind(name); it != fragments.constEnd())
                             return *it;
                         return sql::compiledFragment(name);
                     });
    query.setSql(text.split(u'\n'));
    for (qsizetype level = 0; level < levels.size(); ++level) {
        const std::vector<const db::Query*>& rows = rowsOfLevel[levels[level]];
        for (int c = 0; c < rows.front()->fieldCount(); ++c)
            query.bindText(parameterName(std::size_t(level), c), arrayLiteral(rows, c));
    }
}

} // namespace finctb::balance
