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

    int rowCount() const override { return result_.size(); }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override;

private:
    bool isCause(int field) const { return field == balance::ComparisonColumns::result().size(); }
    balance::ComparisonCell cell(int row, int field) const;
    const balance::ComparisonResult& result_;
    QString causeField_;
    QVector<QString> mainCauses_;
};

} // namespace finctb::reconciliation
