#pragma once

#include "balance/ComparisonResult.h"
#include "balance/DifferenceCauses.h"
#include "close/CloseKey.h"
#include "close/Disposition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What a close keeps, as read back from the database.
namespace finctb::close {

// One version of a close.
struct CloseHeader
{
    qint64 id = 0;
    CloseKey key;
    int version = 1;
    std::optional<qint64> reopens; // the version this one reopens (its id)
    QString reason;                // why it was reopened; empty for a first version
    QString user;                  // the database user who closed it
    QDateTime closedAt;            // the server's time
    int rows = 0;                  // the result's rows (what was left out not counted)

    QString periodText() const { return close::periodText(key.start, key.end); }
};

// Where a kept row came from: the result's rows, or what the listing left out.
enum class RowOrigin
{
    Result,
    WithoutMovement, // balance::LeftOut::withoutMovement
    LedgerOnly,      // balance::LeftOut::ledgerOnly
};

// A document behind a kept cause part, as the detail showed it: the movement or ledger
// item, its amounts, its part of the differences and what its cause says of it
// (balance::causeNote when it was closed).
struct ClosedDocument
{
    bool movement = true; // a financial movement; false: a ledger item
    QString side;
    QString document;
    QDate date;
    std::optional<core::Decimal> financialAmount;
    std::optional<core::Decimal> ledgerAmount;
    balance::Differences parts;
    QString note;
};

// One cause part of a kept row: the four amounts it carries and its note
// (balance::causePartNote when it was closed), and the documents behind it.
struct ClosedCause
{
    balance::Cause cause = balance::Cause::Unexplained;
    balance::Differences amounts;
    QString note;
    QList<ClosedDocument> documents;
};

// One row of a close, with its figures and causes as they were shown.
struct ClosedRow
{
    RowOrigin origin = RowOrigin::Result;
    balance::ComparisonRow row; // row.user is not kept: it reads as the close's user
    QList<ClosedCause> causes;
    // For a divergent row: the start of the first closed period of an unbroken run of
    // closes in which it diverged (this close's start when the one before had it agreeing).
    QDate divergingSince;
};

// One note on a divergent counterpart. Notes are never changed: the latest is current.
struct Note
{
    qint64 id = 0;
    qint64 closeId = 0;
    balance::RowKey key;
    Disposition disposition = Disposition::UnderReview;
    QString text;
    QString user;
    QDateTime at;
};

enum class SignOffRole
{
    Preparer, // "Preparador"
    Reviewer, // "Revisor": another database user, after the preparer
};
QString signOffRoleText(SignOffRole role);

struct SignOff
{
    SignOffRole role = SignOffRole::Preparer;
    QString user;
    QDateTime at;
};

} // namespace finctb::close
