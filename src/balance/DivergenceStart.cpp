#include "balance/DivergenceStart.h"

#include "balance/CauseTables.h"

#include "balance/BalanceParameters.h"
#include "balance/BalanceSearch.h"
#include "balance/BalanceStatement.h"
#include "balance/CausesStatement.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>

namespace finctb::balance {

namespace {

// The key set of the codes whose opening difference is dated.
constexpr int kCodes = 5;

QString kindOf(const QString& tipo)
{
    if (tipo == QLatin1String("Cliente"))
        return QStringLiteral("C");
    if (tipo == QLatin1String("Fornecedor"))
        return QStringLiteral("F");
    return QStringLiteral("A");
}

} // namespace

const QStringList& divergenceStatement()
{
    return registeredStatement(QStringLiteral("divergence"));
}

const QStringList& wholeSearchDivergenceStatement()
{
    return registeredStatement(QStringLiteral("divergence.whole"));
}

void dateOpeningDifferences(db::Connection& connection, const BalanceParameters& parameters,
                            QList<RowCauses>& rows, const OpenQuery& open)
{
    const QList<qint64> codes = codesWithOpeningDifference(rows);
    if (codes.isEmpty())
        return;
    fillKeySet(connection, kCodes, codes);

    db::Query query(connection);
    query.setName(QStringLiteral("Q_DivergeDesde"));
    // One code bound reads that code's rows alone; every code at once joins on the code.
    query.setSql(parameters.codigoFavorecido == 0 ? wholeSearchDivergenceStatement()
                                                  : divergenceStatement());
    bindBalanceParameters(query, parameters);
    open(query);
    QHash<QPair<qint64, QString>, DivergenceStart> since;
    for (; !query.eof(); query.next()) {
        const QDate before = query.field(QStringLiteral("ANTES_DE")).asDate();
        since.insert({query.field(QStringLiteral("CODIGO")).asInteger(),
                      query.field(QStringLiteral("LADO")).asString()},
                     before.isValid()
                         ? DivergenceStart{before, true}
                         : DivergenceStart{query.field(QStringLiteral("DIVERGE_DESDE")).asDate()});
    }

    for (RowCauses& row : rows) {
        const auto found = since.constFind({row.row.code, kindOf(row.row.tipo)});
        if (found == since.constEnd())
            continue;
        for (CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers)
                part.divergingSince = *found;
    }
}

BalanceParameters earlierPeriod(const BalanceParameters& parameters, const QDate& since)
{
    BalanceParameters earlier = parameters;
    earlier.dataInicial = since;
    earlier.dataFinal = parameters.dataInicial.addDays(-1);
    earlier.statusDif = false;
    earlier.favorecidoSemSaldo = true;
    return earlier;
}

std::optional<RowCauses> explainCounterpart(db::Connection& connection,
                                            const BalanceParameters& parameters,
                                            const QString& tipo, const OpenQuery& open)
{
    QList<ComparedRow> rows;
    {
        db::Query comparison(connection);
        comparison.setName(QStringLiteral("Q_Comparacao"));
        comparison.setSql(balanceStatement());
        bindBalanceParameters(comparison, parameters);
        open(comparison);
        BalanceSearch search;
        search.parameters = parameters;
        const ComparisonResult result = ComparisonResult::read(comparison, search);
        for (const ComparisonRow& row : result.rows())
            if (row.code == static_cast<qint64>(parameters.codigoFavorecido))
                rows << comparedRowOf(row);
    }
    // The row of the kind asked for; a code's only row when the earlier days know it under
    // another kind (a client alone then, both in the period).
    const auto same = std::find_if(rows.cbegin(), rows.cend(),
                                   [&](const ComparedRow& row) { return row.tipo == tipo; });
    if (same != rows.cend())
        rows = {*same};
    if (rows.size() != 1)
        return std::nullopt;
    if (!rows.first().divergent)
        return RowCauses{rows.first(), {}};
    return explainDifferences(connection, parameters, rows, open).value(0);
}

} // namespace finctb::balance
