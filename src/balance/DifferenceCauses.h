#pragma once

#include "platform/core/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Why a row of the comparison differs: each of its four differences (financial minus
// ledger) broken down by cause, the parts adding up to the difference exactly, with the
// movements and ledger items behind each part. What no cause explains stays "Não
// explicado".
namespace finctb::balance {

enum class Cause
{
    MovementWithoutPosting = 1,
    PostingWithoutMovement = 2,
    AmountDiffers = 3,
    DateDiffers = 4,
    OtherCounterpart = 5,
    OutsideSelection = 6,
    OpeningDiffers = 7,
    // The opening balance of one side does not follow from its close on the eve of the
    // period: a title's open amount, a balance row's running balance.
    OpenAmountBreak = 8,
    LedgerBalanceBreak = 9,
    Unexplained = 10,
};

// The cause as the user reads it.
QString causeText(Cause cause);
// A cause from its number (1 to 10); nullopt for anything else.
std::optional<Cause> causeFromNumber(int number);

// The four differences of a row, or the parts of them one cause carries.
struct Differences
{
    core::Decimal opening;
    core::Decimal debits;
    core::Decimal credits;
    core::Decimal closing;

    bool isZero() const;
    Differences& operator+=(const Differences& other);
    Differences operator-(const Differences& other) const;
    bool operator==(const Differences& other) const;
};

// One financial movement or ledger item behind a part: on the counterpart (side 'C' client
// or 'F' supplier, code) whose figures it moves.
struct CauseDocument
{
    Cause cause = Cause::Unexplained;
    bool movement = true; // a financial movement; false: a ledger item
    QString side;
    qint64 code = 0;
    QString document;    // empty: none
    QDate date;          // its own
    QDate otherDate;     // the paired movement's or item's
    QString figure;      // 'D' debits, 'C' credits
    QString otherFigure; // the paired movement's or item's
    std::optional<core::Decimal> financialAmount;
    std::optional<core::Decimal> ledgerAmount;
    std::optional<qint64> otherCode; // the other counterpart's (Cause::OtherCounterpart)
    QString otherName;               // and its name
    QString title;                   // the title's number (Cause::OpenAmountBreak)
    std::optional<qint64> account;   // the item's account outside the selection, or the
                                     // balance row's (Cause::LedgerBalanceBreak)
    Differences parts;               // closing = opening + credits - debits
};

// What the detail of one document adds to its cause: the other side's date, both amounts,
// the other code or the account, in Portuguese ("contabilizado em 02/04/2024").
QString causeNote(const CauseDocument& document);

// When an opening difference began: the first day of the run of days before the period on
// which the closing balances differed.
struct DivergenceStart
{
    QDate since;
    // They differed on every day looked at, `since` the first: it began before.
    bool before = false;
    bool operator==(const DivergenceStart&) const = default;
};

struct CausePart
{
    Cause cause;
    Differences amounts;
    QList<CauseDocument> documents;
    std::optional<DivergenceStart> divergingSince = std::nullopt; // Cause::OpeningDiffers, dated
};

// What the part adds to its cause, in Portuguese: "diverge desde 20/02/2024" (or "desde
// antes de") for a dated opening part; the other counterparts of "Outro código analítico"
// ("contabilizado no código 102 – Beta Distribuidora"); the titles and balance rows of a
// break of continuity with their amounts; empty otherwise.
QString causePartNote(const CausePart& part);

// One row of the comparison as the explanation reads it.
struct ComparedRow
{
    qint64 code = 0;
    QString tipo; // "Cliente", "Fornecedor" or "Ambos"
    bool divergent = false;
    Differences difference;
};

struct RowCauses
{
    ComparedRow row;
    QList<CausePart> parts; // by cause, "Não explicado" last
    // The cause carrying the largest part of the closing difference (of the other
    // differences when the closing one is zero).
    std::optional<Cause> mainCause() const;
};

// The causes of each divergent row: the documents go to the row of their code (to the row
// of their side when a client and a different supplier share it); the opening difference
// they do not carry is the opening balance's own (Cause::OpeningDiffers); whatever is left
// of each difference is Cause::Unexplained. Documents of codes without a divergent row are
// left out. Rows in the given order.
QList<RowCauses> assignCauses(const QList<ComparedRow>& rows,
                              const QList<CauseDocument>& documents);

// The codes of the rows with a part of Cause::OpeningDiffers, each once, in order.
QList<qint64> codesWithOpeningDifference(const QList<RowCauses>& rows);

} // namespace finctb::balance
