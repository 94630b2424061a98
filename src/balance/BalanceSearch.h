#pragma once

#include "balance/BalanceParameters.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

namespace finctb::db {
class Connection;
}

// The steps every front end of the comparison takes before the statement runs: the date
// rules, the company check and the key sets. Each refusal names its reason; the windows
// word it as their messages and the command-line tool as a line and an exit status.
namespace finctb::balance {

enum class Refusal
{
    NoStartDate,
    NoEndDate,
    NoBaseDate,
    NoBranch,            // the branch list is empty
    UnknownBranch,       // subject: the branch line as typed
    UnknownCompany,      // the company does not exist
    CompanyNotPermitted, // the session's user may not see the company
};

class SearchRefused : public std::exception
{
public:
    explicit SearchRefused(Refusal reason, QString subject = {});
    Refusal reason() const { return reason_; }
    const QString& subject() const { return subject_; }
    const char* what() const noexcept override;

private:
    Refusal reason_;
    QString subject_;
    QByteArray what_;
};

// The first missing date of the period, the end date and the base date, in that order.
void checkDates(const BalanceParameters& parameters);

// The company exists and the session's user may see it.
void checkCompany(db::Connection& connection, double company);

// Key set 4: the id of each branch line of the company (lines as typed; blank lines are
// skipped). Refuses an empty list, and the first line that is no active branch of the
// company; the key set then holds the branches before it.
void fillBranchKeySet(db::Connection& connection, double company, const QStringList& branchLines);

// Key set `key` holds exactly `members`.
void fillKeySet(db::Connection& connection, int key, const QList<qint64>& members);

// The lines of a typed list: a final line break ends the last line, it does not start an
// empty one.
QStringList typedLines(const QString& text);

// A whole number (32 bits) typed on a line, as the key-set table takes it; 0 when the text
// is not one.
qint32 integerOrZero(const QString& text);

} // namespace finctb::balance
