/*
 * Provides the SQL behind the choice of a company and its branches, and a check for affiliates.
 * The two list statements are constant texts built on first use, while isAffiliate runs its own
 * small query on the caller's connection. They share the FILIAL table, where COLIGADA separates an
 * affiliate link (1) from an ordinary branch (0).
 */
#include "balance/CompanyBranches.h"

#include "platform/db/Query.h"

namespace finctb::balance {

const QStringList& companyListStatement()
{
    // NOT EXISTS drops a company that is an ordinary branch of another one; the <> test keeps a
    // company that is listed as its own branch. FM00 pads the code without a leading blank, so
    // code 7 reads "07 - " and the name.
    static const QStringList lines{
        QStringLiteral("SELECT *"),
        QStringLiteral("  FROM (SELECT E.CODIGO_EMPRESA \"Código\","),
        QStringLiteral(
            "               TO_CHAR(E.CODIGO_EMPRESA, 'FM00') || ' - ' || E.RAZAO_SOCIAL EMPRESA,"),
        QStringLiteral(
            "               E.RAZAO_SOCIAL \"RAZAO SOCIAL\", E.CGC, E.INSCRICAO_ESTADUAL,"),
        QStringLiteral("               E.CODIGO_EMPRESA"),
        QStringLiteral("          FROM TALOR_FIS.EMPRESA E"),
        QStringLiteral("         WHERE NOT EXISTS (SELECT 1 FROM TALOR_FIS.FILIAL F"),
        QStringLiteral(
            "                            WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA"),
        QStringLiteral(
            "                              AND F.CODIGO_EMPRESA <> F.CODIGO_EMPRESA_FILIAL"),
        QStringLiteral("                              AND F.COLIGADA = 0)) X"),
        QStringLiteral(
            " WHERE X.\"Código\" IN (SELECT CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS)"),
        QStringLiteral(" ORDER BY X.\"RAZAO SOCIAL\""),
    };
    return lines;
}

const QStringList& branchListStatement()
{
    // The first SELECT finds the company as the affiliate side of a link, the second finds its
    // ordinary branches. ids are listed one higher than stored: id 41 shows as 42, and the head
    // office, id 0 in branchIdStatement, shows as 1. Whoever takes an id from this list has to
    // allow for that shift. The '09' format leaves a blank for the sign, so code 7 reads "( 07) "
    // and the name.
    static const QStringList lines{
        QStringLiteral(
            "SELECT F.ID_FILIAL + 1 ID_FILIAL, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL,"),
        QStringLiteral("       F.CODIGO_FILIAL,"),
        QStringLiteral(
            "       '(' || TO_CHAR(F.CODIGO_FILIAL, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL"),
        QStringLiteral("  FROM TALOR_FIS.FILIAL F"),
        QStringLiteral("  JOIN TALOR_FIS.EMPRESA E ON F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA"),
        QStringLiteral("   AND F.PADRAO = 1 AND F.ATIVO = 1 AND F.COLIGADA = 1"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT F.ID_FILIAL + 1, F.CODIGO_EMPRESA, F.CODIGO_EMPRESA_FILIAL,"),
        QStringLiteral("       F.CODIGO_FILIAL,"),
        QStringLiteral("       '(' || TO_CHAR(F.CODIGO_FILIAL, '09') || ') ' || E.RAZAO_SOCIAL"),
        QStringLiteral("  FROM TALOR_FIS.FILIAL F"),
        QStringLiteral("  JOIN TALOR_FIS.EMPRESA E ON F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND F.PADRAO = 1 AND F.ATIVO = 1 AND F.COLIGADA = 0"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 1, 1, 1, 0, '<Matriz>'"),
        QStringLiteral(" ORDER BY CODIGO_FILIAL"),
    };
    return lines;
}

// Only the presence of a row counts. Unlike the branch list, the probe tests neither ATIVO nor
// PADRAO, so an inactive link also makes the company an affiliate.
bool isAffiliate(db::Connection& connection, double company)
{
    db::Query probe(connection);
    probe.setSql({QStringLiteral("SELECT 1 FROM TALOR_FIS.FILIAL"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA"),
                  QStringLiteral("   AND COLIGADA = 1")});
    probe.bindFloat(QStringLiteral("CODIGO_EMPRESA"), company);
    probe.open();
    return !probe.isEmpty();
}

} // namespace finctb::balance
