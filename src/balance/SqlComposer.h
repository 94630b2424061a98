#pragma once

#include <QString>
#include <functional>
#include <optional>

// Composes the statements (balance/StatementRegistry) from the SQL files under
// src/balance/sql, compiled in as Qt resources. A file is fixed SQL text. Values reach the
// statements only as their named parameters, lists only through the key-set table:
// composition never splices a value into the text. Three mechanisms, each for one need:
//
// 1. Slots. Where a file names another as {{name}} (the path under sql/ without ".sql"),
//    that file's composed text takes its place: a rule or a level is written once and read
//    by every statement that applies it.
// 2. Files under detail/ compose to nothing for Purpose::Comparison: they hold what only the
//    detail and the causes read (the document and origin columns in the movement branches,
//    the detail's own levels), so that the comparison and the detail share their branches.
// 3. Caller overrides (a FragmentSource): a statement composed with some files read in the
//    place of others, where it is a variant of another statement's text: the comparison's
//    parts read one side's open or period movements instead of both, and its outer levels
//    read the parts' rows instead of the levels the parts computed.
//
// The period and the counterpart (DATA_INICIAL, DATA_FINAL, DATA_BASE, CODIGO_FAVORECIDO)
// are no parameters in the rules the statements share: those read them from the columns of
// a relation PERIODO in scope, which a statement gives as the search's one row
// (search_period.sql) or as one row per month or day (the history, the dating of an opening
// difference). That is plain SQL, not composition.
//
// Rules, so that a composed statement reads as well as its files:
// - a file's final line breaks are dropped;
// - the lines of an inserted file after its first are indented to the slot's column;
// - a file's leading "--" lines (its header) come along where it is first inserted at the
//   beginning of a line; elsewhere, and where it comes again, they are left out;
// - a slot alone on its line that composes to nothing takes its line with it.
namespace finctb::balance::sql {

enum class Purpose
{
    Comparison,
    Detail
};

// The text of the fragment called `name`, or nothing when there is no such fragment.
using FragmentSource = std::function<std::optional<QString>(const QString& name)>;

// The compiled-in files: "receivables/r1" is src/balance/sql/receivables/r1.sql.
std::optional<QString> compiledFragment(const QString& name);

// The composed text of fragment `name`. Throws std::logic_error naming the fragment when a
// slot names no fragment, a fragment names itself through its slots, a slot is not closed,
// or a fragment's last line holds a comment (it would swallow the text after its slot).
QString compose(const QString& name, Purpose purpose,
                const FragmentSource& source = compiledFragment);

} // namespace finctb::balance::sql
