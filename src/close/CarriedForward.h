#pragma once

#include "balance/ComparisonResult.h"
#include "close/CloseRecords.h"

#include <QHash>
#include <QList>
#include <optional>

namespace finctb::close {

class CloseStore;

// One divergent row of a later search beside the company's last close.
struct CarriedRow
{
    balance::RowKey key;
    // It diverged in the last close too; then `since` is the start of the first closed
    // period of its unbroken run of divergent closes.
    bool known = false;
    QDate since;
    std::optional<Disposition> disposition; // the latest note's, over the earlier closes
    QString note;
    // Days from `since` to the search's end; 0 for a new difference.
    int daysOpen = 0;

    // "Nova" or "Conhecida desde 03/2025".
    QString text() const;
};

// One side's figures of a counterpart in both: what the last close had as the closing
// balance, and what this search has as its opening.
struct SideContinuity
{
    core::Decimal closed;
    core::Decimal opening;
    bool breaks() const { return !(closed == opening); }
};

struct RowContinuity
{
    balance::RowKey key;
    SideContinuity financial;
    SideContinuity ledger;
};

// What a search of a company carries forward from its last close before the search's
// period: each divergent row new or known, each difference of that close that no longer
// shows (cleared), and each row's closing there beside its opening here, per side.
class CarriedForward
{
public:
    // From the store: nullopt when the company has no close before the search's period.
    static std::optional<CarriedForward> read(CloseStore& store,
                                              const balance::ComparisonResult& result);

    // From what was read: the last close, its rows, the latest notes before the period.
    CarriedForward(CloseHeader last, const QList<ClosedRow>& lastRows,
                   const QHash<balance::RowKey, Note>& latestNotes,
                   const balance::ComparisonResult& result);

    const CloseHeader& lastClose() const { return last_; }
    // The result's divergent rows, in its order.
    const QList<CarriedRow>& divergent() const { return divergent_; }
    // The row of `key`, or null when it does not diverge in the result.
    const CarriedRow* of(const balance::RowKey& key) const;
    // The last close's divergent rows that agree in the result or are no longer there.
    const QList<ClosedRow>& cleared() const { return cleared_; }
    // The rows of the result's that the last close had too (of any status), in the
    // result's order.
    const QList<RowContinuity>& continuity() const { return continuity_; }

private:
    CloseHeader last_;
    QList<CarriedRow> divergent_;
    QHash<balance::RowKey, int> byKey_;
    QList<ClosedRow> cleared_;
    QList<RowContinuity> continuity_;
};

// "Nova"
QString newDifferenceText();
// "Conhecida desde 03/2025": the month of `since`.
QString knownSinceText(const QDate& since);
// "Regularizada": a difference of the last close that no longer shows.
QString clearedText();

} // namespace finctb::close
