/*
 * Writes .xlsx workbooks through libxlsxwriter, first into a scratch file and from there into the
 * output. Construction creates the scratch file and the library's workbook; the cell and layout
 * calls then pass straight to the library, on the sheet added last, and check() turns its error
 * codes into a SheetError with a Portuguese reason. Closing lets the library write the scratch
 * file, tests that the zip is complete and only then copies it to the output, so a failed save
 * does not reach the target.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/core/ReplacingFile.h"
#include "platform/sheet/SheetError.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <xlsxwriter.h>

namespace finctb::sheet {

namespace {

// A zip whose end-of-central-directory record sits at the end of the file and whose central
// directory ends where that record begins: nothing was lost on the way to the disk.
bool isCompleteZip(const QString& path)
{
    // Looks at the end of the file alone and does not unpack or verify the entries.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    constexpr qint64 kRecord = 22;
    // The record has 22 fixed bytes and may be followed by a comment of up to 65535, so it has to
    // begin within this tail. A smaller file is read whole; one under 22 bytes cannot be a zip.
    const qint64 tail = std::min<qint64>(size, kRecord + 0xFFFF);
    if (tail < kRecord || !file.seek(size - tail))
        return false;
    const QByteArray bytes = file.read(tail);
    if (bytes.size() != tail)
        return false;
    const auto u16 = [&](qsizetype at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    // Searched from the end, starting where a record without comment would lie. The start also
    // keeps the field reads below within the buffer, since 22 bytes remain from each position
    // tried.
    for (qsizetype at = bytes.size() - kRecord; at >= 0; --at) {
        if (u32(at) != 0x06054b50)
            continue;
        const qint64 record = size - tail + at;
        // The comment's length must lead exactly to the end of the file, and the directory's
        // offset plus its size to the record. With a directory of 300 bytes at 5000, the record
        // must begin at 5300 and, without a comment, the file must be 5322 bytes long.
        return record + kRecord + u16(at + 20) == size &&
               qint64(u32(at + 16)) + qint64(u32(at + 12)) == record;
    }
    return false;
}

// The library's error texts are English; the user reads them in the exception dialog.
QString libraryReason(int error)
{
    // Codes a user can act on get a text of their own; the rest show the number and the library's
    // English text, so that the cause is not lost.
    switch (lxw_error(error)) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("memória insuficiente");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("o arquivo não pôde ser criado; verifique as permissões da pasta");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("um arquivo temporário não pôde ser criado");
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("um arquivo temporário não pôde ser lido");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("falha ao compactar o arquivo .xlsx (disco cheio ou sem "
                              "permissão de gravação)");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        return QStringLiteral("o nome da aba passa de 31 caracteres");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        return QStringLiteral("o nome da aba tem um dos caracteres []:*?/\\");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        return QStringLiteral("o nome da aba começa ou termina com apóstrofo");
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return QStringLiteral("o nome da aba já está em uso");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("o texto passa de 32.767 caracteres");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("a linha ou a coluna está fora dos limites da aba");
    default:
        return QStringLiteral("erro %1 da biblioteca de planilhas (%2)")
            .arg(error)
            .arg(QString::fromUtf8(lxw_strerror(lxw_error(error))));
    }
}

} // namespace

// A failure in start() throws out of the constructor, and then the destructor does not run.
XlsxWriter::XlsxWriter(const QString& path, Options options) : SheetWriter(path, nullptr)
{
    start(options);
}

XlsxWriter::XlsxWriter(core::ReplacingFile& output, Options options)
    : SheetWriter(output.targetPath(), &output)
{
    start(options);
}

// Common part of both constructors: sets up the scratch file, the workbook and the two date
// formats.
void XlsxWriter::start(Options options)
{
    // Kept in a member because the library holds on to the pointer given as tmpdir, not to a copy
    // of the text.
    tempDir_ = QFile::encodeName(QDir::tempPath());
    scratch_.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("finctb-XXXXXX.xlsx")));
    // Opening creates the file and settles its unique name. It is closed again right away, as the
    // library opens it by name itself.
    if (!scratch_.open())
        throw SheetError(QStringLiteral("Não foi possível iniciar a planilha \"%1\": %2")
                             .arg(path(), scratch_.errorString()));
    scratch_.close();
    lxw_workbook_options lxwOptions{};
    // In constant-memory mode the library lets go of a row once a later one is begun, so cells
    // have to be written row by row from the top.
    lxwOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    lxwOptions.tmpdir = tempDir_.data();
    // Without zip64 the sizes and offsets stand in the 32-bit fields that isCompleteZip() reads.
    lxwOptions.use_zip64 = LXW_FALSE;
    workbook_ = workbook_new_opt(QFile::encodeName(scratch_.fileName()).constData(), &lxwOptions);
    if (!workbook_)
        throw SheetError(QStringLiteral("Não foi possível iniciar a planilha \"%1\".").arg(path()));
    // Made once per workbook and used by doWriteSerial() for dates whose style has no number
    // format. The workbook owns them and frees them when it is closed.
    dateFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateFormat_, "dd/mm/yyyy");
    dateTimeFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateTimeFormat_, "dd/mm/yyyy hh:mm");
}

XlsxWriter::~XlsxWriter()
{
    // doClose() clears the pointer, so this is reached just for a writer that was not closed. The
    // result is ignored, as a destructor must not throw.
    if (workbook_) {
        // Not closed: the library has no way to discard a workbook, so it is written to the
        // scratch file, which goes with the writer.
        workbook_close(workbook_);
    }
}

// Does nothing on success. Otherwise the message reads as the given text, the path in quotes and
// the reason.
void XlsxWriter::check(int error, const char* what) const
{
    // The three texts are filled in by one arg() call, so a "%2" inside a path is not taken for a
    // placeholder.
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("%1 \"%2\": %3")
                             .arg(QString::fromUtf8(what), path(), libraryReason(error)));
}

void XlsxWriter::doAddSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // Checked apart because adding a sheet reports failure with a null pointer alone, while this
    // gives the reason, such as a name already in use.
    check(workbook_validate_sheet_name(workbook_, utf8.constData()),
          "Não foi possível incluir uma aba na planilha");
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_)
        throw SheetError(QStringLiteral("Não foi possível incluir a aba \"%1\" na planilha \"%2\".")
                             .arg(name, path()));
}

// Builds a library format for the style and files it under its id. The library owns the format;
// formats_ just points to it.
void XlsxWriter::doAddStyle(int id, const CellStyle& style)
{
    lxw_format* format = workbook_add_format(workbook_);
    if (!style.numberFormat.isEmpty())
        format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.bold)
        format_set_bold(format);
    if (style.fill.isValid()) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, lxw_color_t(style.fill.rgb() & 0xFFFFFF));
    }
    // The same order of precedence as in XlsWriter, so a style looks alike in both file types.
    if (style.alignment & Qt::AlignHCenter)
        format_set_align(format, LXW_ALIGN_CENTER);
    else if (style.alignment & Qt::AlignRight)
        format_set_align(format, LXW_ALIGN_RIGHT);
    else if (style.alignment & Qt::AlignLeft)
        format_set_align(format, LXW_ALIGN_LEFT);
    // The id is the index itself, hence one more place than the id. Gaps are filled with null,
    // which the library takes as its default format.
    if (formats_.size() <= size_t(id))
        formats_.resize(size_t(id) + 1, nullptr);
    formats_[size_t(id)] = format;
}

// The text is not shortened here; one beyond the library's limit comes back as an error and
// throws.
void XlsxWriter::doWriteText(int row, int column, const QString& text, int style)
{
    check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column),
                                 text.toUtf8().constData(), formats_[size_t(style)]),
          "Não foi possível gravar uma célula de texto na planilha");
}

void XlsxWriter::doWriteNumber(int row, int column, double value, int style)
{
    check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value,
                                 formats_[size_t(style)]),
          "Não foi possível gravar uma célula de número na planilha");
}

// The file format has no integer type of its own, so the value goes as a double, exact up to 2^53.
void XlsxWriter::doWriteInteger(int row, int column, qint64 value, int style)
{
    doWriteNumber(row, column, double(value), style);
}

void XlsxWriter::doWriteSerial(int row, int column, double serial, bool withTime, int style)
{
    lxw_format* format = formats_[size_t(style)];
    // A date is a plain number in the file, and its format alone makes it show as one. The date
    // format replaces the style's format as a whole, as a cell takes a single one.
    if (styleOf(style).numberFormat.isEmpty())
        format = withTime ? dateTimeFormat_ : dateFormat_;
    check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), serial, format),
          "Não foi possível gravar uma célula de data na planilha");
}

// The library skips a blank cell without a format, so this has an effect just for styles that have
// one.
void XlsxWriter::doWriteBlank(int row, int column, int style)
{
    check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(column), formats_[size_t(style)]),
          "Não foi possível gravar uma célula vazia na planilha");
}

// The library writes the text and the blank cells of the range itself. It refuses a range of a
// single cell, so lastColumn must lie to the right of firstColumn.
void XlsxWriter::doMergeCells(int row, int firstColumn, int lastColumn, const QString& text,
                              int style)
{
    // One row at a time, so it holds in constant-memory mode too.
    check(worksheet_merge_range(sheet_, lxw_row_t(row), lxw_col_t(firstColumn), lxw_row_t(row),
                                lxw_col_t(lastColumn), text.toUtf8().constData(),
                                formats_[size_t(style)]),
          "Não foi possível mesclar células na planilha");
}

void XlsxWriter::doSetColumnWidth(int column, double characters)
{
    // The same column as first and last, and null for no default format on its cells.
    check(worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), characters, nullptr),
          "Não foi possível definir a largura de uma coluna na planilha");
}

void XlsxWriter::doFreezeRows(int rows)
{
    // This call returns no error code, so there is nothing to check; 0 leaves the columns free to
    // scroll.
    worksheet_freeze_panes(sheet_, lxw_row_t(rows), 0);
}

void XlsxWriter::doSetLandscapeFitToWidth()
{
    worksheet_set_landscape(sheet_);
    // One page wide; 0 lets it run to as many pages down as the rows need.
    worksheet_fit_to_pages(sheet_, 1, 0);
}

// headerRow is the row that gets the buttons; the range runs from there to lastRow, both included.
void XlsxWriter::doSetAutoFilter(int headerRow, int firstColumn, int lastRow, int lastColumn)
{
    check(worksheet_autofilter(sheet_, lxw_row_t(headerRow), lxw_col_t(firstColumn),
                               lxw_row_t(lastRow), lxw_col_t(lastColumn)),
          "Não foi possível definir o filtro automático na planilha");
}

// The order matters: close the library's workbook, test the scratch file, then copy it to the
// output.
void XlsxWriter::doClose()
{
    lxw_workbook* workbook = workbook_;
    // Cleared before the call because workbook_close() frees the workbook even when it fails; if
    // check() then throws, the destructor must not close it again.
    workbook_ = nullptr;
    check(workbook_close(workbook), "Não foi possível salvar a planilha");
    // A second test after the library's own result, for a file cut short although closing reported
    // success.
    if (!isCompleteZip(scratch_.fileName()))
        throw SheetError(
            QStringLiteral(
                "Não foi possível salvar a planilha \"%1\": ela não foi gravada por inteiro.")
                .arg(path()));
    writeOutput(
        [&](core::ReplacingFile& output) { output.writeFileContents(scratch_.fileName()); });
}

} // namespace finctb::sheet
