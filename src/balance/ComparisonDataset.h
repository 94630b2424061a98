#pragma once

#include "balance/ComparisonColumns.h"
#include "platform/report/Dataset.h"

#include <QVector>

namespace finctb::balance {

// A comparison result as a report reads it: the statement's columns in its order, numbers
// as exact decimals, and optionally one text field more after them (the causes' lines of
// each row, say).
class ComparisonDataset final : public report::Dataset
{
public:
    explicit ComparisonDataset(const ComparisonResult& result) : result_(result) {}

    // The extra field: its name, and its text by row (rows beyond it print nothing).
    void setExtraField(QString name, QVector<QString> texts);

    int fieldCount() const override;
    QString fieldName(int field) const override;
    void first() override { row_ = 0; }
    void next() override;
    bool eof() const override { return row_ >= result_.size(); }
    QVariant value(int field) const override;
    QString exactText(int field) const override;
    using Dataset::value;

private:
    bool isExtra(int field) const { return field == ComparisonColumns::result().size(); }
    const ComparisonResult& result_;
    QString extraName_;
    QVector<QString> extra_;
    int row_ = 0;
};

} // namespace finctb::balance
