/*
 * Presents the rows of a GridSource to a table view through an order of its own, leaving the
 * source untouched. Columns name their fields, which are resolved to positions whenever the
 * columns or the source change. A view row passes through the sort order to a source row, and cell
 * texts, colours and tooltips are then read on demand. Sorting computes one key per row, rebuilds
 * the order and moves the view's persistent indexes along with their rows.
 */
#include "platform/grid/GridModel.h"

#include "platform/core/Decimal.h"

#include "platform/report/DisplayFormat.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <optional>

namespace finctb::grid {

namespace {

const report::FormatSettings& brazilian()
{
    static const report::FormatSettings settings = report::FormatSettings::brazilian();
    return settings;
}

// What a row sorts by: nulls first, then numbers, dates and times by value, then texts
// in Brazilian collation.
struct SortKey
{
    // The declaration order is the sort order between kinds, since compareKeys compares the enum
    // values themselves.
    enum Kind
    {
        Null,
        Number,
        Text
    };
    Kind kind = Null;
    double number = 0;
    std::optional<QCollatorSortKey> text;
};

// Keys are built once per row before sorting, so collation work is not repeated at each
// comparison.
SortKey sortKeyOf(const QVariant& value, const QCollator& collator)
{
    SortKey key;
    if (value.isNull())
        return key;
    switch (value.typeId()) {
    case QMetaType::QDate:
        key.kind = SortKey::Number;
        key.number = double(value.toDate().toJulianDay());
        return key;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        key.kind = SortKey::Number;
        // Milliseconds counted from the Julian day, so that date and time fall into one number:
        // 01:00 on day 2460000 is 2460000 * 86400000 + 3600000. Values of this size are still
        // whole numbers in a double.
        key.number =
            double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
        return key;
    }
    default:
        if (GridModel::isNumber(value) || value.typeId() == QMetaType::Bool) {
            key.kind = SortKey::Number;
            key.number = value.toDouble();
        } else {
            key.kind = SortKey::Text;
            key.text = collator.sortKey(value.toString());
        }
        return key;
    }
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortKey::Null:
        return 0;
    case SortKey::Number:
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    case SortKey::Text:
        // sortKeyOf fills text whenever it sets the kind to Text, so both optionals hold a key
        // here.
        return a.text->compare(*b.text);
    }
    return 0;
}

} // namespace

// Drops the sort as well, because sortColumn_ is an index into the old column list.
void GridModel::setColumns(const QVector<Column>& columns)
{
    beginResetModel();
    columns_ = columns;
    order_.clear();
    sortColumn_ = -1;
    resolveFields();
    endResetModel();
}

// Keeps sortColumn_ and sortOrder_, so new rows arrive already sorted. The fields are resolved
// before sorting, as a field may stand at another position in the new source.
void GridModel::setSource(std::unique_ptr<GridSource> source)
{
    beginResetModel();
    source_ = std::move(source);
    resolveFields();
    order_ = sortedOrder(sortColumn_, sortOrder_);
    endResetModel();
}

// Must run after each change of source, columns, mark or dimming. A field the source lacks gets -1
// and an empty format, and its cells then read as empty; with no source that holds for all of
// them.
void GridModel::resolveFields()
{
    fields_.clear();
    formats_.clear();
    for (const Column& column : std::as_const(columns_)) {
        const int field = source_ ? source_->fieldIndex(column.field) : -1;
        fields_.append(field);
        formats_.append(field >= 0 ? source_->displayFormat(field) : QString());
    }
    mark_.fieldIndex = source_ && !mark_.field.isEmpty() ? source_->fieldIndex(mark_.field) : -1;
    dim_.fieldIndex = source_ && !dim_.field.isEmpty() ? source_->fieldIndex(dim_.field) : -1;
}

void GridModel::setDimmedRows(const QString& field, const QString& value, const QColor& color)
{
    // The -1 is only a placeholder until resolveFields looks the field up in the current source.
    dim_ = {field, value, color, -1};
    resolveFields();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

void GridModel::setRowMark(const QString& field, const QString& value, const QColor& color)
{
    mark_ = {field, value, color, -1};
    resolveFields();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

int GridModel::sourceRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    // An empty order_ means source order. With order_ {2, 0, 1}, view row 0 shows source row 2.
    return order_.empty() ? viewRow : order_[size_t(viewRow)];
}

QVariant GridModel::cellValue(int viewRow, int column) const
{
    const int row = sourceRow(viewRow);
    const int field = fieldOf(column);
    if (row < 0 || field < 0)
        return {};
    return source_->value(row, field);
}

QString GridModel::cellText(int viewRow, int column) const
{
    const QString& format = formats_.value(column);
    // A formatted number from its exact decimal, never through a double.
    const int row = sourceRow(viewRow);
    const int field = fieldOf(column);
    // Without a format, or when the exact text does not parse as a decimal, the cell falls through
    // to the plain display of its value.
    if (!format.isEmpty() && row >= 0 && field >= 0)
        if (const auto exact = core::Decimal::parse(source_->exactText(row, field)))
            return report::formatNumber(format, *exact, brazilian());
    return displayText(cellValue(viewRow, column), format);
}

bool GridModel::isNumber(const QVariant& value)
{
    return report::isNumber(value);
}

QString GridModel::displayText(const QVariant& value, const QString& format)
{
    return report::displayText(value, format, brazilian());
}

void GridModel::setEvenRowColor(const QColor& color)
{
    evenRowColor_ = color;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Decided by each cell's raw value, not by its column or its formatted text.
        const bool number = isNumber(cellValue(index.row(), index.column()));
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::BackgroundRole:
        // The mark wins over the even-row colour. It is looked up by source row and so follows its
        // row through a sort, while the stripes go by view row and stay in place.
        if (mark_.fieldIndex >= 0 &&
            source_->value(sourceRow(index.row()), mark_.fieldIndex).toString() == mark_.value)
            return mark_.color;
        if (evenRowColor_.isValid() && index.row() % 2 == 0)
            return evenRowColor_;
        return {};
    case Qt::ForegroundRole:
        if (dim_.fieldIndex >= 0 &&
            source_->value(sourceRow(index.row()), dim_.fieldIndex).toString() == dim_.value)
            return dim_.color;
        // Even rows bring their own background, so the text is fixed to black; a palette with
        // light text could be unreadable on it. This is why setEvenRowColor announces both roles.
        if (evenRowColor_.isValid() && index.row() % 2 == 0)
            return QColor(Qt::black);
        return {};
    case Qt::ToolTipRole: {
        // A name or a cause cut by its column reads whole under the pointer.
        const QVariant value = cellValue(index.row(), index.column());
        if (value.typeId() != QMetaType::QString)
            return {};
        return value.toString();
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Returns source rows in view order, or an empty vector when there is no such field or no rows,
// which sourceRow reads as source order.
std::vector<int> GridModel::sortedOrder(int column, Qt::SortOrder order) const
{
    const int field = fieldOf(column);
    const int rows = rowCount();
    if (field < 0 || rows == 0)
        return {};
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits within texts compare as numbers, so "Item 2" comes before "Item 10".
    collator.setNumericMode(true);
    std::vector<SortKey> keys;
    keys.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        keys.push_back(sortKeyOf(source_->value(row, field), collator));
    std::vector<int> sorted(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        sorted[size_t(row)] = row;
    const bool descending = order == Qt::DescendingOrder;
    // Descending flips the comparison instead of reversing the result, so equal rows keep their
    // source order both ways. The values 5, null, 3 give {1, 2, 0} ascending and {0, 2, 1}
    // descending, with the null last.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const int c = compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    return sorted;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // Has to come before persistentIndexList is read: views and selection models answer this
    // signal by storing their state as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The rows the view's current index and selection point at move with them.
    const QModelIndexList before = persistentIndexList();
    // Taken while order_ still holds the old order; afterwards the same view rows would lead to
    // other source rows.
    QVector<int> sourceRows;
    sourceRows.reserve(before.size());
    for (const QModelIndex& index : before)
        sourceRows.append(sourceRow(index.row()));

    // A column without a field clears the sort, and the rows return to source order.
    sortColumn_ = fieldOf(column) >= 0 ? column : -1;
    sortOrder_ = order;
    order_ = sortedOrder(sortColumn_, sortOrder_);

    if (!before.isEmpty()) {
        // The inverse of order_, from source row to view row: {2, 0, 1} gives {1, 2, 0}, so a
        // selected cell of source row 2 moves to view row 0.
        std::vector<int> viewOf(static_cast<size_t>(rowCount()));
        for (int view = 0; view < rowCount(); ++view)
            viewOf[size_t(sourceRow(view))] = view;
        QModelIndexList after;
        after.reserve(before.size());
        // The two lists must match entry by entry, so an index without a source row is replaced by
        // an invalid one and not left out.
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(sourceRows[i] >= 0
                             ? index(viewOf[size_t(sourceRows[i])], before[i].column())
                             : QModelIndex());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace finctb::grid
