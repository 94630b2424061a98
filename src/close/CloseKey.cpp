#include "close/CloseKey.h"

#include "balance/BalanceSearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace finctb::close {

namespace {

template <typename T> QJsonArray sortedUnique(QList<T> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QJsonArray array;
    for (const T& v : values)
        array.append(QJsonValue(v));
    return array;
}

} // namespace

QString CloseKey::filtersOf(const balance::BalanceSearch& search)
{
    const balance::BalanceParameters& p = search.parameters;
    // The resolved branch ids, not the lines as typed: "01" and "1" are the same branch.
    QList<qint64> branches;
    for (double id : search.branchIds)
        branches << qint64(id);
    QJsonObject options{
        {QStringLiteral("cliente"), p.cliente},
        {QStringLiteral("fornecedor"), p.fornecedor},
        {QStringLiteral("favorecido"), qint64(p.codigoFavorecido)},
        {QStringLiteral("conta_corrente_entidade"), p.contaCorrenteEntidade},
        {QStringLiteral("sem_movimento"), p.favorecidoSemSaldo},
        {QStringLiteral("somente_diferencas"), p.statusDif},
        {QStringLiteral("layout"), p.layout},
        {QStringLiteral("somente_contabil"), search.ledgerOnlyBalances},
    };
    QJsonObject filters{
        {QStringLiteral("filiais"), sortedUnique(branches)},
        {QStringLiteral("adiantamento"), p.adiantamento},
        {QStringLiteral("opcoes"), options},
    };
    // Absent, not empty, when the search does not restrict them: an empty list restricts.
    if (p.especieTitulo)
        filters.insert(QStringLiteral("especies"), sortedUnique(search.kinds));
    if (p.conta)
        filters.insert(QStringLiteral("contas"), sortedUnique(search.accounts));
    // QJsonObject keeps its keys sorted, so the text is the same for the same filters.
    return QString::fromUtf8(QJsonDocument(filters).toJson(QJsonDocument::Compact));
}

CloseKey CloseKey::of(const balance::BalanceSearch& search)
{
    const balance::BalanceParameters& p = search.parameters;
    return {p.codigoEmpresa, p.dataInicial, p.dataFinal, p.dataBase, filtersOf(search)};
}

QString periodText(const QDate& start, const QDate& end)
{
    if (start.day() == 1 && end == start.addMonths(1).addDays(-1))
        return start.toString(QStringLiteral("MM/yyyy"));
    return start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           end.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace finctb::close
