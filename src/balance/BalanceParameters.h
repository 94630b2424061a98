#pragma once

#include <QDate>
#include <QString>

namespace finctb::db {
class Query;
}

namespace finctb::balance {

// The values of the balance comparison statement's parameters. Defaults are those of the
// conference window: every title kind and account, all counterparts, advances left to the
// entry-note branches, freight current account on, detailed layout.
struct BalanceParameters
{
    double codigoEmpresa = 0;
    QDate dataInicial;
    QDate dataFinal;
    QDate dataBase;
    bool cliente = true;
    bool fornecedor = true;
    double codigoFavorecido = 0; // 0: all counterparts
    bool conta = false;          // only the accounts of key set 1
    bool especieTitulo = false;  // only the title kinds of key set 3
    bool adiantamento = false;   // advance titles are ordinary titles ('S')
    bool contaCorrenteEntidade = true;
    bool favorecidoSemSaldo = false; // also counterparts without movement ('S')
    bool statusDif = false;          // only rows with a difference
    QString layout = QStringLiteral("D");
};

// Receives each parameter by name with the type it is bound as.
class ParameterBinder
{
public:
    virtual ~ParameterBinder() = default;
    virtual void bindFloat(const QString& name, double value) = 0;
    virtual void bindText(const QString& name, const QString& value) = 0;
    virtual void bindDate(const QString& name, const QDate& value) = 0;
};

// Binds the fourteen parameters, with the types the windows use: numbers as floats,
// flags as 1 or 0, 'S'/'N' and the layout as text, dates as dates. Also serves the detail
// statement, which reads a subset of the names.
void bindBalanceParameters(db::Query& query, const BalanceParameters& p);
// The same names, types and values, handed to any binder (the psql script writes them).
void bindBalanceParameters(ParameterBinder& binder, const BalanceParameters& p);

} // namespace finctb::balance
