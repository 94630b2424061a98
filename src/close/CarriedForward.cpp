/*
 * Compares a balance result with the last close before its period and sorts differences into
 * known, new and cleared. The read step fetches that close, its rows and the latest notes from the
 * store, and the constructor does the matching by row key in memory. One pass over the result
 * builds the continuity pairs and the divergent rows; a later one over the closed rows finds what
 * no longer differs, so it needs the complete set of still divergent keys.
 */
#include "close/CarriedForward.h"

#include "close/CloseStore.h"

#include <QSet>

namespace finctb::close {

QString newDifferenceText()
{
    return QStringLiteral("Nova");
}

QString knownSinceText(const QDate& since)
{
    return QStringLiteral("Conhecida desde %1").arg(since.toString(QStringLiteral("MM/yyyy")));
}

QString clearedText()
{
    return QStringLiteral("Regularizada");
}

QString CarriedRow::text() const
{
    return known ? knownSinceText(since) : newDifferenceText();
}

std::optional<CarriedForward> CarriedForward::read(CloseStore& store,
                                                   const balance::ComparisonResult& result)
{
    const balance::BalanceParameters& p = result.search().parameters;
    std::optional<CloseHeader> last = store.lastBefore(p.codigoEmpresa, p.dataInicial);
    if (!last)
        return std::nullopt;
    const QList<ClosedRow> rows = store.rows(last->id);
    return CarriedForward(std::move(*last), rows,
                          store.latestNotesBefore(p.codigoEmpresa, p.dataInicial), result);
}

CarriedForward::CarriedForward(CloseHeader last, const QList<ClosedRow>& lastRows,
                               const QHash<balance::RowKey, Note>& latestNotes,
                               const balance::ComparisonResult& result)
    : last_(std::move(last))
{
    // The last close's rows by key: its listed rows first, so a key it listed and also left
    // out reads as listed.
    QHash<balance::RowKey, const ClosedRow*> closed;
    for (const ClosedRow& row : lastRows)
        if (!closed.contains(row.row.key()) || row.origin == RowOrigin::Result)
            closed.insert(row.row.key(), &row);

    const QDate end = result.search().parameters.dataFinal;
    QSet<balance::RowKey> stillDivergent;
    for (const balance::ComparisonRow& row : result.rows()) {
        const auto before = closed.constFind(row.key());
        // Recorded ahead of the divergence test, so agreeing rows get their pairs too: a closed
        // balance of 100 and an opening of 120 are kept as {100, 120}.
        if (before != closed.constEnd())
            continuity_.push_back({row.key(),
                                   {(*before)->row.financial.closing, row.financial.opening},
                                   {(*before)->row.ledger.closing, row.ledger.opening}});
        if (!row.divergent())
            continue;
        stillDivergent.insert(row.key());
        CarriedRow carried;
        carried.key = row.key();
        // A key that was closed without a difference counts as new.
        if (before != closed.constEnd() && (*before)->row.divergent()) {
            carried.known = true;
            carried.since =
                (*before)->divergingSince.isValid() ? (*before)->divergingSince : last_.key.start;
            // Days between the dates, not counting the first: from 1 March to 30 April is 60.
            carried.daysOpen = int(carried.since.daysTo(end));
        }
        const auto note = latestNotes.constFind(row.key());
        if (note != latestNotes.constEnd()) {
            carried.disposition = note->disposition;
            carried.note = note->text;
        }
        // The size before the push is the row's index, and the key is read before the move.
        byKey_.insert(carried.key, int(divergent_.size()));
        divergent_.push_back(std::move(carried));
    }
    // What the listing left out still differs: not cleared, though it is no row of the result.
    for (const balance::ComparisonRow& row : result.leftOut().withoutMovement)
        stillDivergent.insert(row.key());
    for (const balance::ComparisonRow& row : result.leftOut().ledgerOnly)
        stillDivergent.insert(row.key());
    // Only rows the close had listed can be cleared; what it had left out is not reported here.
    for (const ClosedRow& row : lastRows)
        if (row.origin == RowOrigin::Result && row.row.divergent() &&
            !stillDivergent.contains(row.row.key()))
            cleared_.push_back(row);
}

const CarriedRow* CarriedForward::of(const balance::RowKey& key) const
{
    const auto found = byKey_.constFind(key);
    // Points into this object's own list, so it is valid no longer than the object.
    return found == byKey_.constEnd() ? nullptr : &divergent_.at(*found);
}

} // namespace finctb::close
