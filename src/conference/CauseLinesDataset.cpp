/*
 * Passes a dataset through with one text field added after its last, found by a row number counted
 * here, so the rows must be moved only through this object.
 */
#include "conference/CauseLinesDataset.h"

#include "conference/ConferenceLayouts.h"

namespace finctb::conference {

QString CauseLinesDataset::fieldName(int field) const
{
    return isLines(field) ? QString::fromLatin1(kCauseLinesField) : rows_.fieldName(field);
}

QString CauseLinesDataset::displayLabel(int field) const
{
    return isLines(field) ? fieldName(field) : rows_.displayLabel(field);
}

QString CauseLinesDataset::displayFormat(int field) const
{
    return isLines(field) ? QString() : rows_.displayFormat(field);
}

void CauseLinesDataset::first()
{
    rows_.first();
    row_ = 0;
}

void CauseLinesDataset::next()
{
    rows_.next();
    ++row_;
}

QVariant CauseLinesDataset::value(int field) const
{
    if (!isLines(field))
        return rows_.value(field);
    const QString lines = lines_.value(row_);
    // Null, not an empty text: addCauseLines shows or hides its element by this test.
    return lines.isEmpty() ? QVariant() : QVariant(lines);
}

} // namespace finctb::conference
