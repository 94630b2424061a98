#pragma once

#include "WorldSession.h"

namespace finctb::test {

// A small world whose balances part on a known day before March 2024, on ledger account
// 1120 (clients):
// - client 100 issues a title of 100 on 15/01, posted that day, received and posted on 10/03;
//   a manual posting of 30 (a credit, document MAN-1, no movement) on 20/02 makes the ledger
//   part from the financial side; a title of 50 issued and posted on 05/03 stays open;
// - client 8 agrees until March, when a posting of 40 without a movement comes on
//   12/03.
// Analytic balances follow the postings.
struct DivergenceWorld
{
    explicit DivergenceWorld(HostWorld& world);

    static QDate partedOn() { return HostWorld::day(2, 20); }
    static constexpr qint64 kParted = 100;
    static constexpr qint64 kPartedInMarch = 8;
};

} // namespace finctb::test
