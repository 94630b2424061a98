#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <utility>

namespace finctb::test {

// A cell as read back from a written workbook.
struct Cell
{
    enum Kind
    {
        Text,
        Number,
        Date,
        DateTime,
        Formula // a cell a spreadsheet program computes; the value is the formula's text
    };
    Kind kind = Text;
    QVariant value; // QString, double, QDate, QDateTime, or the formula (QString)

    bool operator==(const Cell&) const = default;
};
QString describe(const Cell& cell);

using CellMap = std::map<std::pair<int, int>, Cell>; // (row, column) -> cell

struct SheetContents
{
    QString name;
    CellMap cells;
};

// Reads every sheet of an .xls file through libfreexl; throws std::runtime_error with
// freexl's error code when it refuses the file.
std::vector<SheetContents> readXls(const QString& path);

// Reads every sheet of an .xls file through Python's xlrd, which follows a long text across
// its continuation records where libfreexl 1.0.6 overruns its buffer. Dates come back as
// dates when they fall on midnight, as date-times otherwise.
std::vector<SheetContents> readXlsWithXlrd(const QString& path);

// How a written sheet is laid out, as a spreadsheet program shows it: what openpyxl (.xlsx)
// or xlrd with its formatting information (.xls) reads from the file.
struct SheetLayout
{
    struct Merge
    {
        int row;
        int firstColumn;
        int lastColumn;
        bool operator==(const Merge&) const = default;
    };
    struct Look
    {
        QString numberFormat; // "General", "#,##0.00", "dd/mm/yyyy"
        bool bold = false;
        QString fill; // "A7F3BA"; empty for none
    };
    QString name;
    QList<Merge> merges; // one row each
    int frozenRows = 0;
    QString autoFilter; // "A2:C10"; empty for none (always for .xls)
    // The page set-up (.xlsx only): landscape, and how many pages wide it fits (0: not fitted).
    bool landscape = false;
    int fitToWidth = 0;
    std::map<int, double> widths;              // by column, in characters
    std::map<std::pair<int, int>, Look> looks; // every cell written, empty ones included
};
std::vector<SheetLayout> readLayout(const QString& path);

// Reads every sheet of an .xlsx file by unzipping its parts and parsing the sheet XML,
// the shared strings and the cell styles (to tell dates from numbers).
std::vector<SheetContents> readXlsx(const QString& path);

// Splits RFC 4180 text into records of fields; a record ends with CRLF (the tool's) or a
// bare line feed (psql's).
QList<QStringList> parseCsv(const QByteArray& bytes, QChar separator = u',');

} // namespace finctb::test
