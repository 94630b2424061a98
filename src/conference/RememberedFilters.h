#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace finctb::balance {
struct BalanceSearch;
}
namespace finctb::db {
class Connection;
}

namespace finctb::conference {

// The filters of a window's last completed search.
struct SavedFilters
{
    double company = 0;
    QStringList branches; // the branch lines as typed
    QDate start;
    QDate end;
    QDate base;
    bool clients = true;
    bool suppliers = true;
    bool onlyDifferences = false;
    // What the listing leaves out, listed.
    bool withoutMovement = false;
    bool ledgerOnlyBalances = false;
    // The conference window's own options.
    QStringList titleKinds; // the title-kind lines
    bool advanceTitles = false;
    bool freightAccount = true;
    bool balancesLayout = false;

    bool operator==(const SavedFilters&) const = default;
};

// The filters a search ran with, as both windows share them (the conference's own options
// left at their defaults).
SavedFilters filtersOf(const balance::BalanceSearch& search);

// Keeps a window's filters per user (the session's database user) and company (the host's
// current company) in the user's configuration (QSettings, organisation "finctb", file
// "filtros"), so that the window opens on the last completed search instead of today.
class RememberedFilters
{
public:
    // window: the window's object name; the user and the company are read on `connection`.
    RememberedFilters(const QString& window, db::Connection& connection);

    std::optional<SavedFilters> load() const;
    void save(const SavedFilters& filters) const;
    // Back to the defaults: nothing is kept any more.
    void forget() const;

private:
    QString group_;
};

} // namespace finctb::conference
