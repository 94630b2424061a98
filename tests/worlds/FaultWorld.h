#pragma once

#include "HostWorld.h"

#include "balance/DifferenceCauses.h"

#include <QList>
#include <QMap>
#include <QPair>

namespace finctb::test {

// A host world in which every financial movement has its ledger posting and the analytic
// balances are those of the postings: every counterpart agrees. Then each cause of a
// difference is injected at known counterparts, in known amounts read back from the rows
// it changes, several causes on some counterparts.
//
// `counterparts` clients (codes 1001...) and as many suppliers (5001...), each with a title
// issued in February and settled in March, one issued in March and left open, one issued
// in March and half settled. Counterpart i's faults follow its class mod 12, 24 and 48 (see
// inject()); those of class 0 mod 24 stay clean. The class is i, or with a seed other than 0
// a hash of i and the seed: the faults then fall at random, each recorded as it is made.
class FaultWorld
{
public:
    FaultWorld(HostWorld& world, int counterparts, int seed = 0);

    // The analytic balances (one row per account, branch, origin, code and date), from the
    // ledger items on analytic accounts with a code.
    void balancesFromPostings();
    // Changes postings and balances; call balancesFromPostings() again afterwards, then
    // adjustBalances().
    void inject();
    // The balance fault no posting explains; after the balances are rebuilt.
    void adjustBalances();

    // The search that sees the world: March 2024, clients and suppliers, accounts listed.
    balance::BalanceParameters parameters() const;
    KeySets keys() const;

    // What the faults did to each counterpart's four differences, by cause.
    using Key = QPair<qint64, balance::Cause>;
    const QMap<Key, balance::Differences>& expected() const { return expected_; }
    // Counterparts with a change of posting date inside the period (no amount, information).
    const QList<qint64>& datesInsidePeriod() const { return datesInside_; }
    int counterparts() const { return counterparts_; }

private:
    // Runs a statement with $1 = the number of counterparts; its rows as text.
    QList<QStringList> run(const char* sql);
    void expect(qint64 code, balance::Cause cause, const balance::Differences& effect);

    HostWorld& world_;
    int counterparts_;
    QMap<Key, balance::Differences> expected_;
    QList<qint64> datesInside_;
};

} // namespace finctb::test
