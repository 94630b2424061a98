#pragma once

#include "balance/BalanceParameters.h"

#include <QString>
#include <QStringList>

namespace finctb::db {
class Connection;
class Query;
} // namespace finctb::db

namespace finctb::test {

// The former literal texts of the balance comparison and divergence detail statements,
// kept as they were in reference/*.sql: whatever form the statements take, they must
// return exactly these rows.
QStringList referenceBalanceStatement();
QStringList referenceDetailStatement();
// The causes statement composed with its former ledger items (reference/causes_postings.sql,
// every item of the period read, whatever the counterpart asked for).
QStringList referenceCausesStatement();

// How two statements compare, bound with the same parameters on the connection (whose key
// sets the caller has written).
enum class Order
{
    Same,     // row for row, in the same order
    Unordered // the same rows in any order (the statement has no ORDER BY)
};

struct Comparison
{
    QString difference; // empty when the two agree
    qsizetype rows = 0; // the reference's row count
};

// Runs `current` (prepared, as the windows run it) and `reference` (as it used to be sent)
// and compares their rows as the server writes them: both EXCEPT ALL directions must be
// empty, and with Order::Same the rows must come in the same order. The difference names
// the first differing row.
Comparison compareWithReference(db::Connection& connection, const QStringList& current,
                                const QStringList& reference,
                                const balance::BalanceParameters& parameters, Order order);

// The rows of an open query (however it came by them) against the reference's, row for row
// and in order, as the server writes them.
Comparison compareRowsWithReference(db::Connection& connection, const db::Query& rows,
                                    const QStringList& reference,
                                    const balance::BalanceParameters& parameters);

} // namespace finctb::test
