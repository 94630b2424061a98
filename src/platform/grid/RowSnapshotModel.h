#pragma once

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace finctb::grid {

// A read-only table over the rows of a query, copied when the query is (re)opened, so the
// grid never moves the query's cursor. One column may be a tick box whose changes stay in
// the copy (the database is never written).
class RowSnapshotModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RowSnapshotModel(db::Query& query, QObject* parent = nullptr);
    // A model with no query yet: empty until setQuery.
    explicit RowSnapshotModel(QObject* parent = nullptr);

    db::Query& query() const { return *query_; }
    void setQuery(db::Query& query) { query_ = &query; }
    // Copies the rows of the open query (none when it is closed).
    void reload();

    const QStringList& fieldNames() const { return fieldNames_; }
    const QVector<db::FieldType>& fieldTypes() const { return fieldTypes_; }
    int fieldIndex(const QString& name) const; // without regard to case; -1 when absent
    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant& value);

    // The model's columns as fields of the query; by default every field in order. An
    // entry of -1 is an empty column. Captions override the field names as titles.
    void setColumns(const QVector<int>& fields, const QStringList& captions = {});
    int fieldOfColumn(int column) const;
    // The field shown as a tick box (1 ticked, anything else not); -1 for none.
    void setCheckField(int field) { checkField_ = field; }
    // A text colour per row (for rows that need one); invalid for the default.
    std::function<QColor(int row)> rowColor;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a cell shows for a value of the query: dates as dd/mm/yyyy, whole numbers
    // ungrouped, fractions with the Brazilian separators, whatever the process locale.
    static QString displayText(const QVariant& value);
    // The plain text of a value handed back to a caller: numbers ungrouped with a point.
    static QString valueText(const QVariant& value);

private:
    db::Query* query_ = nullptr;
    QStringList fieldNames_;
    QStringList labels_;
    QVector<db::FieldType> fieldTypes_;
    QVector<QVector<QVariant>> rows_;
    std::optional<QVector<int>> columns_;
    QStringList captions_;
    int checkField_ = -1;
};

} // namespace finctb::grid
