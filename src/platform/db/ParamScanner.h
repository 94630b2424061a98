#pragma once

#include <QString>
#include <QStringList>

namespace finctb::db {

// A statement with its named parameters (":name") turned into positional ones ("$n").
// Every occurrence of a name, in any letter case, takes the same position.
struct ScannedStatement
{
    QString text;      // the statement with $1..$n in place of the names
    QStringList names; // upper-cased names; names[i] is $(i+1)
};

// Skips string literals, quoted identifiers, comments and "::" casts; a name is a letter,
// digit or underscore run after a single colon, so ":1" is a parameter too.
ScannedStatement scanNamedParameters(const QString& sql);

} // namespace finctb::db
