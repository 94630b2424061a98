#pragma once

#include <QStringList>

namespace finctb::balance {

// The divergence detail statement: for one counterpart (:CODIGO_FAVORECIDO) and the
// company, branches (key set 4) and period of the comparison, its financial movements and
// its ledger postings side by side, one row per document and date. Reads the parameters
// ESPECIE_TITULO, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_BASE, CLIENTE, FORNECEDOR,
// CODIGO_FAVORECIDO, CONTA, ADIANTAMENTO and CONTA_CORRENTE_ENTIDADE (bindBalanceParameters
// binds them) and the key sets 4, 1 and 3. The rows come unordered. Composed once from
// sql/detail/statement.sql and the files it names; the same lines for the life of the
// process.
const QStringList& detailStatement();

// The 15 result column names, in order, as the statement returns them.
const QStringList& detailColumns();

} // namespace finctb::balance
