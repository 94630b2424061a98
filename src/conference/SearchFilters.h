#pragma once

#include "balance/BalanceSearch.h"

#include <QString>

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

    // The search the controls ask for: the dates checked, the branches resolved to their
    // ids (nothing is written yet). A refusal shows its message, puts the focus on its
    // control and ends the action silently.
    balance::BalanceSearch search(db::Connection& connection) const;

    // The base date follows the end date.
    void endDateExited();

private:
    [[noreturn]] void refuse(const balance::SearchRefused& refused) const;

    CompanyBranchFilter& companies_;
    QPlainTextEdit& branches_;
    ui::DateEdit& start_;
    ui::DateEdit& end_;
    ui::DateEdit& base_;
    QCheckBox& clients_;
    QCheckBox& suppliers_;
    QCheckBox& onlyDifferences_;
    DateMessages dateMessages_;
};

} // namespace finctb::conference
