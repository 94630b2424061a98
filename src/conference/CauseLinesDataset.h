#pragma once

#include "platform/report/Dataset.h"

#include <QHash>

namespace finctb::conference {

// The comparison's rows as the detailed layout prints them, with one field more (CAUSAS):
// the causes of a row's differences, one line each, printed under the row.
class CauseLinesDataset final : public report::Dataset
{
public:
    explicit CauseLinesDataset(report::Dataset& rows) : rows_(rows) {}

    // The lines by row number (0: the first row); none for the rows left out.
    void setLines(QHash<int, QString> lines) { lines_ = std::move(lines); }

    int fieldCount() const override { return rows_.fieldCount() + 1; }
    QString fieldName(int field) const override;
    QString displayLabel(int field) const override;
    QString displayFormat(int field) const override;
    void first() override;
    void next() override;
    bool eof() const override { return rows_.eof(); }
    QVariant value(int field) const override;
    using Dataset::value;

private:
    bool isLines(int field) const { return field == rows_.fieldCount(); }
    report::Dataset& rows_;
    QHash<int, QString> lines_;
    int row_ = 0;
};

} // namespace finctb::conference
