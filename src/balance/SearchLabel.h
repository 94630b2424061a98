#pragma once

#include <QString>
#include <QStringList>

namespace finctb::balance {

class ComparisonResult;

// What a result is the result of, in the user's words: the company, period, base date,
// branches, kinds of counterpart, whether advance titles count as ordinary titles, when it
// was searched and how many rows it has; then what the listing left out although it
// differs, and why an empty result is empty. The windows show it above the grid and in the
// detail's header, the printed report echoes it, the files write it above their table.
class SearchLabel
{
public:
    // `company` as the user picks it ("01 - Name").
    SearchLabel(const ComparisonResult& result, QString company);

    // The search, one item a line.
    QStringList searchLines() const;
    // The search in one line, its items joined with " · ".
    QString searchLine() const;
    // Why there are no rows, when there are none: "Nenhuma contraparte com movimento no
    // período."; empty otherwise.
    QString emptyText() const;
    // What was left out although it differs (balance::leftOutLines), and the empty text.
    QStringList notices() const;
    // Every line: the search, then the notices.
    QStringList lines() const { return searchLines() + notices(); }

private:
    const ComparisonResult& result_;
    QString company_;
};

} // namespace finctb::balance
