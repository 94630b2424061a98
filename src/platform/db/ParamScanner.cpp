/*
 * Rewrites ":name" parameters as "$n" in a single left-to-right pass. At each position skipQuoted
 * first jumps over a literal, quoted identifier or comment, which is copied unchanged; only then
 * are colons examined. Names are collected upper-cased in order of first appearance.
 */
#include "platform/db/ParamScanner.h"

namespace finctb::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Index just past the literal or comment starting at i, or i when none starts there.
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                // In 'it''s' the doubled quote is stepped over as a pair, so the literal ends at
                // the last quote. Without a closing quote it runs to the end of the text.
                if (j + 1 < n && s[j + 1] == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

ScannedStatement scanNamedParameters(const QString& sql)
{
    ScannedStatement out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out.text += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // Both colons are consumed together; otherwise the second one in "x::date" would start a
        // parameter named DATE.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out.text += QStringLiteral("::");
            i += 2;
            continue;
        }
        // A '$' may continue a name but not begin one.
        if (c == u':' && i + 1 < n && isNameChar(sql[i + 1]) && sql[i + 1] != u'$') {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            // For ":a, :b, :A" the names become A and B, and the text "$1, $2, $1".
            qsizetype index = out.names.indexOf(name);
            if (index < 0) {
                out.names.append(name);
                index = out.names.size() - 1;
            }
            out.text += u'$' + QString::number(index + 1);
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

} // namespace finctb::db
