#pragma once

#include "platform/sheet/SheetWriter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace finctb::sheet {

// A caption over a run of adjacent columns, in its colour.
struct TableBand
{
    QString caption;
    QColor colour; // invalid: no fill
};

// A row of sums under the table: its caption in the first column without a value.
struct SummaryRow
{
    QString caption;
    QVariantList values;
};

struct TableColumn
{
    QString caption;
    int band = -1;        // index into the bands; -1 for none
    QString numberFormat; // spreadsheet format of numbers ("#,##0.00"); empty: general
};

// One sheet that reads on its own in a spreadsheet program: a row of band captions merged
// over their columns in the bands' colours (when any band has a caption), the column
// captions in bold with filter buttons, the rows with numbers as numbers in their column's
// format and dates as dates, an optional totals row in bold, the caption rows frozen and
// every column as wide as its longest text.
class TableSheet
{
public:
    TableSheet(SheetWriter& writer, QList<TableBand> bands, QList<TableColumn> columns);

    // Lines of text above the table (what produced it), written from the first row, then an
    // empty row; set before start().
    void setTitleLines(const QStringList& lines) { titleLines_ = lines; }
    // Printed landscape, as wide as one page (set before start()).
    void setLandscapeFitToWidth(bool on) { landscape_ = on; }

    // Adds the sheet and writes the caption rows, with the filter buttons over the `rows`
    // rows to come (the totals left out, so sorting cannot move them).
    void start(const QString& sheetName, int rows);
    // One row, a value per column in its native type (null: an empty cell).
    void addRow(const QVariantList& values);
    // The totals row (skipped when totals is empty): numbers in their column's format; the
    // first column without a total reads "Total". Then the frozen rows and the column widths.
    void finish(const QVariantList& totals);
    // The same with rows of sums, in bold, top to bottom (subtotals, then the total).
    void finish(const QList<SummaryRow>& sums);

    // The rows above the first data row.
    int headerRows() const { return titleRows() + (hasBandRow() ? 2 : 1); }
    int rowsWritten() const { return rows_; }

    static const QString kTotalCaption;

private:
    bool hasBandRow() const;
    int titleRows() const { return titleLines_.isEmpty() ? 0 : int(titleLines_.size()) + 1; }
    void measure(int column, const QVariant& value);
    void writeCell(int row, int column, const QVariant& value, bool total);

    struct ColumnStyles
    {
        int number = 0;
        int date = 0;
        int dateTime = 0;
        int totalNumber = 0;
    };

    SheetWriter& writer_;
    QList<TableBand> bands_;
    QList<TableColumn> columns_;
    std::vector<ColumnStyles> styles_;
    std::vector<int> widths_; // characters of the longest text of each column
    int totalText_ = 0;
    int rows_ = 0;
    QStringList titleLines_;
    bool landscape_ = false;
};

} // namespace finctb::sheet
