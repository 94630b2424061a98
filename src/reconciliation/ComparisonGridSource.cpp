#include "reconciliation/ComparisonGridSource.h"

namespace finctb::reconciliation {

using balance::ComparisonColumns;

ComparisonGridSource::ComparisonGridSource(const balance::ComparisonResult& result,
                                           QString causeField, QVector<QString> mainCauses)
    : result_(result), causeField_(std::move(causeField)), mainCauses_(std::move(mainCauses))
{
}

int ComparisonGridSource::fieldCount() const
{
    return int(ComparisonColumns::result().size()) + 1;
}

QString ComparisonGridSource::fieldName(int field) const
{
    return isCause(field) ? causeField_ : ComparisonColumns::result().value(field).field;
}

balance::ComparisonCell ComparisonGridSource::cell(int row, int field) const
{
    return ComparisonColumns::result().at(field).cell(result_.row(row), result_.totals());
}

QVariant ComparisonGridSource::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    if (isCause(field)) {
        const QString cause = mainCauses_.value(row);
        return cause.isEmpty() ? QVariant() : QVariant(cause);
    }
    return balance::cellValue(cell(row, field));
}

QString ComparisonGridSource::exactText(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return isCause(field) ? mainCauses_.value(row) : balance::cellText(cell(row, field));
}

QString ComparisonGridSource::displayFormat(int field) const
{
    if (isCause(field) || field < 0 || field >= fieldCount())
        return {};
    const QString& name = ComparisonColumns::result().at(field).field;
    for (const balance::ShownColumn& shown : ComparisonColumns::shown())
        if (shown.amount && shown.field == name)
            return ComparisonColumns::gridAmountFormat();
    return {};
}

} // namespace finctb::reconciliation
