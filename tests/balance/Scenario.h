#pragma once

#include "WorldSession.h"

#include <QMetaType>
#include <functional>

namespace finctb::test {

// What one data row of a scenario table sets up before the statement runs.
struct Scenario
{
    HostWorld& w;
    balance::BalanceParameters& p;
    KeySets& k;
};
using Setup = std::function<void(Scenario&)>;

// One expected value of the counterpart's row; a null value means "not listed".
struct Expect
{
    qint64 code;
    QString column;
    QVariant value;
};
using Expectations = QList<Expect>;

} // namespace finctb::test

Q_DECLARE_METATYPE(finctb::test::Setup)
Q_DECLARE_METATYPE(finctb::test::Expectations)

namespace finctb::test {

// Builds the world in a world session, applies the setup, runs the statement and checks
// every expectation (failing the current test on the first mismatch).
void runScenario(const Setup& setup, const Expectations& expectations);

} // namespace finctb::test
