#pragma once

#include "platform/core/Exceptions.h"

namespace finctb::close {

// Why the store refused an action: each refusal carries its Portuguese sentence as the
// message, for the windows to show and the command-line tool to print.
enum class CloseRefusal
{
    SchemaMissing,          // the schema finctb is not installed or this user may not use it
    AlreadyClosed,          // the search was closed (by someone else at the same time, too)
    NothingToReopen,        // reopening a search that was never closed
    NoReason,               // reopening without a reason
    NoteTooLong,            // longer than kNoteLimit
    NoteControlCharacters,  // a control character other than a line break or a tab
    NotDivergent,           // a note on a counterpart that does not diverge in the close
    Reviewed,               // a note on a close the reviewer has signed off
    ReviewerBeforePreparer, // the reviewer signing before the preparer
    SameReviewer,           // the preparer signing as reviewer too
    AlreadySigned,          // the role has signed already
    NotPermitted,           // a close of a company the user may not see
};

class CloseRefused : public Notice
{
public:
    CloseRefused(CloseRefusal reason, const QString& message) : Notice(message), reason_(reason) {}
    CloseRefusal reason() const { return reason_; }

private:
    CloseRefusal reason_;
};

} // namespace finctb::close
