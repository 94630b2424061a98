#pragma once

#include "balance/ComparisonResult.h"

#include <QList>
#include <QStringList>

namespace finctb::db {
class Query;
}

namespace finctb::balance {

// The statement of what the comparison's listing rules leave out although it differs
// (sql/unlisted/statement.sql), with the search's parameters bound: it runs beside the
// comparison, on the same snapshot.
void setUnlistedStatement(db::Query& query, const BalanceSearch& search);

// The rows of an open unlisted statement: counterparts without movement whose closing
// balances differ, then ledger balances that no financial row carries (ledgerOnly set).
LeftOut readUnlisted(const db::Query& unlisted);

// The cause a ledger balance with no financial row has, whatever its postings say.
QString ledgerOnlyCause();

// What a search left out, one line for each kind of thing, as the windows and the tool say
// it ("4 contrapartes com saldos divergentes não listadas (sem movimento no período)"); none
// when nothing was.
QStringList leftOutLines(const LeftOut& leftOut);

// An amount as the printed layouts show it: "800,00 D".
QString amountWithSign(const core::Decimal& amount);

} // namespace finctb::balance
