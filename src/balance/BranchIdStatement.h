#pragma once

#include <QStringList>

namespace finctb::balance {

// Q_Id: the branch id of one branch code of a company (parameters codigo_empresa as a
// float, codigo_filial as text); code 0 always gives id 0, the head office, after any
// active branch of that code. Columns id_filial and razao_filial; read the first row.
const QStringList& branchIdStatement();

} // namespace finctb::balance
