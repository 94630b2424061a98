#pragma once

#include "balance/CauseTables.h"
#include "balance/ComparisonResult.h"
#include "close/CloseRecords.h"
#include "close/CloseRefused.h"

#include <QHash>
#include <QList>
#include <optional>

namespace finctb::db {
class Connection;
}

namespace finctb::close {

// The month's closes in the host database (schema finctb, db/finctb/install), read and
// written on the caller's connection as its user. Every write is one transaction of its
// own: a close interrupted half-way (a lost connection, a refused statement) leaves
// nothing. The database keeps closes immutable, lets each user reach only the companies of
// talor.empresas_permitidas, and stamps user and time itself; the store words its refusals
// as CloseRefused in Portuguese (db::DbError for anything else).
class CloseStore
{
public:
    explicit CloseStore(db::Connection& connection);

    // The schema is installed at a version this build knows, and this user may read and
    // insert closes. False on a host database without the plug-in's schema.
    bool available();

    // Keeps the shown result and its causes as the first version of its close (its search's
    // CloseKey). Refused with AlreadyClosed, naming who closed it and when ("A conciliação
    // de 03/2025 já foi fechada por ANA em 05/04/2025 10:12."), when it is closed already,
    // also when another user closed it at the same moment; NotPermitted for a company the
    // user may not see. The rows go in one statement per table (arrays), whatever the size.
    CloseHeader save(const balance::ComparisonResult& result, const balance::CauseTables& causes);
    // Keeps a newer result of a closed search as its next version, which names the version
    // it reopens and why; the earlier versions stay as they were. Refused with
    // NothingToReopen, NoReason, or AlreadyClosed when someone reopened it meanwhile.
    CloseHeader reopen(const balance::ComparisonResult& result, const balance::CauseTables& causes,
                       const QString& reason);

    // The current (latest) version of the close of `key`, if it was ever closed.
    std::optional<CloseHeader> current(const CloseKey& key);
    // Every version of the close of `key`, the first first.
    QList<CloseHeader> versions(const CloseKey& key);
    // The current version of the company's last close whose period ends before `start`
    // (the latest period; of those, the latest closed), whatever its filters.
    std::optional<CloseHeader> lastBefore(double company, const QDate& start);

    // The close's rows in the order they were shown, then what the listing left out.
    QList<ClosedRow> rows(qint64 closeId);
    // Every note of the close, the oldest first.
    QList<Note> notes(qint64 closeId);
    // The current note of each counterpart of the close.
    QHash<balance::RowKey, Note> currentNotes(qint64 closeId);
    // The latest note of each counterpart over the company's closes whose period ends
    // before `start`.
    QHash<balance::RowKey, Note> latestNotesBefore(double company, const QDate& start);
    // The close's sign-offs, the preparer's first.
    QList<SignOff> signOffs(qint64 closeId);

    // Adds a note on a divergent counterpart of the close; checks the text first
    // (NoteTooLong, NoteControlCharacters), then the database refuses NotDivergent, and
    // Reviewed once the reviewer has signed off.
    Note annotate(qint64 closeId, const balance::RowKey& key, Disposition disposition,
                  const QString& text);
    // Signs the close off in `role` as the connection's user: ReviewerBeforePreparer,
    // SameReviewer, AlreadySigned.
    SignOff signOff(qint64 closeId, SignOffRole role);

private:
    CloseHeader insert(const balance::ComparisonResult& result, const balance::CauseTables& causes,
                       const std::optional<CloseHeader>& reopens, const QString& reason);
    [[noreturn]] void refuseAlreadyClosed(const CloseKey& key);

    db::Connection& connection_;
};

} // namespace finctb::close
