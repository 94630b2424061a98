#pragma once

#include "platform/grid/GridSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>
#include <memory>

namespace finctb::grid {

// The table a BandedGrid's view shows: one column per grid column, one row per source
// row. Cells are formatted only when asked for; sorting reorders an index permutation,
// never the rows.
class GridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Column
    {
        QString caption;
        QString field;
    };
    void setColumns(const QVector<Column>& columns);
    // Replaces the rows; the current sort order is applied to the new ones.
    void setSource(std::unique_ptr<GridSource> source);
    const GridSource* source() const { return source_.get(); }
    // The source field a column shows; -1 when the source has no such field.
    int fieldOf(int column) const { return fields_.value(column, -1); }

    // Source row shown at a view row (identity until sorted); -1 when out of range.
    int sourceRow(int viewRow) const;
    QVariant cellValue(int viewRow, int column) const;
    QString cellText(int viewRow, int column) const;

    void setEvenRowColor(const QColor& color);
    // Rows whose field (by name, without regard to case) reads `value` get `color` behind
    // them, over the even-row colour.
    void setRowMark(const QString& field, const QString& value, const QColor& color);
    // Rows whose field reads `value` are written in `color` (greyed, set apart).
    void setDimmedRows(const QString& field, const QString& value, const QColor& color);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A column of -1 restores the source order. Ties keep their source order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text a cell shows for a native value: the display format with Brazilian
    // separators whatever the process locale; integers without a format are never grouped.
    static QString displayText(const QVariant& value, const QString& format);
    static bool isNumber(const QVariant& value);

private:
    void resolveFields();
    std::vector<int> sortedOrder(int column, Qt::SortOrder order) const;

    std::unique_ptr<GridSource> source_;
    QVector<Column> columns_;
    QVector<int> fields_;
    QStringList formats_;
    std::vector<int> order_; // view row -> source row; empty for the source order
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QColor evenRowColor_;
    struct RowMark
    {
        QString field;
        QString value;
        QColor color;
        int fieldIndex = -1;
    } mark_, dim_;
};

} // namespace finctb::grid
