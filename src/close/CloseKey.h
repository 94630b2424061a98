#pragma once

#include <QDate>
#include <QString>

namespace finctb::balance {
struct BalanceSearch;
}

namespace finctb::close {

// What makes two closes versions of the same close: the company, the period, the base date
// and every filter of the search, the filters as canonical JSON (keys sorted, lists sorted
// and without repeats) so that the same search always gives the same text.
struct CloseKey
{
    double company = 0;
    QDate start;
    QDate end;
    QDate base;
    QString filters;

    static CloseKey of(const balance::BalanceSearch& search);
    // The filters' canonical JSON of a search: branches (their ids), kinds, accounts
    // (each only when the search restricts them), advances, and the options (sides,
    // counterpart, freight current account, without movement, only differences, layout,
    // ledger-only balances).
    static QString filtersOf(const balance::BalanceSearch& search);

    bool operator==(const CloseKey&) const = default;
};

// The period as the messages name it: "03/2025" for a whole calendar month, else
// "01/03/2025 a 15/03/2025".
QString periodText(const QDate& start, const QDate& end);

} // namespace finctb::close
