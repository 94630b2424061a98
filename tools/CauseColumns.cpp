/*
 * Works out up front why rows differ and indexes the answers in memory, so a row's extra cells
 * come from a hash lookup instead of another statement. The comparison is indexed by code and type
 * and gives one list of cells per cause; the detail is indexed by document and date and folds all
 * causes of a row into one list. The returned functions share ownership of the indexes, which
 * therefore outlive the call that built them.
 */
#include "CauseColumns.h"

#include "ReportOptions.h"

#include "balance/CausesStatement.h"
#include "balance/DivergenceStart.h"
#include "platform/db/Query.h"

#include <QHash>
#include <memory>

namespace finctb::tools {

namespace {

using RowKey = QPair<qint64, QString>;

// Must match the key comparisonCauses stores. The code alone is not enough: one code can have a
// client row and a supplier row, each with its own causes.
RowKey keyOf(const db::Query& row)
{
    return {row.field(QStringLiteral("CODIGO")).asInteger(),
            row.field(QStringLiteral("TIPO")).asString()};
}

using DocumentKey = QPair<QString, QDate>;

} // namespace

ExtraColumns comparisonCauses(db::Connection& connection, const db::Query& query,
                              const ReportOptions& options)
{
    const QList<balance::ComparedRow> rows = balance::comparedRows(query);
    auto causes = std::make_shared<QHash<RowKey, QList<QStringList>>>();
    QList<balance::RowCauses> explained =
        balance::explainDifferences(connection, options.parameters, rows);
    // Has to come before the loop, which turns the parts into text: a later change to `explained`
    // would not reach the cells.
    balance::dateOpeningDifferences(connection, options.parameters, explained);
    for (const balance::RowCauses& row : explained) {
        QList<QStringList>& lines = (*causes)[{row.row.code, row.row.tipo}];
        for (const balance::CausePart& part : row.parts)
            lines << QStringList{balance::causeText(part.cause),  part.amounts.opening.toString(),
                                 part.amounts.debits.toString(),  part.amounts.credits.toString(),
                                 part.amounts.closing.toString(), balance::causePartNote(part)};
    }
    // The numeric positions count from 0 within these names: 1 to 4 are the amounts, 0 and 5 stay
    // text. Names, cells and positions must keep the same order.
    return {{QStringLiteral("CAUSA"), QStringLiteral("CAUSA_ANTERIOR"),
             QStringLiteral("CAUSA_DEBITO"), QStringLiteral("CAUSA_CREDITO"),
             QStringLiteral("CAUSA_ATUAL"), QStringLiteral("OBSERVACAO")},
            {1, 2, 3, 4},
            [causes](const db::Query& row) { return causes->value(keyOf(row)); }};
}

ExtraColumns detailCauses(db::Connection& connection, const ReportOptions& options)
{
    auto causes = std::make_shared<QHash<DocumentKey, QStringList>>();
    auto notes = std::make_shared<QHash<DocumentKey, QStringList>>();
    for (const balance::CauseDocument& d :
         balance::readCauseDocuments(connection, options.parameters)) {
        const DocumentKey key{d.document, d.date};
        const QString cause = balance::causeText(d.cause);
        // Several cause documents can share a number and a date; a repeated text is kept once, in
        // the order first met.
        if (!(*causes)[key].contains(cause))
            (*causes)[key] << cause;
        const QString note = balance::causeNote(d);
        if (!note.isEmpty() && !(*notes)[key].contains(note))
            (*notes)[key] << note;
    }
    return {{QStringLiteral("CAUSA"), QStringLiteral("OBSERVACAO")},
            {},
            [causes, notes](const db::Query& row) -> QList<QStringList> {
                const DocumentKey key{row.field(QStringLiteral("DOCUMENTO")).asString(),
                                      row.field(QStringLiteral("DATA")).asDate()};
                if (!causes->contains(key))
                    return {};
                return {{causes->value(key).join(QStringLiteral("; ")),
                         notes->value(key).join(QStringLiteral("; "))}};
            }};
}

} // namespace finctb::tools
