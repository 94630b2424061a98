#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace finctb::report {
class Dataset;
}

namespace finctb::tools {

// CSV text of a result: a header line, then one line per row, CRLF-terminated. RFC 4180 for
// programs (commas, decimal points, ISO dates, every text as it is); or for a spreadsheet
// program set to Portuguese: a UTF-8 byte-order mark, semicolons, decimal commas,
// dd/mm/yyyy dates, and texts that would run as formulas made inert (inert()).
class CsvWriter
{
public:
    enum class Dialect
    {
        Rfc4180,
        Spreadsheet
    };
    explicit CsvWriter(Dialect dialect = Dialect::Rfc4180);

    void header(const QStringList& names);
    // The current row of a result, one field per column: its numbers exact.
    void row(const report::Dataset& rows);
    // The same, followed by `extra` fields; those at the `numeric` indexes are exact
    // decimals.
    void row(const report::Dataset& rows, const QStringList& extra, const QList<int>& numeric);
    // A line of values in their native types; those flagged in `amounts` are exact decimal
    // texts.
    void values(const QVariantList& cells, const QList<bool>& amounts);
    const QByteArray& text() const { return text_; }

    // A field quoted when it holds the separator, a quote or a line break.
    static QString quoted(const QString& field, QChar separator = u',');
    // A text for a spreadsheet program: one that it would take for a formula (it starts
    // with =, +, -, @, a tab or a carriage return, as OWASP lists them) gets a leading
    // apostrophe, which the program shows as text; any other is as it was. The machine CSV
    // keeps every value unchanged.
    static QString inert(const QString& text);
    // The server's exact decimal text without insignificant trailing zeros ("70.50" -> "70.5").
    static QString number(const QString& decimal);

private:
    void line(const QStringList& fields);
    Dialect dialect_;
    QChar separator_;
    QByteArray text_;
};

} // namespace finctb::tools
