#pragma once

#include <QStringList>

namespace finctb::balance {

// The balance comparison statement: fourteen named parameters, the key sets 1, 3 and 4,
// and 36 result columns per counterpart, ordered by RAZAO_SOCIAL, CODIGO. Composed once
// from sql/comparison/statement.sql and the files it names; the same lines for the life of
// the process.
const QStringList& balanceStatement();

// The 36 result column names, in order, as the statement returns them.
const QStringList& balanceColumns();

} // namespace finctb::balance
