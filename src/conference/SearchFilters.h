#pragma once

#include "balance/BalanceSearch.h"

#include <QDate>
#include <QString>
#include <utility>

class QCheckBox;
class QPlainTextEdit;

namespace finctb::db {
class Connection;
}
namespace finctb::ui {
class DateEdit;
}

namespace finctb::conference {

class CompanyBranchFilter;

// The filters both main windows share (company, branches, period, base date, kinds of
// counterpart, only differences) and the steps of a search on them, so that a rule fixed
// once holds in both windows and in the command-line tool (which shares the steps).
class SearchFilters
{
public:
    // The date refusals each window words its own way.
    struct DateMessages
    {
        QString start;
        QString end;
        QString base;
    };

    SearchFilters(CompanyBranchFilter& companies, QPlainTextEdit& branches, ui::DateEdit& start,
                  ui::DateEdit& end, ui::DateEdit& base, QCheckBox& clients, QCheckBox& suppliers,
                  QCheckBox& onlyDifferences, DateMessages dateMessages);

    // The statement's parameters the shared controls hold; the rest keep their defaults.
    balance::BalanceParameters parameters() const;

    // The search the controls ask for: the dates checked (an empty or invalid date, an end
    // before the start), a base date before the period's end confirmed (once for the same
    // two dates), the branches resolved to their ids (nothing is written yet). A refusal
    // shows its message, puts the focus on its control and ends the action silently.
    balance::BalanceSearch search(db::Connection& connection) const;

    // The base date follows the end date.
    void endDateExited();

private:
    [[noreturn]] void refuse(const balance::SearchRefused& refused) const;
    // "Data inválida: 31/02/2025." for a date typed that is none.
    void checkTypedDates() const;
    // A base date before the period's end leaves the financial movements after it out.
    void confirmBaseDate(const balance::BalanceParameters& p) const;

    CompanyBranchFilter& companies_;
    QPlainTextEdit& branches_;
    ui::DateEdit& start_;
    ui::DateEdit& end_;
    ui::DateEdit& base_;
    QCheckBox& clients_;
    QCheckBox& suppliers_;
    QCheckBox& onlyDifferences_;
    DateMessages dateMessages_;
    // The base and end dates last confirmed, so that the same question is asked once.
    mutable std::pair<QDate, QDate> confirmedBase_;
};

} // namespace finctb::conference
