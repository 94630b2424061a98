#pragma once

#include <QString>
#include <functional>
#include <optional>

// Composes the comparison and detail statements from the SQL files under src/balance/sql,
// compiled in as Qt resources. A file is fixed SQL text; where it names another file as
// {{name}} (the path under sql/ without ".sql"), that file's composed text takes its place.
// Values reach the statements only as their named parameters, lists only through the
// key-set table: composition never splices a value into the text.
//
// Rules, so that a composed statement reads as well as its files:
// - a file's final line breaks are dropped;
// - the lines of an inserted file after its first are indented to the slot's column;
// - a file's leading "--" lines (its header) come along where it is first inserted at the
//   beginning of a line; elsewhere, and where it comes again, they are left out;
// - a slot alone on its line that composes to nothing takes its line with it;
// - composing the comparison, every slot naming a file under detail/ composes to nothing:
//   those files hold what only the detail statement reads (its document and origin columns
//   in the movement branches, its own levels); so does a slot naming one under kPeriod.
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

// A fragment under this folder ("period/comparison/financial_figures") is the compiled one
// with its period and counterpart read from the columns of a relation PERIODO in scope:
// every :DATA_INICIAL, :DATA_FINAL, :DATA_BASE and :CODIGO_FAVORECIDO becomes
// PERIODO.DATA_INICIAL and so on, and its slots are under the folder too. Joined laterally
// to several rows of PERIODO, one statement then runs the same rules over several periods
// (and counterparts) at once.
inline const QString kPeriod = QStringLiteral("period/");

// compiledFragment, and under kPeriod the compiled fragments with their period from PERIODO.
std::optional<QString> periodFragment(const QString& name);

// The composed text of fragment `name`. Throws std::logic_error naming the fragment when a
// slot names no fragment, a fragment names itself through its slots, a slot is not closed,
// or a fragment's last line holds a comment (it would swallow the text after its slot).
QString compose(const QString& name, Purpose purpose,
                const FragmentSource& source = compiledFragment);

} // namespace finctb::balance::sql
