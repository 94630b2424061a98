#include "balance/BalanceParameters.h"

#include "platform/db/Query.h"

namespace finctb::balance {

namespace {

double flag(bool on)
{
    return on ? 1.0 : 0.0;
}
QString yesNo(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace

void bindBalanceParameters(db::Query& query, const BalanceParameters& p)
{
    query.bindFloat(QStringLiteral("ESPECIE_TITULO"), flag(p.especieTitulo));
    query.bindFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    query.bindDate(QStringLiteral("DATA_INICIAL"), p.dataInicial);
    query.bindDate(QStringLiteral("DATA_FINAL"), p.dataFinal);
    query.bindDate(QStringLiteral("DATA_BASE"), p.dataBase);
    query.bindFloat(QStringLiteral("CLIENTE"), flag(p.cliente));
    query.bindFloat(QStringLiteral("FORNECEDOR"), flag(p.fornecedor));
    query.bindFloat(QStringLiteral("CODIGO_FAVORECIDO"), p.codigoFavorecido);
    query.bindFloat(QStringLiteral("CONTA"), flag(p.conta));
    query.bindText(QStringLiteral("ADIANTAMENTO"), yesNo(p.adiantamento));
    query.bindFloat(QStringLiteral("CONTA_CORRENTE_ENTIDADE"), flag(p.contaCorrenteEntidade));
    query.bindText(QStringLiteral("FAVORECIDO_SEM_SALDO"), yesNo(p.favorecidoSemSaldo));
    query.bindFloat(QStringLiteral("STATUS_DIF"), flag(p.statusDif));
    query.bindText(QStringLiteral("LAYOUT"), p.layout);
}

} // namespace finctb::balance
