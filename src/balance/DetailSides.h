#pragma once

#include "balance/BalanceParameters.h"
#include "balance/OpenQuery.h"

#include <QString>
#include <QStringList>

namespace finctb::db {
class Connection;
}

// A client and a supplier may share a code. When they are different counterparts (two
// financial rows of the code, 'Cliente' and 'Fornecedor'), each row of the comparison is
// compared with its own ledger origin; a code's only row ('Cliente', 'Fornecedor' or
// 'Ambos') is compared with every origin searched. The detail of a row reads what the row
// was compared with.
namespace finctb::balance {

// The kinds of the comparison's financial rows for the code in parameters.codigoFavorecido,
// ordered: {"C", "F"} when the code names a client and a different supplier, one of "A",
// "C", "F" for a single row, none without one. The search's key sets must be written on
// `connection`.
QStringList codeKinds(db::Connection& connection, const BalanceParameters& parameters,
                      const OpenQuery& open = openNow);

// Sets the sides (cliente, fornecedor) the detail of the comparison row of kind `tipo` (its
// TIPO: "Cliente", "Fornecedor" or "Ambos") reads: the row's own side when its code has a
// row of each kind, the search's sides otherwise. `parameters` are the row's search with its
// code in codigoFavorecido; the search's key sets must be written on `connection`.
void setDetailSides(db::Connection& connection, BalanceParameters& parameters, const QString& tipo,
                    const OpenQuery& open = openNow);

} // namespace finctb::balance
