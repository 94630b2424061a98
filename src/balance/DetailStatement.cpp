/*
 * Hands out the detail's registered SQL text and the names of its result columns, both as
 * references to shared lists.
 */
#include "balance/DetailStatement.h"

#include "balance/StatementRegistry.h"

namespace finctb::balance {

const QStringList& detailColumns()
{
    // Built on the first call and shared from then on. The order must follow the statement's
    // result columns, so change both together.
    static const QStringList columns{
        QStringLiteral("DOCUMENTO"),
        QStringLiteral("DATA"),
        QStringLiteral("SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("ORIGEM_CONTABIL"),
        QStringLiteral("ORIGEM_FINANCEIRO"),
        QStringLiteral("ORIGEM_ANALITICA"),
        QStringLiteral("CODIGO_ANALITICO"),
        QStringLiteral("VALOR_CREDITO_FIN"),
        QStringLiteral("VALOR_DEBITO_FIN"),
        QStringLiteral("VALOR_CTB_CREDITO"),
        QStringLiteral("VALOR_CTB_DEBITO"),
        QStringLiteral("DIF_CREDITO"),
        QStringLiteral("DIF_DEBITO"),
        QStringLiteral("CODIGO_CONTA_DEBITO"),
        QStringLiteral("CODIGO_CONTA_CREDITO"),
    };
    return columns;
}

const QStringList& detailStatement()
{
    return registeredStatement(QStringLiteral("detail"));
}

} // namespace finctb::balance
