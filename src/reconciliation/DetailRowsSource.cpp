/*
 * Presents an open query's rows in another order and with fields added after its own. Each call
 * translates the shown row through order_ into the query's row, which also indexes the added texts
 * and the empty marks. Reordering therefore never touches those vectors.
 */
#include "reconciliation/DetailRowsSource.h"

namespace finctb::reconciliation {

const QString DetailRowsSource::kEmptyRowField = QStringLiteral("SEM_MOVIMENTO");

// title_ is looked up through inner_, which works because inner_ is declared, and so initialised,
// before it.
DetailRowsSource::DetailRowsSource(const db::Query& query, std::vector<int> order,
                                   std::vector<bool> empty, QVector<TextField> fields)
    : inner_(query), order_(std::move(order)), empty_(std::move(empty)), fields_(std::move(fields)),
      title_(inner_.fieldIndex(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")))
{
}

int DetailRowsSource::fieldCount() const
{
    return inner_.fieldCount() + int(fields_.size()) + 1;
}

QString DetailRowsSource::fieldName(int field) const
{
    // Negative for the query's own fields. With 15 query fields and two texts, 15 and 16 are the
    // texts and 17 is the marker.
    const int extra = field - inner_.fieldCount();
    if (extra < 0)
        return inner_.fieldName(field);
    return extra < fields_.size() ? fields_[extra].name : kEmptyRowField;
}

QVariant DetailRowsSource::value(int row, int field) const
{
    const int extra = field - inner_.fieldCount();
    const int source = queryRow(row);
    if (extra < 0) {
        const QVariant v = inner_.value(source, field);
        // A null title number also converts to 0 and shows empty.
        if (field == title_ && v.toLongLong() == 0)
            return {};
        return v;
    }
    if (extra == fields_.size())
        return empty_[size_t(source)] ? QVariant(QStringLiteral("S")) : QVariant();
    const QString text = fields_[extra].values.value(source);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString DetailRowsSource::exactText(int row, int field) const
{
    if (field < inner_.fieldCount()) {
        // Asks value() so that the exact text is blank for the same rows as the cell.
        if (field == title_ && !value(row, field).isValid())
            return {};
        return inner_.exactText(queryRow(row), field);
    }
    return value(row, field).toString();
}

QString DetailRowsSource::displayFormat(int field) const
{
    return field < inner_.fieldCount() ? inner_.displayFormat(field) : QString();
}

} // namespace finctb::reconciliation
