/*
 * Maps the grid's row and field numbers onto a comparison result without copying it. Fields below
 * causeIndex() are the result's own columns and go through cell(); the three after them are plain
 * texts and go through text(). Both turn the grid's row into a result row first, so a restriction
 * set by showOnly applies to all fields alike. The text vectors are therefore indexed by result
 * row, not by the row on screen.
 */
#include "reconciliation/ComparisonGridSource.h"

namespace finctb::reconciliation {

using balance::ComparisonColumns;

// Only a reference to the result is kept, so the result has to outlive this source.
ComparisonGridSource::ComparisonGridSource(const balance::ComparisonResult& result,
                                           QString causeField, QVector<QString> mainCauses)
    : result_(result), causeField_(std::move(causeField)), mainCauses_(std::move(mainCauses))
{
}

const QString& ComparisonGridSource::sinceField()
{
    static const QString field = QStringLiteral("FECHAMENTO_ANTERIOR");
    return field;
}

const QString& ComparisonGridSource::noteField()
{
    static const QString field = QStringLiteral("ANOTACAO");
    return field;
}

void ComparisonGridSource::setCloseMarks(QVector<QString> since, QVector<QString> notes)
{
    since_ = std::move(since);
    notes_ = std::move(notes);
}

void ComparisonGridSource::showOnly(QList<int> resultRows)
{
    shown_ = true;
    shownRows_ = std::move(resultRows);
}

int ComparisonGridSource::fieldCount() const
{
    // The three added fields are cause, since and note. With 20 result columns they are fields 20,
    // 21 and 22, and the count is 23.
    return causeIndex() + 3;
}

QString ComparisonGridSource::fieldName(int field) const
{
    if (field == causeIndex())
        return causeField_;
    if (field == causeIndex() + 1)
        return sinceField();
    if (field == causeIndex() + 2)
        return noteField();
    return ComparisonColumns::result().value(field).field;
}

// Expects a row in range and a field below causeIndex(); value and exactText check both before
// they call it.
balance::ComparisonCell ComparisonGridSource::cell(int row, int field) const
{
    return ComparisonColumns::result().at(field).cell(result_.row(resultRow(row)),
                                                      result_.totals());
}

QString ComparisonGridSource::text(int row, int field) const
{
    const int r = resultRow(row);
    if (field == causeIndex())
        return mainCauses_.value(r);
    // Any text field that is neither the cause nor the since field is the note. A vector shorter
    // than the result yields an empty text.
    return (field == causeIndex() + 1 ? since_ : notes_).value(r);
}

QVariant ComparisonGridSource::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    if (isText(field)) {
        const QString shown = text(row, field);
        // An empty text becomes an invalid variant, so the cell counts as having no value.
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    return balance::cellValue(cell(row, field));
}

QString ComparisonGridSource::exactText(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return isText(field) ? text(row, field) : balance::cellText(cell(row, field));
}

QString ComparisonGridSource::displayFormat(int field) const
{
    if (isText(field) || field < 0 || field >= fieldCount())
        return {};
    // The format comes from the list of shown columns, matched by field name; a column that is not
    // there, or is no amount, has none.
    const QString& name = ComparisonColumns::result().at(field).field;
    for (const balance::ShownColumn& shown : ComparisonColumns::shown())
        if (shown.amount && shown.field == name)
            return ComparisonColumns::gridAmountFormat();
    return {};
}

} // namespace finctb::reconciliation
