#pragma once

#include "platform/report/Dataset.h"

namespace finctb::db {
class Query;
}

namespace finctb::bridge {

// A report's dataset over an open database query: the query's rows, fields, display
// labels and formats. Walking it moves the query's own row position.
class QueryDataset final : public report::Dataset
{
public:
    explicit QueryDataset(db::Query& query) : query_(query) {}

    int fieldCount() const override;
    QString fieldName(int field) const override;
    QString displayLabel(int field) const override;
    QString displayFormat(int field) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;
    // The server's own decimal text.
    QString exactText(int field) const override;
    using Dataset::value;

private:
    db::Query& query_;
};

} // namespace finctb::bridge
