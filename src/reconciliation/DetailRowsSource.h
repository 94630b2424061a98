#pragma once

#include "platform/grid/GridSource.h"

#include <QVector>
#include <vector>

namespace finctb::reconciliation {

// The detail's rows as the window shows them: in the order given (by date, then document,
// documents that move nothing last), with the text fields the causes give each row after the
// query's own, and a field that marks the rows that move nothing. A title number of 0 (a
// row of ledger postings only) shows empty; the files keep the statement's 0.
class DetailRowsSource final : public grid::GridSource
{
public:
    struct TextField
    {
        QString name;
        QVector<QString> values; // by the query's row; missing and empty: nothing
    };
    // The field that reads "S" on a row that moves nothing.
    static const QString kEmptyRowField;

    DetailRowsSource(const db::Query& query, std::vector<int> order, std::vector<bool> empty,
                     QVector<TextField> fields);

    int rowCount() const override { return int(order_.size()); }
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    QString exactText(int row, int field) const override;
    QString displayFormat(int field) const override;

private:
    int queryRow(int row) const { return order_[size_t(row)]; }
    grid::QuerySource inner_;
    std::vector<int> order_;
    std::vector<bool> empty_;
    QVector<TextField> fields_;
    int title_ = -1;
};

} // namespace finctb::reconciliation
