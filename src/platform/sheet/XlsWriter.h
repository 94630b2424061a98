#pragma once

#include "platform/sheet/SheetWriter.h"

#include <QByteArray>
#include <QHash>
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
    void doWriteText(int row, int column, const QString& text) override;
    void doWriteNumber(int row, int column, double value) override;
    void doWriteInteger(int row, int column, qint64 value) override;
    void doWriteSerial(int row, int column, double serial, bool withTime) override;
    void doClose() override;

private:
    struct Sheet
    {
        QString name;
        QByteArray cells; // cell records in the order written
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
    };
    void touch(int row, int column);
    void number(int row, int column, quint16 xf, double value);
    QByteArray sharedStringTable(qsizetype streamOffset) const;

    std::vector<Sheet> sheets_;
    QHash<QString, quint32> stringIndex_;
    std::vector<QString> strings_;
    quint32 stringUses_ = 0;
};

} // namespace finctb::sheet
