#pragma once

#include <QString>
#include <QStringList>

// Every statement composed from the SQL files under src/balance/sql, by name, each built in
// one place (StatementRegistry.cpp) once for the life of the process:
//   comparison         the balance comparison as one statement
//   code_kinds         the kinds of the comparison's financial rows for one code
//   detail             the divergence detail of one counterpart
//   causes             the causes of the comparison's differences, per document
//   divergence         since when each opening difference of key set 5's codes has been there
//   history            one counterpart's closing balances at each month's end (:MES_INICIAL)
//   unlisted           what the comparison's listing leaves out although it differs
//   part.*             the comparison's independent parts (ComparisonParts.h)
//   outer              the comparison's outer levels over the parts' rows, which it takes as
//                      array parameters (outerParameterPrefix)
namespace finctb::balance {

// The registered names, in the order above.
const QStringList& statementNames();

// The statement called `name`, as lines; nullptr for a name not registered.
const QStringList* findStatement(const QString& name);

// The statement called `name`; throws std::logic_error for a name not registered.
const QStringList& registeredStatement(const QString& name);

} // namespace finctb::balance
