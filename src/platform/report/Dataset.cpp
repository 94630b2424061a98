/*
 * Looks up field values by index or by case-insensitive name and turns native numbers into exact
 * decimal text for summing. The name-based calls rest on virtual ones, so an adapter that supplies
 * those gets lookup and its error with them. TableDataset walks rows held in memory with a cursor:
 * first(), then value() and next() until eof().
 */
#include "platform/report/Dataset.h"

#include "platform/core/Decimal.h"

#include "platform/report/ReportError.h"

namespace finctb::report {

QString exactTextOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const std::optional<core::Decimal> d = core::Decimal::fromDouble(value.toDouble());
        return d ? d->toString() : QString();
    }
    // Integers go straight to text because a double holds whole numbers exactly only up to 2^53.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    return {};
}

QString Dataset::exactText(int field) const
{
    return exactTextOf(value(field));
}

Dataset::~Dataset() = default;

// With duplicate names the first field wins.
int Dataset::fieldIndex(const QString& name) const
{
    const int count = fieldCount();
    for (int i = 0; i < count; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Dataset::value(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw ReportError(
            QStringLiteral("Os dados do relatório não têm o campo \"%1\".").arg(name));
    return value(index);
}

// Labels and formats hold one empty string per field to start with. They are sized from fields_,
// which must stay declared before them.
TableDataset::TableDataset(QStringList fields)
    : fields_(std::move(fields)), labels_(fields_.size()), formats_(fields_.size())
{
}

int TableDataset::checkedIndex(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw ReportError(
            QStringLiteral("Os dados do relatório não têm o campo \"%1\".").arg(field));
    return index;
}

void TableDataset::addRow(QVariantList values)
{
    // Refusing rows of another length lets value() index each row by any valid field.
    if (values.size() != fields_.size())
        throw ReportError(QStringLiteral("Uma linha de %1 valores para %2 campos.")
                              .arg(values.size())
                              .arg(fields_.size()));
    rows_.push_back(std::move(values));
}

void TableDataset::setDisplayLabel(const QString& field, const QString& label)
{
    labels_[checkedIndex(field)] = label;
}

void TableDataset::setDisplayFormat(const QString& field, const QString& format)
{
    formats_[checkedIndex(field)] = format;
}

QString TableDataset::displayLabel(int field) const
{
    return labels_.at(field).isEmpty() ? fields_.at(field) : labels_.at(field);
}

void TableDataset::next()
{
    // The cursor stops one past the last row, so further calls keep eof() true.
    if (row_ < rows_.size())
        ++row_;
}

QVariant TableDataset::value(int field) const
{
    if (eof())
        return {};
    return rows_[row_].at(field);
}

} // namespace finctb::report
