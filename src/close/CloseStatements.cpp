/*
 * Composes the close's SQL statements from compiled-in files on first use and keeps them, split
 * into lines, for the rest of the program. The first call of either public function builds the
 * whole registry by running each listed name through balance::sql::compose, with closeFragment as
 * the reader of the files; later calls only look up. The registry is not changed after that, so
 * the references handed out stay valid.
 */
#include "close/CloseStatements.h"

#include "balance/SqlComposer.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace finctb::close {

namespace {

std::optional<QString> closeFragment(const QString& name)
{
    QFile file(QStringLiteral(":/close/sql/") + name + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

struct Registry
{
    QStringList names;
    QHash<QString, QStringList> statements;
};

const Registry& registry()
{
    // If composing throws, the static stays unbuilt and the next call starts again from nothing.
    static const Registry built = [] {
        Registry r;
        // A name here is also a file name, so a new statement needs both its file and an entry.
        r.names = QStringList{
            QStringLiteral("schema_tables"),
            QStringLiteral("schema_rights"),
            QStringLiteral("current"),
            QStringLiteral("versions"),
            QStringLiteral("last_before"),
            QStringLiteral("insert_close"),
            QStringLiteral("insert_rows"),
            QStringLiteral("insert_causes"),
            QStringLiteral("insert_documents"),
            QStringLiteral("rows"),
            QStringLiteral("causes"),
            QStringLiteral("documents"),
            QStringLiteral("notes"),
            QStringLiteral("current_notes"),
            QStringLiteral("latest_notes_before"),
            QStringLiteral("insert_note"),
            QStringLiteral("sign_offs"),
            QStringLiteral("insert_sign_off"),
        };
        for (const QString& name : r.names)
            r.statements.insert(
                name, balance::sql::compose(name, balance::sql::Purpose::Comparison, closeFragment)
                          .split(u'\n'));
        return r;
    }();
    return built;
}

} // namespace

const QStringList& closeStatementNames()
{
    return registry().names;
}

const QStringList& closeStatement(const QString& name)
{
    const auto found = registry().statements.constFind(name);
    if (found == registry().statements.constEnd())
        throw std::logic_error("no close statement " + name.toStdString());
    return *found;
}

} // namespace finctb::close
