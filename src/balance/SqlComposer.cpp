/*
 * Expands a named SQL fragment into one output text, depth first: each {{name}} slot is replaced
 * in place by the expansion of the fragment it names. All levels of the recursion append to the
 * same buffer, which is what lets a nested fragment measure its column and tell whether its line
 * is still blank. Fragment text comes from a caller's lookup function, with the Qt resources as
 * one such source. Malformed input ends in std::logic_error, so no partly composed text is
 * returned.
 */
#include "balance/SqlComposer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <stdexcept>

namespace finctb::balance::sql {

namespace {

const QString kOpen = QStringLiteral("{{");
const QString kClose = QStringLiteral("}}");
const QString kDetailFolder = QStringLiteral("detail/");

[[noreturn]] void fail(const QString& message)
{
    throw std::logic_error(message.toStdString());
}

// The text without its leading comment lines.
QString withoutHeader(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (!QStringView(text).mid(start, end - start).trimmed().startsWith(u"--"))
            break;
        start = end + 1;
    }
    return text.mid(start);
}

// Writes the composition into one text, so that every slot knows its column and whether it
// begins its line in the composed statement, however deep it lies.
class Composer
{
public:
    Composer(Purpose purpose, const FragmentSource& source) : purpose_(purpose), source_(source) {}

    QString compose(const QString& name)
    {
        expand(name, 0);
        return out_;
    }

private:
    void expand(const QString& name, qsizetype indent)
    {
        // Tested before the lookup, so a comparison never needs the fragment to exist; the
        // untouched output is how the calling level sees an empty slot.
        if (purpose_ == Purpose::Comparison && name.startsWith(kDetailFolder))
            return;
        if (stack_.contains(name))
            fail(QStringLiteral("SQL fragment %1 names itself through %2")
                     .arg(name, stack_.join(QStringLiteral(" > "))));
        const std::optional<QString> found = source_(name);
        if (!found)
            fail(stack_.isEmpty()
                     ? QStringLiteral("no SQL fragment %1").arg(name)
                     : QStringLiteral("no SQL fragment %1 (named in %2)").arg(name, stack_.last()));
        QString text = *found;
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        // With the trailing breaks gone, this is the line that text after the slot would continue.
        // The two dashes are refused anywhere in it, even inside a quoted literal.
        if (text.mid(text.lastIndexOf(u'\n') + 1).contains(QLatin1String("--")))
            fail(QStringLiteral("SQL fragment %1 ends with a comment").arg(name));
        if (beginsLine() && !headerShown_.contains(name))
            headerShown_.insert(name);
        else
            text = withoutHeader(text);

        stack_.append(name);
        static const QRegularExpression slotName(QStringLiteral("^[a-z0-9_]+(/[a-z0-9_]+)*$"));
        qsizetype at = 0;
        while (true) {
            const qsizetype open = text.indexOf(kOpen, at);
            write(QStringView(text).mid(at, (open < 0 ? text.size() : open) - at), indent);
            if (open < 0)
                break;
            const qsizetype close = text.indexOf(kClose, open);
            const QString slot =
                close < 0 ? QString() : text.mid(open + kOpen.size(), close - open - kOpen.size());
            if (!slotName.match(slot).hasMatch())
                fail(QStringLiteral("SQL fragment %1: a slot without a name at offset %2")
                         .arg(name)
                         .arg(open));
            at = close + kClose.size();

            // The owed indent must be in the output before the column is measured. A slot after "
            // FROM " in an unindented fragment sits at column 7, so the inserted fragment's later
            // lines get 7 spaces; the column is absolute, so deeper levels need no sum.
            flushIndent();
            const qsizetype lineStart = out_.lastIndexOf(u'\n') + 1;
            const bool slotBeginsLine = beginsLine();
            const qsizetype before = out_.size();
            expand(slot, out_.size() - lineStart);
            qsizetype lineEnd = text.indexOf(u'\n', at);
            if (lineEnd < 0)
                lineEnd = text.size();
            if (out_.size() == before && slotBeginsLine &&
                QStringView(text).mid(at, lineEnd - at).trimmed().isEmpty()) {
                // A slot alone on its line composed to nothing: the line goes, with one of
                // its line breaks.
                if (lineStart > 0) {
                    // Cutting the break before the line leaves the one after it to be copied: "a",
                    // a vanished slot and "b" on three lines become "a" and "b" on two.
                    out_.truncate(lineStart - 1);
                    at = lineEnd;
                } else {
                    // No break precedes the first line, so the one after the slot is skipped
                    // instead.
                    out_.clear();
                    at = qMin(lineEnd + 1, text.size());
                }
                pendingIndent_ = -1;
            }
        }
        stack_.removeLast();
    }

    // Appends text whose lines after a line break are indented by `indent`; the indent of a
    // line is written with its first character, so that empty lines stay empty.
    void write(QStringView text, qsizetype indent)
    {
        for (const QChar c : text) {
            if (c == u'\n') {
                out_ += c;
                pendingIndent_ = indent;
                continue;
            }
            flushIndent();
            out_ += c;
        }
    }

    void flushIndent()
    {
        if (pendingIndent_ > 0)
            out_ += QString(pendingIndent_, u' ');
        pendingIndent_ = -1;
    }

    // Blanks alone still count as the beginning. The call also writes the owed indent, so it
    // changes the output.
    bool beginsLine()
    {
        flushIndent();
        return QStringView(out_).mid(out_.lastIndexOf(u'\n') + 1).trimmed().isEmpty();
    }

    Purpose purpose_;
    // Held by reference: the function must outlive the composer, which compose() below creates and
    // uses within one expression.
    const FragmentSource& source_;
    QString out_;
    qsizetype pendingIndent_ = -1; // spaces owed to the current line, -1 when none
    QStringList stack_;
    QSet<QString> headerShown_;
};

} // namespace

std::optional<QString> compiledFragment(const QString& name)
{
    QFile file(QStringLiteral(":/balance/sql/") + name + QStringLiteral(".sql"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString compose(const QString& name, Purpose purpose, const FragmentSource& source)
{
    return Composer(purpose, source).compose(name);
}

} // namespace finctb::balance::sql
