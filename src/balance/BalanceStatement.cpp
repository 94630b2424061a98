/*
 * Supplies the texts the balance comparison is built on: its SQL and the code-kinds SQL, both
 * fetched by name from the statement registry, and the names of its result columns. No SQL is
 * written here, so a change to a statement belongs in its registered source. The column list is
 * separate from that SQL and has to be changed together with it.
 */
#include "balance/BalanceStatement.h"

#include "balance/StatementRegistry.h"

namespace finctb::balance {

// The order is part of the contract: the column table in ComparisonColumns.cpp lists the same
// names in the same order, so a column added, removed or moved here needs the same change there.
const QStringList& balanceColumns()
{
    // Built on the first call and kept until the process ends, so callers may hold the returned
    // reference.
    static const QStringList columns{
        QStringLiteral("CODIGO"),
        QStringLiteral("RAZAO_SOCIAL"),
        QStringLiteral("VALOR_ANTERIOR_FINANCEIRO"),
        QStringLiteral("VALOR_CREDITO_FINANCEIRO"),
        QStringLiteral("VALOR_DEBITO_FINANCEIRO"),
        QStringLiteral("VALOR_ATUAL_FINANCEIRO"),
        QStringLiteral("SINAL_ANTERIOR_FINANCEIRO"),
        QStringLiteral("SINAL_ATUAL_FINANCEIRO"),
        QStringLiteral("SINAL_TOTAL_ANT_FINANCEIRO"),
        QStringLiteral("SINAL_TOTAL_AT_FINANCEIRO"),
        QStringLiteral("CODIGO_ANALITICO"),
        QStringLiteral("VALOR_ANTERIOR_CONTABIL"),
        QStringLiteral("VALOR_CREDITO_CONTABIL"),
        QStringLiteral("VALOR_DEBITO_CONTABIL"),
        QStringLiteral("VALOR_ATUAL_CONTABIL"),
        QStringLiteral("SINAL_ANTERIOR_CONTABIL"),
        QStringLiteral("SINAL_ATUAL_CONTABIL"),
        QStringLiteral("SINAL_TOTAL_ANT_CONTABIL"),
        QStringLiteral("SINAL_TOTAL_AT_CONTABIL"),
        QStringLiteral("STATUS"),
        QStringLiteral("STATUS_SALDO"),
        QStringLiteral("DIFERENCA_SALDO"),
        QStringLiteral("USUARIO"),
        QStringLiteral("SINAL_DIFERENCA_SALDO"),
        QStringLiteral("VALOR_ATUAL_FINANCEIRO_TOTAL"),
        QStringLiteral("VALOR_ATUAL_CONTABIL_TOTAL"),
        QStringLiteral("DIFERENCA_SALDO_TOTAL"),
        QStringLiteral("SINAL_DIF_FINANCEIRO_TOTAL"),
        QStringLiteral("SINAL_DIF_CONTABIL_TOTAL"),
        QStringLiteral("SINAL_DIFERENCA_SALDO_TOTAL"),
        QStringLiteral("DIFF_CREDITO"),
        QStringLiteral("DIFF_DEBITO"),
        QStringLiteral("DIFF_VALOR_INICIO"),
        QStringLiteral("DIFF_VALOR_FINAL"),
        QStringLiteral("SINAL_DIFF_VALOR_INICIO"),
        QStringLiteral("SINAL_DIFF_VALOR_FINAL"),
        QStringLiteral("TIPO"),
    };
    return columns;
}

const QStringList& balanceStatement()
{
    return registeredStatement(QStringLiteral("comparison"));
}

const QStringList& codeKindsStatement()
{
    // The name is the registry's key and must match the registered one exactly.
    return registeredStatement(QStringLiteral("code_kinds"));
}

} // namespace finctb::balance
