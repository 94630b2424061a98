/*
 * Dates opening differences by running the divergence statement over the rows concerned, and
 * explains one counterpart's difference over an earlier period. The rows to date become three
 * parallel arrays bound beside the search's parameters. datingQuery hands the query back unopened,
 * so the caller can run it alone or next to others; applyDating then needs it open. Answers find
 * their way back by code and side letter, which is why the sending and the reading both go through
 * kindOf. rowsOfUndatedCodes and takeDates serve a second pass over what the first left without a
 * date.
 */
#include "balance/DivergenceStart.h"

#include "balance/CauseTables.h"

#include "balance/BalanceParameters.h"
#include "balance/BalanceSearch.h"
#include "balance/BalanceStatement.h"
#include "balance/CausesStatement.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace finctb::balance {

namespace {

// Both the DATAR_LADO array and the lookup of LADO in applyDating use these letters, so a change
// here must match the statement. Whatever is neither "Cliente" nor "Fornecedor", "Ambos" included,
// gives 'A'.
QString kindOf(const QString& tipo)
{
    if (tipo == QLatin1String("Cliente"))
        return QStringLiteral("C");
    if (tipo == QLatin1String("Fornecedor"))
        return QStringLiteral("F");
    return QStringLiteral("A");
}

bool hasOpeningDifference(const RowCauses& row)
{
    return std::any_of(row.parts.cbegin(), row.parts.cend(),
                       [](const CausePart& part) { return part.cause == Cause::OpeningDiffers; });
}

// The rows to date as the statement's three bound arrays: code, side, rows of the code.
struct DatedRows
{
    // Entry i of the three lists describes the same row, so they must be appended to together and
    // keep one length.
    QStringList codes;
    QStringList sides;
    QStringList counts;

    void bind(db::Query& query) const
    {
        // PostgreSQL array literals: codes 12 and 15 give {12,15}, no rows give {}. The elements
        // are integers and single letters, so they need no quoting.
        query.bindText(QStringLiteral("DATAR_CODIGO"), u'{' + codes.join(u',') + u'}');
        query.bindText(QStringLiteral("DATAR_LADO"), u'{' + sides.join(u',') + u'}');
        query.bindText(QStringLiteral("DATAR_LINHAS"), u'{' + counts.join(u',') + u'}');
    }
};

// The rows `dated` picks whose codes fall in `group` of `groups`: the codes dealt out in
// turn, a code's rows together, each row with the number of rows of its code in `rows`.
template <typename Row, typename Picked>
DatedRows datedRowsOf(const QList<Row>& rows, const Picked& dated, int group, int groups,
                      const ComparedRow& (*rowOf)(const Row&))
{
    // Counted over all the rows given, before `dated` filters them: a code with a client and a
    // supplier row counts 2 even if only one of them is to be dated. Passing part of a code's rows
    // would therefore send a wrong count.
    QHash<qint64, int> rowsOfCode;
    for (const Row& row : rows)
        ++rowsOfCode[rowOf(row).code];
    QHash<qint64, int> groupOfCode;
    DatedRows picked;
    for (const Row& row : rows) {
        if (!dated(row))
            continue;
        const ComparedRow& compared = rowOf(row);
        const auto code = groupOfCode.constFind(compared.code);
        // A new code takes its group from the number of distinct codes met before it, and a known
        // code keeps its own: with 2 groups, codes 10, 20, 10, 30 go to 0, 1, 0, 0. This runs
        // before the group is tested, so calls over the same rows number them alike and no row
        // falls in two groups. `groups` must be at least 1.
        const int of = code != groupOfCode.constEnd()
                           ? *code
                           : *groupOfCode.insert(compared.code, int(groupOfCode.size()) % groups);
        if (of != group)
            continue;
        picked.codes << QString::number(compared.code);
        picked.sides << kindOf(compared.tipo);
        picked.counts << QString::number(rowsOfCode.value(compared.code));
    }
    return picked;
}

const ComparedRow& comparedOf(const RowCauses& row)
{
    return row.row;
}

const ComparedRow& comparedOf(const ComparedRow& row)
{
    return row;
}

DatedRows datedRowsOf(const QList<RowCauses>& rows, int group = 0, int groups = 1)
{
    return datedRowsOf<RowCauses>(rows, hasOpeningDifference, group, groups, comparedOf);
}

std::unique_ptr<db::Query> datingQueryOf(db::Connection& connection,
                                         const BalanceParameters& parameters,
                                         const DatedRows& dated)
{
    // No query at all when nothing is to be dated, so callers test the pointer before opening it.
    if (dated.codes.isEmpty())
        return nullptr;
    auto query = std::make_unique<db::Query>(connection);
    query->setName(QStringLiteral("Q_DivergeDesde"));
    query->setSql(divergenceStatement());
    bindBalanceParameters(*query, parameters);
    dated.bind(*query);
    return query;
}

} // namespace

const QStringList& divergenceStatement()
{
    return registeredStatement(QStringLiteral("divergence"));
}

void bindDatedRows(db::Query& query, const QList<RowCauses>& rows)
{
    // One group of one, so every row with an opening part is bound; with none the arrays are bound
    // empty.
    datedRowsOf(rows).bind(query);
}

std::unique_ptr<db::Query> datingQuery(db::Connection& connection,
                                       const BalanceParameters& parameters,
                                       const QList<RowCauses>& rows, int group, int groups)
{
    return datingQueryOf(connection, parameters, datedRowsOf(rows, group, groups));
}

std::unique_ptr<db::Query> datingQuery(db::Connection& connection,
                                       const BalanceParameters& parameters,
                                       const QList<ComparedRow>& rows, int group, int groups)
{
    // Without causes yet, a nonzero opening difference on a divergent row stands in for
    // Cause::OpeningDiffers. Some of these rows may turn out to have theirs carried by documents;
    // applyDating finds no opening part there and drops the answer.
    const auto openingDiffers = [](const ComparedRow& row) {
        return row.divergent && row.difference.opening != core::Decimal();
    };
    return datingQueryOf(connection, parameters,
                         datedRowsOf<ComparedRow>(rows, openingDiffers, group, groups, comparedOf));
}

void applyDating(db::Query& query, QList<RowCauses>& rows)
{
    QHash<QPair<qint64, QString>, DivergenceStart> since;
    for (query.first(); !query.eof(); query.next()) {
        // A valid ANTES_DE means the difference is older than the days looked at, and sets
        // `before`; otherwise DIVERGE_DESDE is the first differing day itself.
        const QDate before = query.field(QStringLiteral("ANTES_DE")).asDate();
        since.insert({query.field(QStringLiteral("CODIGO")).asInteger(),
                      query.field(QStringLiteral("LADO")).asString()},
                     before.isValid()
                         ? DivergenceStart{before, true}
                         : DivergenceStart{query.field(QStringLiteral("DIVERGE_DESDE")).asDate()});
    }
    for (RowCauses& row : rows) {
        const auto found = since.constFind({row.row.code, kindOf(row.row.tipo)});
        // A row without an answer keeps the date it has, so the queries of several groups can be
        // applied one after another.
        if (found == since.constEnd())
            continue;
        for (CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers)
                part.divergingSince = *found;
    }
}

QList<RowCauses> rowsOfUndatedCodes(const QList<RowCauses>& rows)
{
    QSet<qint64> undated;
    for (const RowCauses& row : rows)
        for (const CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers && !part.divergingSince)
                undated.insert(row.row.code);
    // Rows already dated come along when they share the code, because the row count sent with each
    // must cover the whole code.
    QList<RowCauses> of;
    for (const RowCauses& row : rows)
        if (undated.contains(row.row.code))
            of << row;
    return of;
}

void takeDates(const QList<RowCauses>& from, QList<RowCauses>& into)
{
    // Keyed by `tipo` itself, since both lists carry it. Rows still undated in `from` leave those
    // of `into` untouched.
    QHash<QPair<qint64, QString>, DivergenceStart> since;
    for (const RowCauses& row : from)
        for (const CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers && part.divergingSince)
                since.insert({row.row.code, row.row.tipo}, *part.divergingSince);
    for (RowCauses& row : into) {
        const auto found = since.constFind({row.row.code, row.row.tipo});
        if (found == since.constEnd())
            continue;
        for (CausePart& part : row.parts)
            if (part.cause == Cause::OpeningDiffers)
                part.divergingSince = *found;
    }
}

void dateOpeningDifferences(db::Connection& connection, const BalanceParameters& parameters,
                            QList<RowCauses>& rows, const OpenQuery& open)
{
    const std::unique_ptr<db::Query> query = datingQuery(connection, parameters, rows);
    if (!query)
        return;
    open(*query);
    applyDating(*query, rows);
}

BalanceParameters earlierPeriod(const BalanceParameters& parameters, const QDate& since)
{
    BalanceParameters earlier = parameters;
    earlier.dataInicial = since;
    // A period from 01/04/2024 with `since` 20/02/2024 gives 20/02 to 31/03/2024. `since` must
    // precede the period, or the end falls before the start.
    earlier.dataFinal = parameters.dataInicial.addDays(-1);
    // Both filters are set so that the counterpart's row is listed even if it agrees or had no
    // movement in those days.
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
        // The block ends this query before explainDifferences opens its own statements on the
        // connection.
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
    // Fails on no row, and on two rows of which neither is of the kind asked for, as nothing tells
    // which to take.
    if (rows.size() != 1)
        return std::nullopt;
    // A row that agrees is still an answer, with no parts, unlike nullopt.
    if (!rows.first().divergent)
        return RowCauses{rows.first(), {}};
    return explainDifferences(connection, parameters, rows, open).value(0);
}

} // namespace finctb::balance
