#pragma once

#include "platform/sheet/SheetWriter.h"

#include <QByteArray>
#include <QTemporaryFile>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace finctb::sheet {

// An Office Open XML workbook through libxlsxwriter. The file is written by close():
// libxlsxwriter writes a scratch file, which is checked to be a complete zip and then copied
// through the checked file writer.
class XlsxWriter final : public SheetWriter
{
public:
    struct Options
    {
        // Each finished row goes to a temporary file instead of staying in memory.
        bool constantMemory = true;
    };

    XlsxWriter(const QString& path, Options options);
    XlsxWriter(core::ReplacingFile& output, Options options);
    ~XlsxWriter() override;

    int maxRows() const override { return 1048576; }
    int maxColumns() const override { return 16384; }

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
    void check(int error, const char* what) const;

    void start(Options options);

    QTemporaryFile scratch_;
    QByteArray tempDir_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    // By style number; the entry of style 0 is null (the default look).
    std::vector<lxw_format*> formats_{nullptr};
};

} // namespace finctb::sheet
