/*
 * Copies a query's rows into memory and serves them to a view. reload() fills the copy along with
 * field names, labels and types; until it runs, setting a query changes nothing shown. A view's
 * column is first mapped to a field, through the chosen columns or one to one, and the field then
 * indexes the copied row. Ticks go through setData() into the same copy, so the next reload()
 * discards them.
 */
#include "platform/grid/RowSnapshotModel.h"

#include "platform/core/FormatSettings.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace finctb::grid {

namespace {

// Below 1e15 a double holds each integer exactly and fits a qint64, so callers may cast; the
// finite test keeps NaN and infinities out of that cast.
bool isWhole(double number)
{
    return std::isfinite(number) && std::fabs(number) < 1e15 && number == std::trunc(number);
}

} // namespace

RowSnapshotModel::RowSnapshotModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(&query)
{
}

RowSnapshotModel::RowSnapshotModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void RowSnapshotModel::reload()
{
    beginResetModel();
    rows_.clear();
    // With a closed query the rows go but the field lists stay, so the columns and their titles
    // remain.
    if (query_ && query_->isOpen()) {
        fieldNames_.clear();
        labels_.clear();
        fieldTypes_.clear();
        for (int c = 0; c < query_->fieldCount(); ++c) {
            const db::Field f = query_->fieldAt(c);
            fieldNames_ << f.name();
            labels_ << f.displayLabel();
            fieldTypes_ << f.type();
        }
        // The copying loop walks the query's own cursor, so its position is noted here and
        // restored afterwards.
        const int current = query_->recNo();
        rows_.reserve(query_->recordCount());
        for (query_->first(); !query_->eof(); query_->next()) {
            QVector<QVariant> row;
            row.reserve(fieldNames_.size());
            for (int c = 0; c < fieldNames_.size(); ++c)
                row << query_->fieldAt(c).value();
            rows_ << row;
        }
        query_->moveTo(current);
    }
    endResetModel();
}

int RowSnapshotModel::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSnapshotModel::value(int row, int field) const
{
    if (row < 0 || row >= rows_.size() || field < 0 || field >= rows_[row].size())
        return {};
    return rows_[row][field];
}

void RowSnapshotModel::setValue(int row, int field, const QVariant& value)
{
    if (row < 0 || row >= rows_.size() || field < 0 || field >= rows_[row].size())
        return;
    rows_[row][field] = value;
    // One field may stand in several columns, and each of them has to be repainted; a field in no
    // column changes silently.
    for (int c = 0; c < columnCount(); ++c)
        if (fieldOfColumn(c) == field)
            emit dataChanged(index(row, c), index(row, c));
}

void RowSnapshotModel::setColumns(const QVector<int>& fields, const QStringList& captions)
{
    beginResetModel();
    // From here on the explicit list rules, even when empty: an empty one gives no columns, not
    // the default of all fields.
    columns_ = fields;
    captions_ = captions;
    endResetModel();
}

// Gives -1 both for a deliberately empty column and for one out of range; callers treat the two
// alike.
int RowSnapshotModel::fieldOfColumn(int column) const
{
    if (columns_)
        return column >= 0 && column < columns_->size() ? columns_->at(column) : -1;
    return column >= 0 && column < fieldNames_.size() ? column : -1;
}

int RowSnapshotModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowSnapshotModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(columns_ ? columns_->size() : fieldNames_.size());
}

QString RowSnapshotModel::displayText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double: {
        // Whatever locale the host runs under: whole numbers are keys and codes, never
        // grouped; fractions are amounts, written the Brazilian way.
        const double number = value.toDouble();
        // 1234.0 reads "1234", while 0.5 goes on to the locale and reads "0,5".
        if (isWhole(number))
            return QString::number(qint64(number));
        static const QLocale brazilian(QLocale::Portuguese, QLocale::Brazil);
        return brazilian.toString(number, 'g', 15);
    }
    default:
        return value.toString();
    }
}

QString RowSnapshotModel::valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        return isWhole(number) ? QString::number(qint64(number)) : formatFloatGeneral(number);
    }
    return displayText(value);
}

QVariant RowSnapshotModel::data(const QModelIndex& index, int role) const
{
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || field < 0)
        return {};
    const QVariant v = value(index.row(), field);
    // A tick column answers no other role, so no text stands beside the box and the row colour
    // does not apply.
    if (field == checkField_) {
        if (role == Qt::CheckStateRole)
            return v.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v);
    case Qt::TextAlignmentRole: {
        const db::FieldType t = fieldTypes_.value(field);
        const bool number = t == db::FieldType::Integer || t == db::FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::ForegroundRole:
        if (rowColor) {
            const QColor c = rowColor(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

bool RowSnapshotModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || field < 0 || field != checkField_ || role != Qt::CheckStateRole)
        return false;
    // Qt::Checked is 2 but the copy holds 1 for a tick, the value data() looks for; a partial
    // state is stored as 0.
    setValue(index.row(), field, value.toInt() == Qt::Checked ? 1 : 0);
    return true;
}

Qt::ItemFlags RowSnapshotModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without the test for -1, an empty column (-1) would equal an unset check field (-1) and
    // become tickable.
    if (fieldOfColumn(index.column()) == checkField_ && checkField_ >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RowSnapshotModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A null caption, or a list too short, falls back to the field's label; an empty but non-null
    // one gives a blank title.
    if (section < captions_.size() && !captions_[section].isNull())
        return captions_[section];
    const int field = fieldOfColumn(section);
    return field >= 0 ? labels_.value(field) : QString();
}

} // namespace finctb::grid
