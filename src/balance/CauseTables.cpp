/*
 * Indexes the causes of one search's result so that views can look them up without searching the
 * lists. The constructor takes over the explained rows and their documents, then builds one hash
 * from row key to row position and two from document and date to distinct texts. The lookups only
 * read these hashes and answer an unknown key with null, an empty text or false.
 */
#include "balance/CauseTables.h"

#include "balance/UnlistedRows.h"

namespace finctb::balance {

ComparedRow comparedRowOf(const ComparisonRow& row)
{
    const Amounts difference = row.difference();
    // The differences are listed as opening, debits, credits, closing; swapping two of them would
    // still compile.
    return {row.code,
            row.kind,
            row.divergent(),
            {difference.opening, difference.debits, difference.credits, difference.closing}};
}

CauseTables::CauseTables(QList<RowCauses> rows, QList<CauseDocument> documents)
    : rows_(std::move(rows)), documents_(std::move(documents))
{
    // Positions are stored rather than pointers, so they stay right when the tables are copied or
    // moved. If two rows shared a key, the later one would win.
    for (int r = 0; r < rows_.size(); ++r)
        byRow_.insert({rows_[r].row.code, rows_[r].row.tipo}, r);
    for (const CauseDocument& d : std::as_const(documents_)) {
        const DocumentKey key{d.document, d.date};
        QStringList& causes = causesByDocument_[key];
        // Compared by text, so two causes worded alike appear once, in the order in which they are
        // first met.
        if (const QString cause = causeText(d.cause); !causes.contains(cause))
            causes << cause;
        const QString note = causeNote(d);
        QStringList& notes = notesByDocument_[key];
        if (!note.isEmpty() && !notes.contains(note))
            notes << note;
    }
}

// The pointer leads into rows_ and is good only while these tables live and are not assigned to.
const RowCauses* CauseTables::causesOf(const RowKey& key) const
{
    const int index = byRow_.value(key, -1);
    return index < 0 ? nullptr : &rows_[index];
}

QString CauseTables::mainCause(const RowKey& key) const
{
    const RowCauses* causes = causesOf(key);
    if (!causes)
        return {};
    const std::optional<Cause> cause = causes->mainCause();
    return cause ? causeText(*cause) : QString();
}

QVector<QString> CauseTables::mainCauses(const ComparisonResult& result) const
{
    QVector<QString> texts;
    texts.reserve(result.size());
    // A ledger-only row takes a fixed text without a lookup. Each row adds one entry, even an
    // empty one, so position i here belongs to row i of the result.
    for (const ComparisonRow& row : result.rows())
        texts << (row.ledgerOnly ? ledgerOnlyCause() : mainCause(row.key()));
    return texts;
}

QString CauseTables::documentCauses(const QString& document, const QDate& date) const
{
    return causesByDocument_.value({document, date}).join(QStringLiteral("; "));
}

QString CauseTables::documentNotes(const QString& document, const QDate& date) const
{
    return notesByDocument_.value({document, date}).join(QStringLiteral("; "));
}

bool CauseTables::hasDocument(const QString& document, const QDate& date) const
{
    // Asks the causes, not the notes: a document without a note has an empty notes text but still
    // counts as present.
    return causesByDocument_.contains({document, date});
}

} // namespace finctb::balance
