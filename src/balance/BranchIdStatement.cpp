/*
 * Supplies the lookup that turns a company and a typed branch code into a branch id and a display
 * name.
 */
#include "balance/BranchIdStatement.h"

namespace finctb::balance {

const QStringList& branchIdStatement()
{
    // The second SELECT has no FROM: code 0 gives its one row, other codes none, so an unknown
    // code 7 returns nothing.
    static const QStringList lines{
        QStringLiteral("SELECT f.id_filial, f.codigo_filial || '-' || e.razao_social razao_filial"),
        QStringLiteral("  FROM talor_fis.filial f, talor_fis.empresa e"),
        QStringLiteral(" WHERE f.codigo_empresa_filial = e.codigo_empresa"),
        QStringLiteral("   AND f.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   AND f.codigo_filial = :codigo_filial"),
        QStringLiteral("   AND f.ativo = 1"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 0, '< Matriz >'"),
        QStringLiteral(" WHERE :codigo_filial = 0"),
    };
    return lines;
}

} // namespace finctb::balance
