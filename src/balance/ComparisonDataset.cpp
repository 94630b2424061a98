/*
 * Presents a comparison result to a report as rows under a cursor. The column table in
 * ComparisonColumns derives each cell from the current row and the totals, and the optional extra
 * field takes the index just past that table.
 */
#include "balance/ComparisonDataset.h"

namespace finctb::balance {

void ComparisonDataset::setExtraField(QString name, QVector<QString> texts)
{
    extraName_ = std::move(name);
    extra_ = std::move(texts);
}

int ComparisonDataset::fieldCount() const
{
    return int(ComparisonColumns::result().size()) + (extraName_.isEmpty() ? 0 : 1);
}

QString ComparisonDataset::fieldName(int field) const
{
    return isExtra(field) ? extraName_ : ComparisonColumns::result().at(field).field;
}

void ComparisonDataset::next()
{
    if (row_ < result_.size())
        ++row_;
}

QVariant ComparisonDataset::value(int field) const
{
    if (eof())
        return {};
    if (isExtra(field)) {
        // A list shorter than the result yields an empty text here, which becomes a null value
        // like a blank one.
        const QString text = extra_.value(row_);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    const ResultColumn& column = ComparisonColumns::result().at(field);
    return cellValue(column.cell(result_.row(row_), result_.totals()));
}

QString ComparisonDataset::exactText(int field) const
{
    if (eof() || isExtra(field))
        return {};
    const ResultColumn& column = ComparisonColumns::result().at(field);
    // Text columns give an empty string: only numbers have an exact form apart from value().
    return column.number ? cellText(column.cell(result_.row(row_), result_.totals())) : QString();
}

} // namespace finctb::balance
