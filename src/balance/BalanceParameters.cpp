/*
 * Turns a BalanceParameters into named, typed parameter values. One overload holds the list of
 * names and hands each value to an abstract binder; the other wraps a query in an adapter and runs
 * the same list. A parameter added to that list therefore reaches queries and other binders alike.
 */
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

// Keeps a reference only, so the query must outlive the binder.
class QueryBinder final : public ParameterBinder
{
public:
    explicit QueryBinder(db::Query& query) : query_(query) {}
    void bindFloat(const QString& name, double value) override { query_.bindFloat(name, value); }
    void bindText(const QString& name, const QString& value) override
    {
        query_.bindText(name, value);
    }
    void bindDate(const QString& name, const QDate& value) override
    {
        query_.bindDate(name, value);
    }

private:
    db::Query& query_;
};

} // namespace

void bindBalanceParameters(db::Query& query, const BalanceParameters& p)
{
    QueryBinder binder(query);
    // The argument is a ParameterBinder, so this picks the other overload and does not recurse.
    bindBalanceParameters(binder, p);
}

void bindBalanceParameters(ParameterBinder& binder, const BalanceParameters& p)
{
    binder.bindFloat(QStringLiteral("ESPECIE_TITULO"), flag(p.especieTitulo));
    binder.bindFloat(QStringLiteral("CODIGO_EMPRESA"), p.codigoEmpresa);
    binder.bindDate(QStringLiteral("DATA_INICIAL"), p.dataInicial);
    binder.bindDate(QStringLiteral("DATA_FINAL"), p.dataFinal);
    binder.bindDate(QStringLiteral("DATA_BASE"), p.dataBase);
    binder.bindFloat(QStringLiteral("CLIENTE"), flag(p.cliente));
    binder.bindFloat(QStringLiteral("FORNECEDOR"), flag(p.fornecedor));
    // Zero is passed on as it is; no special case is made here for "all counterparts".
    binder.bindFloat(QStringLiteral("CODIGO_FAVORECIDO"), p.codigoFavorecido);
    binder.bindFloat(QStringLiteral("CONTA"), flag(p.conta));
    // This flag and FAVORECIDO_SEM_SALDO go out as text: false is 'N' here, but 0.0 for a flag
    // such as CONTA. Changing the helper changes the bound type.
    binder.bindText(QStringLiteral("ADIANTAMENTO"), yesNo(p.adiantamento));
    binder.bindFloat(QStringLiteral("CONTA_CORRENTE_ENTIDADE"), flag(p.contaCorrenteEntidade));
    binder.bindText(QStringLiteral("FAVORECIDO_SEM_SALDO"), yesNo(p.favorecidoSemSaldo));
    binder.bindFloat(QStringLiteral("STATUS_DIF"), flag(p.statusDif));
    binder.bindText(QStringLiteral("LAYOUT"), p.layout);
}

} // namespace finctb::balance
