/*
 * Builds CSV text in memory, for a spreadsheet program or in a plain form with commas, points and
 * ISO dates. header, row and values turn their cells into texts and all end in line, which quotes
 * and joins them and appends the result to text_ as UTF-8. Lines stay in the order of the calls,
 * so the header has to be written first.
 */
#include "CsvWriter.h"

#include "platform/report/Dataset.h"

#include <QDateTime>

namespace finctb::tools {

// The spreadsheet form separates with semicolons because its decimals use a comma; 1234,5 then
// needs no quotes.
CsvWriter::CsvWriter(Dialect dialect)
    : dialect_(dialect), separator_(dialect == Dialect::Spreadsheet ? u';' : u',')
{
    // Added on construction because the mark counts only as the very first bytes of the text.
    if (dialect_ == Dialect::Spreadsheet)
        text_ = "\xEF\xBB\xBF"; // tells the spreadsheet program the text is UTF-8
}

// Quotes only fields that would otherwise break the line apart, and doubles the quotes inside
// them: with a semicolon as separator, a;b becomes "a;b".
QString CsvWriter::quoted(const QString& field, QChar separator)
{
    if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString escaped = field;
    escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// A spreadsheet program may run a text starting with one of these characters as a formula, so an
// apostrophe goes in front: =1+2 becomes '=1+2. Numeric cells must not pass through here, or -5
// would turn into text.
QString CsvWriter::inert(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text[0]) ? u'\'' + text : text;
}

// Drops the zeros that end a fraction: 10.500 gives 10.5, 3.00 gives 3 and -0.00 gives 0. Without
// a point the text is left alone, so 100 keeps its zeros, and with an exponent too, since trimming
// 1.5e10 would change its value.
QString CsvWriter::number(const QString& decimal)
{
    if (!decimal.contains(u'.') || decimal.contains(u'e') || decimal.contains(u'E'))
        return decimal;
    qsizetype end = decimal.size();
    while (end > 0 && decimal[end - 1] == u'0')
        --end;
    if (end > 0 && decimal[end - 1] == u'.')
        --end;
    QString out = decimal.left(end);
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

void CsvWriter::line(const QStringList& fields)
{
    QStringList cells;
    cells.reserve(fields.size());
    for (const QString& f : fields)
        // An inert text is quoted too, as the spreadsheet programs' advice has it.
        cells << (dialect_ == Dialect::Spreadsheet && f.startsWith(u'\'')
                      ? u'"' + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                            u'"'
                      : quoted(f, separator_));
    text_ += cells.join(separator_).toUtf8();
    text_ += "\r\n";
}

void CsvWriter::header(const QStringList& names)
{
    line(names);
}

void CsvWriter::row(const report::Dataset& rows)
{
    row(rows, {}, {});
}

void CsvWriter::values(const QVariantList& cells, const QList<bool>& amounts)
{
    const bool spreadsheet = dialect_ == Dialect::Spreadsheet;
    const QString dateFormat =
        spreadsheet ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd");
    QStringList fields;
    fields.reserve(cells.size());
    for (qsizetype c = 0; c < cells.size(); ++c) {
        // amounts.value(c) is false past the end of the list, so a short list is allowed. Other
        // doubles get 17 significant digits, enough to read back the same double.
        const QVariant& value = cells[c];
        if (value.isNull() || !value.isValid())
            fields << QString();
        else if (amounts.value(c))
            fields << (spreadsheet ? number(value.toString()).replace(u'.', u',')
                                   : number(value.toString()));
        else if (value.typeId() == QMetaType::QDate)
            fields << value.toDate().toString(dateFormat);
        else if (value.typeId() == QMetaType::QDateTime)
            fields << value.toDateTime().date().toString(dateFormat);
        else if (value.typeId() == QMetaType::Double)
            fields << (spreadsheet
                           ? number(QString::number(value.toDouble(), 'g', 17)).replace(u'.', u',')
                           : number(QString::number(value.toDouble(), 'g', 17)));
        else if (spreadsheet && value.typeId() == QMetaType::QString)
            fields << inert(value.toString());
        else
            fields << value.toString();
    }
    line(fields);
}

void CsvWriter::row(const report::Dataset& rows, const QStringList& extra,
                    const QList<int>& numeric)
{
    const bool spreadsheet = dialect_ == Dialect::Spreadsheet;
    const QString dateFormat =
        spreadsheet ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyy-MM-dd");
    QStringList fields;
    fields.reserve(rows.fieldCount());
    for (int c = 0; c < rows.fieldCount(); ++c) {
        const QVariant value = rows.value(c);
        // The exact text goes first so that a decimal is not passed through a double. number()
        // looks for a point, so the comma is put in after it: 1234.50 gives 1234,5.
        if (const QString exact = rows.exactText(c); !exact.isEmpty())
            fields << (spreadsheet ? number(exact).replace(u'.', u',') : number(exact));
        else if (value.isNull() || !value.isValid())
            fields << QString();
        else if (value.typeId() == QMetaType::QDate)
            fields << value.toDate().toString(dateFormat);
        else if (value.typeId() == QMetaType::QDateTime)
            fields << value.toDateTime().date().toString(dateFormat);
        else if (spreadsheet && value.typeId() == QMetaType::QString)
            fields << inert(value.toString()); // numbers of other types stay numbers
        else
            fields << value.toString();
    }
    // The positions in `numeric` count within `extra`, not within the whole row.
    for (int i = 0; i < extra.size(); ++i)
        fields << (!numeric.contains(i) ? (spreadsheet ? inert(extra[i]) : extra[i])
                   : spreadsheet        ? number(extra[i]).replace(u'.', u',')
                                        : number(extra[i]));
    line(fields);
}

} // namespace finctb::tools
