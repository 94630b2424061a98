#include "balance/ComparisonParts.h"

#include "balance/SqlComposer.h"
#include "platform/db/Query.h"

#include <QHash>
#include <stdexcept>

namespace finctb::balance {

namespace {

// An array literal of the column's values: every value quoted, so that no text can end an
// element or the array early.
QString arrayLiteral(const db::Query& rows, int column)
{
    QString literal;
    literal.reserve(rows.recordCount() * 12 + 2);
    literal += u'{';
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (row > 0)
            literal += u',';
        const db::Field value = rows.cell(row, column);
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

// The part's rows as a relation: one array parameter per column, unnested side by side, the
// columns under the part's own names and types.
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
    static const std::vector<ComparisonPart> parts = [] {
        std::vector<ComparisonPart> list;
        for (const char* fragment :
             {"comparison/payable_projection", "comparison/receivable_projection",
              "comparison/accounting_figures"}) {
            const QString name = QString::fromLatin1(fragment);
            list.push_back({name, sql::compose(name, sql::Purpose::Comparison).split(u'\n')});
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
    QHash<QString, QString> fragments;
    for (std::size_t p = 0; p < parts.size(); ++p)
        fragments.insert(parts[p].fragment, rowsFragment(p, *partRows[p]));
    const QString text =
        sql::compose(QStringLiteral("comparison/statement"), sql::Purpose::Comparison,
                     [&fragments](const QString& name) -> std::optional<QString> {
                         if (const auto it = fragments.constFind(name); it != fragments.constEnd())
                             return *it;
                         return sql::compiledFragment(name);
                     });
    query.setSql(text.split(u'\n'));
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (int c = 0; c < partRows[p]->fieldCount(); ++c)
            query.bindText(parameterName(p, c), arrayLiteral(*partRows[p], c));
}

} // namespace finctb::balance
