/*
 * Builds the cause columns that are written after a comparison's or an open detail's own columns.
 * Each function returns the column names with a callback that is asked for one result row at a
 * time and answers with no line, one or several. The callbacks keep references to the result, the
 * query and the cause tables, so those objects must outlive the returned ExtraColumns.
 */
#include "CauseColumns.h"

#include "balance/CauseTables.h"
#include "balance/UnlistedRows.h"
#include "platform/db/Query.h"

namespace finctb::tools {

namespace {

// Ignores case, since a field's name may come back in another case than it is asked for; -1 when
// no field has the name.
int columnOf(const db::Query& query, QLatin1String name)
{
    for (int c = 0; c < query.fieldCount(); ++c)
        if (query.fieldAt(c).name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

ExtraColumns comparisonCauses(const balance::ComparisonResult& result,
                              const balance::CauseTables& causes)
{
    // The numeric positions count from CAUSA as 0, so 1 to 4 are the four amounts, while CAUSA and
    // OBSERVACAO stay texts.
    return {{QStringLiteral("CAUSA"), QStringLiteral("CAUSA_ANTERIOR"),
             QStringLiteral("CAUSA_DEBITO"), QStringLiteral("CAUSA_CREDITO"),
             QStringLiteral("CAUSA_ATUAL"), QStringLiteral("OBSERVACAO")},
            {1, 2, 3, 4},
            [&result, &causes](int row) {
                QList<QStringList> lines;
                const balance::ComparisonRow& compared = result.row(row);
                // The whole difference of a ledger-only row is its single cause, so the cause
                // tables are not asked about it.
                if (compared.ledgerOnly) {
                    const balance::Amounts d = compared.difference();
                    lines << QStringList{balance::ledgerOnlyCause(), d.opening.toString(),
                                         d.debits.toString(),        d.credits.toString(),
                                         d.closing.toString(),       QString()};
                    return lines;
                }
                const balance::RowCauses* explained = causes.causesOf(compared.key());
                if (!explained)
                    return lines;
                for (const balance::CausePart& part : explained->parts)
                    lines << QStringList{
                        balance::causeText(part.cause),  part.amounts.opening.toString(),
                        part.amounts.debits.toString(),  part.amounts.credits.toString(),
                        part.amounts.closing.toString(), balance::causePartNote(part)};
                return lines;
            }};
}

ExtraColumns detailCauses(const db::Query& detail, const balance::CauseTables& causes)
{
    // Found once for all rows; the callback copies both positions because these locals end with
    // the function.
    const int document = columnOf(detail, QLatin1String("DOCUMENTO"));
    const int date = columnOf(detail, QLatin1String("DATA"));
    return {{QStringLiteral("CAUSA"), QStringLiteral("OBSERVACAO")},
            {},
            [&detail, &causes, document, date](int row) -> QList<QStringList> {
                const QString text = detail.cell(row, document).asString();
                const QDate day = detail.cell(row, date).asDate();
                if (!causes.hasDocument(text, day))
                    return {};
                return {{causes.documentCauses(text, day), causes.documentNotes(text, day)}};
            }};
}

} // namespace finctb::tools
