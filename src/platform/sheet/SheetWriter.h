#pragma once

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
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    void writeInteger(int row, int column, qint64 value);
    void writeDate(int row, int column, const QDate& date);         // "dd/mm/yyyy" cell
    void writeDateTime(int row, int column, const QDateTime& time); // "dd/mm/yyyy hh:mm"
    // By native type: double, integers, QDate, QDateTime, bool (as 0/1); strings and
    // anything else as text; a null value writes nothing.
    void writeValue(int row, int column, const QVariant& value);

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
    virtual void doWriteText(int row, int column, const QString& text) = 0;
    virtual void doWriteNumber(int row, int column, double value) = 0;
    virtual void doWriteInteger(int row, int column, qint64 value) = 0;
    // A serial number shown with a date or a date-time format.
    virtual void doWriteSerial(int row, int column, double serial, bool withTime) = 0;
    virtual void doClose() = 0;

private:
    void checkCell(int row, int column);
    QString path_;
    core::ReplacingFile* output_;
    QStringList sheetNames_;
    QList<CutCell> cutCells_;
    int sheetCount_ = 0;
    int lastRow_ = 0;
    bool closed_ = false;
};

} // namespace finctb::sheet
