/*
 * Narrows a detail to the client or the supplier side when one code names both, by running the
 * code kinds statement and comparing its rows with the pair C, F.
 */
#include "balance/DetailSides.h"

#include "balance/BalanceStatement.h"
#include "platform/db/Query.h"

namespace finctb::balance {

QStringList codeKinds(db::Connection& connection, const BalanceParameters& parameters,
                      const OpenQuery& open)
{
    db::Query query(connection);
    query.setSql(codeKindsStatement());
    bindBalanceParameters(query, parameters);
    open(query);
    QStringList kinds;
    for (; !query.eof(); query.next())
        kinds << query.fieldAt(0).asString();
    return kinds;
}

void setDetailSides(db::Connection& connection, BalanceParameters& parameters, const QString& tipo,
                    const OpenQuery& open)
{
    const bool client = tipo == QLatin1String("Cliente");
    // Ambos, or an unknown kind, keeps the search's sides without running a query.
    if (!client && tipo != QLatin1String("Fornecedor"))
        return;
    // Order counts: the list must be exactly C, then F.
    if (codeKinds(connection, parameters, open) !=
        QStringList{QStringLiteral("C"), QStringLiteral("F")})
        return;
    parameters.cliente = client;
    parameters.fornecedor = !client;
}

} // namespace finctb::balance
