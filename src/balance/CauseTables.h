#pragma once

#include "balance/ComparisonResult.h"
#include "balance/DifferenceCauses.h"

#include <QDate>
#include <QHash>
#include <QVector>

namespace finctb::balance {

// The comparison row as the causes read it.
ComparedRow comparedRowOf(const ComparisonRow& row);

// The causes of one search's result, looked up by row and by document: computed once by
// the search's session, read by every view (the grid's main cause, the detail, the printed
// lines, the files).
class CauseTables
{
public:
    CauseTables() = default;
    // `rows`: the explained rows; `documents`: the movements and items behind them.
    CauseTables(QList<RowCauses> rows, QList<CauseDocument> documents);

    const QList<RowCauses>& rows() const { return rows_; }
    const QList<CauseDocument>& documents() const { return documents_; }
    // The causes of the row, or null when it has none (it agrees, or was not explained).
    const RowCauses* causesOf(const RowKey& key) const;
    // The text of the cause carrying most of the row's closing difference; empty when none.
    QString mainCause(const RowKey& key) const;
    // mainCause of each row of `result`, in its order.
    QVector<QString> mainCauses(const ComparisonResult& result) const;

    // The causes of the document (its text and date) of a detail row, each once, "; "
    // between them; and what they add ("contabilizado em 02/04/2025"), the same way.
    QString documentCauses(const QString& document, const QDate& date) const;
    QString documentNotes(const QString& document, const QDate& date) const;
    bool hasDocument(const QString& document, const QDate& date) const;

private:
    using DocumentKey = QPair<QString, QDate>;
    QList<RowCauses> rows_;
    QList<CauseDocument> documents_;
    QHash<RowKey, int> byRow_;
    QHash<DocumentKey, QStringList> causesByDocument_;
    QHash<DocumentKey, QStringList> notesByDocument_;
};

} // namespace finctb::balance
