/*
 * Serves report code from a live query: each call is forwarded to the one query held by reference,
 * so first() and next() decide which row value() and exactText() read.
 */
#include "platform/bridge/QueryDataset.h"

#include "platform/db/Query.h"

namespace finctb::bridge {

int QueryDataset::fieldCount() const
{
    return query_.fieldCount();
}

QString QueryDataset::fieldName(int field) const
{
    return query_.fieldAt(field).name();
}

QString QueryDataset::displayLabel(int field) const
{
    return query_.fieldAt(field).displayLabel();
}

QString QueryDataset::displayFormat(int field) const
{
    return query_.fieldAt(field).displayFormat();
}

void QueryDataset::first()
{
    query_.first();
}

void QueryDataset::next()
{
    query_.next();
}

bool QueryDataset::eof() const
{
    return query_.eof();
}

QVariant QueryDataset::value(int field) const
{
    return query_.fieldAt(field).value();
}

QString QueryDataset::exactText(int field) const
{
    const db::Field f = query_.fieldAt(field);
    // A null or non-numeric field yields a null QString, so an empty result means no exact number
    // text, not zero.
    if (f.isNull() || (f.type() != db::FieldType::Float && f.type() != db::FieldType::Integer))
        return {};
    return f.asString();
}

} // namespace finctb::bridge
