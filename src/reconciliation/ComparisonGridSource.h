#pragma once

#include "balance/ComparisonColumns.h"
#include "platform/grid/GridSource.h"

#include <QVector>

namespace finctb::reconciliation {

// A comparison result as the consultation's grid shows it: the statement's columns, amounts
// in the grid's format, and the main cause of each row after them, known only after a
// statement of its own, so that the grid can show the rows before it.
class ComparisonGridSource final : public grid::GridSource
{
public:
    // `mainCauses` by row; rows beyond it, and empty texts, show nothing.
    ComparisonGridSource(const balance::ComparisonResult& result, QString causeField,
                         QVector<QString> mainCauses = {});

    // What the month's close adds after the main cause: by result row, since when the
    // difference is known ("Nova", "Conhecida desde 03/2025 · 31 dias") and its note.
    static const QString& sinceField();
    static const QString& noteField();
    void setCloseMarks(QVector<QString> since, QVector<QString> notes);
    // Only these result rows, in this order ("Somente novas"); all of them by default.
    void showOnly(QList<int> resultRows);
    // The result row a source row shows.
    int resultRow(int row) const { return shown_ ? shownRows_.value(row, -1) : row; }

    int rowCount() const override { return shown_ ? int(shownRows_.size()) : result_.size(); }

    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override;

private:
    int causeIndex() const { return int(balance::ComparisonColumns::result().size()); }
    bool isText(int field) const { return field >= causeIndex(); }
    QString text(int row, int field) const;
    balance::ComparisonCell cell(int row, int field) const;
    const balance::ComparisonResult& result_;
    QString causeField_;
    QVector<QString> mainCauses_;
    QVector<QString> since_;
    QVector<QString> notes_;
    bool shown_ = false;
    QList<int> shownRows_;
};

} // namespace finctb::reconciliation
