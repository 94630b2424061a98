#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/SheetError.h"

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

namespace finctb::sheet {

XlsxWriter::XlsxWriter(const QString& path, Options options) : path_(path)
{
    tempDir_ = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    lxwOptions.tmpdir = tempDir_.data();
    lxwOptions.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &lxwOptions);
    if (!workbook_)
        throw SheetError(QStringLiteral("Cannot start the workbook \"%1\".").arg(path));
    dateFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateFormat_, "dd/mm/yyyy");
    dateTimeFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateTimeFormat_, "dd/mm/yyyy hh:mm");
}

XlsxWriter::~XlsxWriter()
{
    if (workbook_) {
        // Not closed: the library has no way to discard a workbook, so it is written and
        // then removed.
        workbook_close(workbook_);
        QFile::remove(path_);
    }
}

void XlsxWriter::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("%1 in \"%2\": %3")
                             .arg(QLatin1String(what), path_,
                                  QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxWriter::doAddSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    check(workbook_validate_sheet_name(workbook_, utf8.constData()), "Cannot add a sheet");
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_)
        throw SheetError(QStringLiteral("Cannot add the sheet \"%1\" to \"%2\".").arg(name, path_));
}

void XlsxWriter::doWriteText(int row, int column, const QString& text)
{
    check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column),
                                 text.toUtf8().constData(), nullptr),
          "Cannot write a text cell");
}

void XlsxWriter::doWriteNumber(int row, int column, double value)
{
    check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, nullptr),
          "Cannot write a number cell");
}

void XlsxWriter::doWriteInteger(int row, int column, qint64 value)
{
    doWriteNumber(row, column, double(value));
}

void XlsxWriter::doWriteSerial(int row, int column, double serial, bool withTime)
{
    check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), serial,
                                 withTime ? dateTimeFormat_ : dateFormat_),
          "Cannot write a date cell");
}

void XlsxWriter::doClose()
{
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    check(workbook_close(workbook), "Cannot save the workbook");
}

} // namespace finctb::sheet
