#pragma once

#include "platform/grid/GridSource.h"

#include <QVector>

namespace finctb::reconciliation {

// A query's rows with one text field more after its own: the cause of each row, known only
// after a statement of its own, so that the grid can show the rows before it.
class CauseColumnSource final : public grid::GridSource
{
public:
    // `causes` by row; rows beyond it, and empty texts, show nothing.
    CauseColumnSource(const db::Query& query, QString fieldName, QVector<QString> causes = {});

    int rowCount() const override { return inner_.rowCount(); }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override;

private:
    bool isCause(int field) const { return field == inner_.fieldCount(); }
    grid::QuerySource inner_;
    QString fieldName_;
    QVector<QString> causes_;
};

} // namespace finctb::reconciliation
