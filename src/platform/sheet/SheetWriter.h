#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace finctb::core {
class ReplacingFile;
}

namespace finctb::sheet {

enum class SheetFormat
{
    Xlsx,
    Xls
};

// How a cell looks. Cells written without a style (style 0) show numbers in the general
// format and dates as "dd/mm/yyyy" or "dd/mm/yyyy hh:mm".
struct CellStyle
{
    QString numberFormat; // "#,##0.00", "dd/mm/yyyy"; empty: general
    bool bold = false;
    QColor fill;             // invalid: none
    Qt::Alignment alignment; // horizontal only; empty: by the value's type

    bool operator==(const CellStyle&) const = default;
};

// Writes a workbook cell by cell. Cells go to the sheet added last; within a sheet rows
// are written in non-decreasing order (so large sheets can be streamed), columns in any
// order. close() finishes the file and reports any failure as a SheetError; a writer
// destroyed without close() leaves no finished workbook behind.
class SheetWriter
{
public:
    virtual ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Creates the writer the format names; xlsx streams its rows in constant memory. close()
    // replaces the file only with a complete one (core::ReplacingFile).
    static std::unique_ptr<SheetWriter> create(SheetFormat format, const QString& path);
    // The same into an output opened beforehand; close() commits it.
    static std::unique_ptr<SheetWriter> create(SheetFormat format, core::ReplacingFile& output);

    // Valid names: 1 to 31 characters, none of []:*?/\ , not starting or ending with '.
    void addSheet(const QString& name);
    int sheetCount() const { return sheetCount_; }

    // An empty text leaves the cell empty, as spreadsheet programs store it. A text longer than
    // a cell holds is cut to kMaxCellText characters (never inside a surrogate pair) and the
    // cell is listed in cutCells(), so that the caller can tell the user.
    // The style argument is a number addStyle() gave for this workbook, 0 for none.
    void writeText(int row, int column, const QString& text, int style = 0);
    void writeNumber(int row, int column, double value, int style = 0);
    void writeInteger(int row, int column, qint64 value, int style = 0);
    // "dd/mm/yyyy" cell unless the style has a number format of its own.
    void writeDate(int row, int column, const QDate& date, int style = 0);
    // "dd/mm/yyyy hh:mm" cell unless the style has a number format of its own.
    void writeDateTime(int row, int column, const QDateTime& time, int style = 0);
    // By native type: double, integers, QDate, QDateTime, bool (as 0/1); strings and
    // anything else as text; a null value writes an empty cell of the style (nothing without
    // one).
    void writeValue(int row, int column, const QVariant& value, int style = 0);
    // An empty cell that shows its style (a fill, a border of a totals row).
    void writeBlank(int row, int column, int style);

    // A style for the cells of this workbook; the same look gives the same number.
    int addStyle(const CellStyle& style);
    // One text over the columns first to last of a row, as one merged cell; the row follows
    // the rule of the cell writes.
    void mergeCells(int row, int firstColumn, int lastColumn, const QString& text, int style);
    // The width of a column of the sheet added last, in characters of the default font.
    void setColumnWidth(int column, double characters);
    // The rows above `rows` stay in place while the sheet scrolls.
    void freezeRows(int rows);
    // Filter buttons on the captions of `headerRow` over the columns first to last, for the
    // rows down to lastRow; set before those rows are written (a streamed sheet takes no
    // range over rows gone by).
    void setAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn);
    // The current sheet prints landscape, scaled to one page's width (as many pages down as
    // it takes).
    void setLandscapeFitToWidth();

    void close();

    virtual int maxRows() const = 0;
    virtual int maxColumns() const = 0;

    // The characters (UTF-16 units) a spreadsheet cell holds, in both formats.
    static constexpr int kMaxCellText = 32767;
    struct CutCell
    {
        int row;          // from 0, as written
        int column;       // from 0
        qsizetype length; // of the text before it was cut
    };
    const QList<CutCell>& cutCells() const { return cutCells_; }

    // The spreadsheet serial number of a date and time of day (days since 1899-12-30),
    // taken as written, without time-zone conversion; an invalid date gives 0.
    static double serialOf(const QDate& date, const QTime& time);

protected:
    // output: where close() writes; null to open `path` then.
    SheetWriter(const QString& path, core::ReplacingFile* output);
    const QString& path() const { return path_; }
    // Runs fill on the output (the one given, or `path` opened now) and commits it.
    void writeOutput(const std::function<void(core::ReplacingFile&)>& fill);
    virtual void doAddSheet(const QString& name) = 0;
    // Styles are numbered from 1 in the order added.
    virtual void doAddStyle(int id, const CellStyle& style) = 0;
    virtual void doWriteText(int row, int column, const QString& text, int style) = 0;
    virtual void doWriteNumber(int row, int column, double value, int style) = 0;
    virtual void doWriteInteger(int row, int column, qint64 value, int style) = 0;
    // A serial number shown with a date or a date-time format (the style's, when it has one).
    virtual void doWriteSerial(int row, int column, double serial, bool withTime, int style) = 0;
    virtual void doWriteBlank(int row, int column, int style) = 0;
    // The text in the first cell, the others blank of the style, all of them one cell.
    virtual void doMergeCells(int row, int firstColumn, int lastColumn, const QString& text,
                              int style) = 0;
    virtual void doSetColumnWidth(int column, double characters) = 0;
    virtual void doFreezeRows(int rows) = 0;
    virtual void doSetAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn) = 0;
    virtual void doSetLandscapeFitToWidth() = 0;
    virtual void doClose() = 0;
    const CellStyle& styleOf(int style) const { return styles_[style]; }

private:
    void checkCell(int row, int column);
    void checkStyle(int style) const;
    void checkSheet() const;
    QString path_;
    QList<CellStyle> styles_{CellStyle{}};
    core::ReplacingFile* output_;
    QStringList sheetNames_;
    QList<CutCell> cutCells_;
    int sheetCount_ = 0;
    int lastRow_ = 0;
    bool closed_ = false;
};

} // namespace finctb::sheet
