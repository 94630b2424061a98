/*
 * Passes a query's fields through and answers for one field more, at the index just after the
 * last, from a list of texts held by row.
 */
#include "reconciliation/CauseColumnSource.h"

namespace finctb::reconciliation {

CauseColumnSource::CauseColumnSource(const db::Query& query, QString fieldName,
                                     QVector<QString> causes)
    : inner_(query), fieldName_(std::move(fieldName)), causes_(std::move(causes))
{
}

int CauseColumnSource::fieldCount() const
{
    return inner_.fieldCount() + 1;
}

QString CauseColumnSource::fieldName(int field) const
{
    return isCause(field) ? fieldName_ : inner_.fieldName(field);
}

QVariant CauseColumnSource::value(int row, int field) const
{
    if (!isCause(field))
        return inner_.value(row, field);
    const QString cause = causes_.value(row);
    // A row past the end of the list reads as an empty text, so a source built without causes
    // gives no value in this column.
    return cause.isEmpty() ? QVariant() : QVariant(cause);
}

QString CauseColumnSource::exactText(int row, int field) const
{
    return isCause(field) ? causes_.value(row) : inner_.exactText(row, field);
}

QString CauseColumnSource::displayFormat(int field) const
{
    return isCause(field) ? QString() : inner_.displayFormat(field);
}

} // namespace finctb::reconciliation
