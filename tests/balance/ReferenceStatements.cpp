/*
 * Loads stored reference SQL and checks that a current statement returns the same rows as it. The
 * reference functions read or compose their text once and keep it as lines. A full comparison
 * first lets the server count rows found on one side only, then runs both statements separately
 * and compares their rows as text on the client. Database errors come back as the difference,
 * while an unreadable or malformed reference file throws std::runtime_error.
 */
#include "ReferenceStatements.h"

#include "balance/SqlComposer.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace finctb::test {

namespace {

// A file of reference/ as it stands.
QString readFragment(const char* name)
{
    // Without FINCTB_SOURCE_DIR the path starts at /tests, so the error below, which quotes the
    // whole path, shows the unset variable.
    const QString path = qEnvironmentVariable("FINCTB_SOURCE_DIR") +
                         QStringLiteral("/tests/balance/reference/") + QLatin1String(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// A statement file as psql reads it; the trailing semicolon is not part of the statement.
QStringList readStatement(const char* name)
{
    QStringList lines = readFragment(name).split(u'\n');
    // A final newline leaves an empty last element: "SELECT 1;\n" splits into "SELECT 1;" and "",
    // and the second must go before the semicolon can be found.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // The last line is tested untrimmed, so a blank or carriage return after the semicolon also
    // throws.
    if (lines.isEmpty() || !lines.last().endsWith(u';'))
        throw std::runtime_error(std::string(name) + " does not end with a semicolon");
    // exceptAllCounts puts the statement inside parentheses, where a semicolon would be a syntax
    // error.
    lines.last().chop(1);
    return lines;
}

// Every row as the server's text of its cells, nulls marked.
QStringList rowsOf(const db::Query& query)
{
    QStringList rows;
    for (int r = 0; r < query.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < query.fieldCount(); ++c) {
            const db::Field field = query.cell(r, c);
            // The marker keeps a null distinct from an empty text, which would otherwise compare
            // equal.
            cells << (field.isNull() ? QStringLiteral("<null>") : field.asString());
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QStringList rowsOf(db::Connection& connection, const QStringList& statement,
                   const balance::BalanceParameters& parameters, bool prepared)
{
    db::Query query(connection);
    query.setSql(statement);
    query.setPrepared(prepared);
    balance::bindBalanceParameters(query, parameters);
    query.open();
    return rowsOf(query);
}

Comparison sameRows(const QStringList& currentRows, const QStringList& referenceRows)
{
    const qsizetype n = std::min(currentRows.size(), referenceRows.size());
    // The shared length is compared before the counts, so a missing row shows where it is:
    // reference A, B, C against current A, C reports row 2 of 3. Both row texts go into one arg
    // call, which leaves any %1 or %4 inside the data alone.
    for (qsizetype i = 0; i < n; ++i)
        if (currentRows[i] != referenceRows[i])
            return {QStringLiteral("row %1 of %2 differs:\n  reference %3\n  current   %4")
                        .arg(i + 1)
                        .arg(referenceRows.size())
                        .arg(referenceRows[i], currentRows[i]),
                    referenceRows.size()};
    if (currentRows.size() != referenceRows.size())
        return {QStringLiteral("%1 rows in the reference, %2 in the current form")
                    .arg(referenceRows.size())
                    .arg(currentRows.size()),
                referenceRows.size()};
    return {QString(), referenceRows.size()};
}

QString exceptAllCounts(db::Connection& connection, const QStringList& current,
                        const QStringList& reference, const balance::BalanceParameters& parameters)
{
    db::Query query(connection);
    // Both directions read REF and CUR, and materializing them runs each statement once. EXCEPT
    // ALL respects duplicates: a row three times in the reference and twice in the current form
    // counts as one only in the reference.
    query.setSql(QStringList{QStringLiteral("WITH REF AS MATERIALIZED (")} + reference +
                 QStringList{QStringLiteral("), CUR AS MATERIALIZED (")} + current +
                 QStringList{QStringLiteral(")"),
                             QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT * FROM REF "
                                            "EXCEPT ALL SELECT * FROM CUR) A) ONLY_REFERENCE,"),
                             QStringLiteral("       (SELECT COUNT(*) FROM (SELECT * FROM CUR "
                                            "EXCEPT ALL SELECT * FROM REF) B) ONLY_CURRENT")});
    balance::bindBalanceParameters(query, parameters);
    query.open();
    const qint64 onlyReference = query.fieldAt(0).asInteger();
    const qint64 onlyCurrent = query.fieldAt(1).asInteger();
    if (onlyReference == 0 && onlyCurrent == 0)
        return {};
    return QStringLiteral("EXCEPT ALL: %1 rows only in the reference, %2 only in the current form")
        .arg(onlyReference)
        .arg(onlyCurrent);
}

} // namespace

QStringList referenceBalanceStatement()
{
    // If reading throws, the static stays uninitialised and the next call tries again.
    static const QStringList lines = readStatement("balance_statement.sql");
    return lines;
}

QStringList referenceDetailStatement()
{
    static const QStringList lines = readStatement("detail_statement.sql");
    return lines;
}

QStringList referenceCausesStatement()
{
    static const QStringList lines = [] {
        const QString postings = readFragment("causes_postings.sql");
        return balance::sql::compose(QStringLiteral("causes/statement"),
                                     balance::sql::Purpose::Detail,
                                     [&](const QString& name) -> std::optional<QString> {
                                         // Replaces this one fragment and takes the others from
                                         // the compiled set, so the reference follows later
                                         // changes to those.
                                         if (name == QLatin1String("causes/postings"))
                                             return postings;
                                         return balance::sql::compiledFragment(name);
                                     })
            .split(u'\n');
    }();
    return lines;
}

Comparison compareWithReference(db::Connection& connection, const QStringList& current,
                                const QStringList& reference,
                                const balance::BalanceParameters& parameters, Order order)
{
    try {
        // Returning here leaves Comparison::rows at 0, as no rows have been fetched yet.
        if (QString counts = exceptAllCounts(connection, current, reference, parameters);
            !counts.isEmpty())
            return {counts};
        QStringList currentRows = rowsOf(connection, current, parameters, true);
        QStringList referenceRows = rowsOf(connection, reference, parameters, false);
        // Sorting both sides alike removes the order, so a reported row number is then a position
        // in the sorted list.
        if (order == Order::Unordered) {
            std::sort(currentRows.begin(), currentRows.end());
            std::sort(referenceRows.begin(), referenceRows.end());
        }
        return sameRows(currentRows, referenceRows);
    } catch (const db::DbError& e) {
        return {QStringLiteral("database error: ") + e.message()};
    }
}

Comparison compareRowsWithReference(db::Connection& connection, const db::Query& rows,
                                    const QStringList& reference,
                                    const balance::BalanceParameters& parameters)
{
    try {
        // The given query is read as it stands and only the reference runs; comparing in order,
        // counts included, already covers missing and extra rows.
        return sameRows(rowsOf(rows), rowsOf(connection, reference, parameters, false));
    } catch (const db::DbError& e) {
        return {QStringLiteral("database error: ") + e.message()};
    }
}

} // namespace finctb::test
