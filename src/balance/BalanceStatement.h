#pragma once

#include <QStringList>

namespace finctb::balance {

// The balance comparison statement: fourteen named parameters, the key sets 1, 3 and 4,
// and 37 result columns per counterpart, ordered by RAZAO_SOCIAL, CODIGO. Composed once
// from sql/comparison/statement.sql and the files it names; the same lines for the life of
// the process.
const QStringList& balanceStatement();

// The 37 result column names, in order, as the statement returns them.
const QStringList& balanceColumns();

// The kinds (LADO: 'C', 'F', 'A') of the comparison's financial rows for the code
// :CODIGO_FAVORECIDO, ordered, with the comparison's parameters and key sets. Composed once
// from sql/comparison/code_kinds.sql.
const QStringList& codeKindsStatement();

} // namespace finctb::balance
