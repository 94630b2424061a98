/*
 * Gives a grid uniform cell access to rows of named fields, either read live from a query or held
 * in memory. Both sources answer an index out of range with a null value or empty text rather than
 * failing, and a closed query counts as having no rows and no fields. Lookup by name is shared and
 * goes through each source's own field list.
 */
#include "platform/grid/GridSource.h"

#include "platform/core/Decimal.h"
#include "platform/db/Query.h"

namespace finctb::grid {

GridSource::~GridSource() = default;

// Scans in field order, so the first of two names differing only in case wins.
int GridSource::fieldIndex(const QString& name) const
{
    const int count = fieldCount();
    for (int field = 0; field < count; ++field)
        if (fieldName(field).compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return -1;
}

// ---- QuerySource

QuerySource::QuerySource(const db::Query& query) : query_(query)
{
}

int QuerySource::rowCount() const
{
    return query_.isOpen() ? query_.recordCount() : 0;
}

int QuerySource::fieldCount() const
{
    return query_.isOpen() ? query_.fieldCount() : 0;
}

// Both counts are 0 while the query is closed, so this check also keeps cell() from being called
// then.
bool QuerySource::contains(int row, int field) const
{
    return row >= 0 && row < rowCount() && field >= 0 && field < fieldCount();
}

QString QuerySource::fieldName(int field) const
{
    return field >= 0 && field < fieldCount() ? query_.fieldAt(field).name() : QString();
}

QVariant QuerySource::value(int row, int field) const
{
    return contains(row, field) ? query_.cell(row, field).value() : QVariant();
}

QString QuerySource::exactText(int row, int field) const
{
    return contains(row, field) ? query_.cell(row, field).asString() : QString();
}

QString QuerySource::displayFormat(int field) const
{
    return field >= 0 && field < fieldCount() ? query_.fieldAt(field).displayFormat() : QString();
}

// ---- TableSource

TableSource::TableSource(QStringList fieldNames)
    : fieldNames_(std::move(fieldNames)), formats_(fieldNames_.size())
{
}

void TableSource::addRow(QVariantList values)
{
    // Every row gets exactly one value per field, which lets value() check a field against the
    // name list alone.
    values.resize(fieldNames_.size());
    rows_.append(std::move(values));
}

void TableSource::setDisplayFormat(const QString& field, const QString& format)
{
    const int index = fieldIndex(field);
    if (index >= 0)
        formats_[index] = format;
}

QVariant TableSource::value(int row, int field) const
{
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fieldNames_.size())
        return {};
    return rows_[row][field];
}

QString TableSource::exactText(int row, int field) const
{
    const QVariant v = value(row, field);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const auto exact = core::Decimal::fromDouble(v.toDouble());
        // A number that Decimal cannot take gives empty text, as null does.
        return exact ? exact->toString() : QString();
    }
    return v.toString();
}

} // namespace finctb::grid
