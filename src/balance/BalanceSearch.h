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
    EndBeforeStart,      // the period ends before it starts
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

// The first missing date of the period, the end date and the base date, in that order;
// then a period that ends before it starts, which would only give an empty result.
void checkDates(const BalanceParameters& parameters);

// The company exists and the session's user may see it.
void checkCompany(db::Connection& connection, double company);

// One search as it runs: the statement's parameters and the members of its key sets. A
// result keeps the search that produced it, and whatever is derived from the result (its
// detail, its export, the hand-over to the printed report) runs on exactly that search.
struct BalanceSearch
{
    BalanceParameters parameters;
    QStringList branchCodes; // the branch lines as typed, blank ones left out
    QList<double> branchIds; // key set 4
    QList<qint64> accounts;  // key set 1, read when parameters.conta
    QList<qint64> kinds;     // key set 3, read when parameters.especieTitulo
    // Lists the ledger balances that no financial row carries, after the comparison's rows
    // (the comparison itself starts from the financial rows and never lists them).
    bool ledgerOnlyBalances = false;
};

// The branch lines of the company (as typed; blank lines are skipped) and their ids, or a
// refusal: an empty list, or the first line that is no active branch of the company.
// Writes nothing, so a refused search leaves the key sets as they were.
void resolveBranches(db::Connection& connection, BalanceSearch& search,
                     const QStringList& branchLines);

// Writes the search's key sets on `connection` (4 always, 1 and 3 when listed), right before
// one of its statements runs there.
void writeKeySets(db::Connection& connection, const BalanceSearch& search);

// Key set `key` holds exactly `members`.
void fillKeySet(db::Connection& connection, int key, const QList<qint64>& members);

// The lines of a typed list: a final line break ends the last line, it does not start an
// empty one.
QStringList typedLines(const QString& text);

// A whole number (32 bits) typed on a line, as the key-set table takes it; 0 when the text
// is not one.
qint32 integerOrZero(const QString& text);

} // namespace finctb::balance
