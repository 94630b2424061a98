#pragma once

#include "platform/sheet/SheetWriter.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <map>
#include <vector>

namespace finctb::sheet {

// An Excel 97-2003 workbook: BIFF8 records in the "Workbook" stream of a compound file.
// Cells are kept in memory and the file is written by close(); texts go through the
// shared string table.
class XlsWriter final : public SheetWriter
{
public:
    explicit XlsWriter(const QString& path);
    explicit XlsWriter(core::ReplacingFile& output);
    ~XlsWriter() override;

    int maxRows() const override { return 65536; }
    int maxColumns() const override { return 256; }

    // The BIFF8 stream close() would put into the compound file.
    QByteArray workbookStream() const;

protected:
    void doAddSheet(const QString& name) override;
    void doAddStyle(int id, const CellStyle& style) override;
    void doWriteText(int row, int column, const QString& text, int style) override;
    void doWriteNumber(int row, int column, double value, int style) override;
    void doWriteInteger(int row, int column, qint64 value, int style) override;
    void doWriteSerial(int row, int column, double serial, bool withTime, int style) override;
    void doWriteBlank(int row, int column, int style) override;
    void doMergeCells(int row, int firstColumn, int lastColumn, const QString& text,
                      int style) override;
    void doSetColumnWidth(int column, double characters) override;
    void doFreezeRows(int rows) override;
    void doSetAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn) override;
    void doSetLandscapeFitToWidth() override;
    void doClose() override;

private:
    struct Sheet
    {
        QString name;
        QByteArray cells; // cell records in the order written
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
        std::map<int, double> widths; // by column, in characters
        int frozenRows = 0;
        bool landscapeFitToWidth = false;
        struct Merge
        {
            int row, firstColumn, lastColumn;
        };
        std::vector<Merge> merges;
        // The autofilter's range, captions included; lastRow < 0 for none.
        int filterRow = 0, filterFirstColumn = 0, filterLastRow = -1, filterLastColumn = 0;
    };
    // A cell format as BIFF8 records it: its font, number format, fill colour and
    // horizontal alignment.
    struct Xf
    {
        bool bold = false;
        quint16 numberFormat = 0; // 0: general
        int fillColour = -1;      // palette index, -1 for none
        quint8 alignment = 0;     // 0 general, 1 left, 2 centre, 3 right
    };
    void touch(int row, int column);
    void number(int row, int column, quint16 xf, double value);
    quint16 xfIndex(int style) const;
    QByteArray sharedStringTable(qsizetype streamOffset) const;
    QByteArray globalFormats() const;
    // The built-in name "_FilterDatabase" of each sheet with an autofilter, with the
    // references it needs.
    QByteArray filterNames() const;
    QByteArray sheetLayoutBefore(const Sheet& sheet) const;
    QByteArray sheetLayoutAfter(const Sheet& sheet, bool selected) const;

    std::vector<Sheet> sheets_;
    QHash<QString, quint32> stringIndex_;
    std::vector<QString> strings_;
    quint32 stringUses_ = 0;
    std::vector<Xf> xfs_;                // style n is xfs_[n - 1]
    std::vector<QString> numberFormats_; // user-defined, numbered from 166
    std::vector<QRgb> colours_;          // palette entries taken, from the last one down
};

} // namespace finctb::sheet
