#pragma once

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
        DateTime
    };
    Kind kind = Text;
    QVariant value; // QString, double, QDate or QDateTime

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

// Reads every sheet of an .xlsx file by unzipping its parts and parsing the sheet XML,
// the shared strings and the cell styles (to tell dates from numbers).
std::vector<SheetContents> readXlsx(const QString& path);

} // namespace finctb::test
