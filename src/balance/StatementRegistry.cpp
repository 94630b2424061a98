#include "balance/StatementRegistry.h"

#include "balance/ComparisonParts.h"
#include "balance/SqlComposer.h"

#include <QHash>
#include <stdexcept>

namespace finctb::balance {

namespace {

struct Registry
{
    QStringList names;
    QHash<QString, QStringList> statements;

    void add(const QString& name, const QString& text)
    {
        names << name;
        statements.insert(name, text.split(u'\n'));
    }
};

// A part: its own file over its level, some files read in the place of others (its side's
// movement rows, a share of the open titles).
QString composePart(const PartDefinition& part)
{
    QHash<QString, QString> instead;
    for (const FileInstead& file : part.instead)
        instead.insert(QString::fromLatin1(file.file), QString::fromLatin1(file.instead));
    return sql::compose(QString::fromLatin1(part.file), sql::Purpose::Comparison,
                        [&instead](const QString& name) {
                            return sql::compiledFragment(instead.value(name, name));
                        });
}

// A statement over the comparison's levels (the comparison itself, what its listing leaves
// out) with each level a part computes read from the parts' rows instead.
QString composeOverParts(const QString& file)
{
    QHash<QString, QString> rowsOf;
    for (const PartLevel& level : partLevels())
        rowsOf.insert(level.fragment, level.rows);
    return sql::compose(file, sql::Purpose::Comparison, [&rowsOf](const QString& name) {
        return sql::compiledFragment(rowsOf.value(name, name));
    });
}

const Registry& registry()
{
    static const Registry built = [] {
        using sql::Purpose;
        Registry r;
        r.add(QStringLiteral("comparison"),
              sql::compose(QStringLiteral("comparison/statement"), Purpose::Comparison));
        r.add(QStringLiteral("code_kinds"),
              sql::compose(QStringLiteral("comparison/code_kinds"), Purpose::Comparison));
        r.add(QStringLiteral("detail"),
              sql::compose(QStringLiteral("detail/statement"), Purpose::Detail));
        // The movement branches with their document columns, as the detail reads them.
        r.add(QStringLiteral("causes"),
              sql::compose(QStringLiteral("causes/statement"), Purpose::Detail));
        // A title's break of continuity is named by its document, as the detail shows it.
        r.add(QStringLiteral("continuity"),
              sql::compose(QStringLiteral("continuity/statement"), Purpose::Detail));
        // The movements read for the days before the period carry their documents, as the
        // causes read them.
        // A carrier's latest balance date read for that carrier alone, on each of its days.
        r.add(QStringLiteral("divergence"),
              sql::compose(
                  QStringLiteral("divergence/statement"), Purpose::Detail, [](const QString& name) {
                      return sql::compiledFragment(name == QLatin1String("payables/carrier_latest")
                                                       ? QStringLiteral("divergence/carrier_latest")
                                                       : name);
                  }));
        r.add(QStringLiteral("history"),
              sql::compose(QStringLiteral("history/statement"), Purpose::Comparison));
        r.add(QStringLiteral("unlisted"),
              sql::compose(QStringLiteral("unlisted/statement"), Purpose::Comparison));
        for (const PartDefinition& part : partDefinitions())
            r.add(QString::fromLatin1(part.key), composePart(part));
        r.add(QStringLiteral("outer"), composeOverParts(QStringLiteral("comparison/statement")));
        r.add(QStringLiteral("outer.unlisted"),
              composeOverParts(QStringLiteral("unlisted/statement")));
        return r;
    }();
    return built;
}

} // namespace

const QStringList& statementNames()
{
    return registry().names;
}

const QStringList* findStatement(const QString& name)
{
    const auto& statements = registry().statements;
    const auto found = statements.constFind(name);
    return found == statements.constEnd() ? nullptr : &*found;
}

const QStringList& registeredStatement(const QString& name)
{
    if (const QStringList* statement = findStatement(name))
        return *statement;
    throw std::logic_error("no registered statement " + name.toStdString());
}

} // namespace finctb::balance
