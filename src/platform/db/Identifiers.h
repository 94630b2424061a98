#pragma once

#include <QString>

namespace finctb::db {

// A name between double quotes with every inner double quote doubled, so any column name
// becomes exactly one identifier of the statement.
inline QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace finctb::db
