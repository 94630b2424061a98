/*
 * Exports a grid to a spreadsheet in two steps: one function obtains a file name from the user,
 * the other writes the grid under that name. An empty name is the link between them, meaning
 * "cancelled" from the first and "do nothing" to the second. The extension picks the format, then
 * the captions and rows go through a sheet writer into a replacing file. The writer also collects
 * the cells whose text it had to cut, and these are reported before the closing message.
 */
#include "dbutil/GridExport.h"

#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReplacingFile.h"
#include "platform/grid/BandedGrid.h"
#include "platform/grid/GridSource.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/ui/Application.h"

#include <QFileInfo>
#include <QLocale>

namespace finctb::dbutil {

namespace {

ui::DialogService& dialogs()
{
    return ui::Application::instance().dialogs();
}

// From the last dot of the file name, dot included; empty when there is none.
QString extensionOf(const QString& fileName)
{
    // Going through the file name first keeps a dot in a folder name from counting as an
    // extension.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

void writeGrid(const grid::BandedGrid& grid, sheet::SheetWriter& writer)
{
    writer.addSheet(QStringLiteral("Plan1"));
    const QList<grid::GridColumn>& columns = grid.columns();
    const grid::GridSource* source = grid.source();
    QVector<int> fields;
    for (int c = 0; c < columns.size(); ++c) {
        writer.writeText(0, c, columns[c].caption);
        // A column whose field has no index, or a grid without a source, gets -1: its caption
        // stays in place and its cells are left blank. That also keeps the null source from being
        // used below.
        fields.append(source ? source->fieldIndex(columns[c].field) : -1);
    }
    const int rows = grid.rowCount();
    for (int viewRow = 0; viewRow < rows; ++viewRow) {
        // The row on screen is translated to the source's row, so the sheet follows the grid's
        // displayed order.
        const int row = grid.sourceRow(viewRow);
        for (int c = 0; c < fields.size(); ++c)
            if (fields[c] >= 0)
                writer.writeValue(viewRow + 1, c, source->value(row, fields[c]));
    }
}

// The spreadsheet's name of a column: A to Z, then AA, AB, ...
QString columnLetters(int column)
{
    QString letters;
    // There is no zero digit among the letters, hence the n - 1. Column 27 gives n = 28: 27 % 26 =
    // 1 is B, then n = 1 gives A, so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Which cells were cut, as the user finds them in the spreadsheet (its row numbers count the
// header row), the first few by name.
QString cutCellsWarning(const grid::BandedGrid& grid,
                        const QList<sheet::SheetWriter::CutCell>& cells)
{
    constexpr qsizetype kListed = 5;
    QStringList places;
    for (const sheet::SheetWriter::CutCell& cell : cells.first(std::min(cells.size(), kListed)))
        places << QStringLiteral("linha %1, coluna %2 (\"%3\")")
                      .arg(cell.row + 1)
                      .arg(columnLetters(cell.column), grid.columns().value(cell.column).caption);
    const QString limit =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(sheet::SheetWriter::kMaxCellText);
    QString listed = places.join(QStringLiteral("; "));
    // With 7 cut cells, five are named and " e outros 2" follows.
    if (cells.size() > kListed)
        listed += QStringLiteral(" e outros %1").arg(cells.size() - kListed);
    if (cells.size() == 1)
        return QStringLiteral("Um texto passava do limite de %1 caracteres de uma célula de "
                              "planilha e foi cortado: %2.")
            .arg(limit, listed);
    // All the texts go in by one arg call, so a "%1" inside a caption is not taken for a
    // placeholder; the count must be a QString for that.
    return QStringLiteral("%1 textos passavam do limite de %2 caracteres de uma célula de "
                          "planilha e foram cortados: %3.")
        .arg(QString::number(cells.size()), limit, listed);
}

} // namespace

QString EscolheArquivoExportacao()
{
    // "Null" as the default extension: a name typed without one takes the extension of the
    // file type chosen in the dialog.
    const QString FileName = dialogs().saveFileName(
        QStringLiteral("Exportar dados do grid"), QString(),
        QStringLiteral("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"), QStringLiteral("Null"));
    if (FileName.isEmpty())
        return {};
    if (QFileInfo::exists(FileName) &&
        dialogs().message(ui::MessageKind::Confirmation,
                          QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                          {ui::DialogButton::Yes, ui::DialogButton::No}) != ui::DialogButton::Yes)
        return {};
    return FileName;
}

void ExportaGridExcel(const grid::BandedGrid& Grid, const QString& FileName)
{
    if (FileName.isEmpty())
        return;
    const QString extension = upperAscii(extensionOf(FileName));
    sheet::SheetFormat format;
    if (extension == u".XLS")
        format = sheet::SheetFormat::Xls;
    else if (extension == u".XLSX")
        format = sheet::SheetFormat::Xlsx;
    else
        throw Notice(QStringLiteral("Extensão de arquivo não suportada!"));

    // Opened first, so that a folder that cannot take the file fails before any work.
    core::ReplacingFile file(FileName);
    // Declared after file, so it is destroyed before it.
    const std::unique_ptr<sheet::SheetWriter> writer = sheet::SheetWriter::create(format, file);
    try {
        writeGrid(Grid, *writer);
        writer->close();
    } catch (const core::FileError&) {
        // Passed on unchanged; other errors are reworded below to name the target file.
        throw;
    } catch (const Error& e) {
        throw Error(core::ReplacingFile::failure(file.targetPath(), e.message()));
    }
    if (!writer->cutCells().isEmpty())
        dialogs().message(ui::MessageKind::Warning, cutCellsWarning(Grid, writer->cutCells()),
                          {ui::DialogButton::Ok});
    dialogs().message(ui::MessageKind::Information, QStringLiteral("Exportação do grid concluída."),
                      {ui::DialogButton::Ok});
}

} // namespace finctb::dbutil
