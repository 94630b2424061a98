#include "templates/GridExport.h"

#include "dbutil/ProposedFileName.h"
#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ReplacingFile.h"
#include "platform/grid/BandedGrid.h"
#include "platform/grid/GridSource.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/sheet/TableSheet.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace finctb::templates {

namespace {

ui::DialogService& dialogs()
{
    return ui::Application::instance().dialogs();
}

// From the last dot of the file name, dot included; empty when there is none.
QString extensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The spreadsheet's form of a grid's display format: ",0.00" (thousands separators, two
// decimals) is "#,##0.00"; empty stays the general format.
QString sheetNumberFormat(const QString& displayFormat)
{
    if (!displayFormat.contains(u'0'))
        return {};
    const qsizetype point = displayFormat.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : displayFormat.mid(point + 1).count(u'0');
    QString format = displayFormat.contains(u',') ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

void writeGrid(const grid::BandedGrid& grid, sheet::SheetWriter& writer,
               const QStringList& titleLines)
{
    const QList<grid::GridColumn>& columns = grid.columns();
    const grid::GridSource* source = grid.source();
    QList<sheet::TableBand> bands;
    for (const grid::GridBand& band : grid.bands())
        bands.append({band.caption, band.headerColor});
    QList<sheet::TableColumn> tableColumns;
    QVector<int> fields;
    for (const grid::GridColumn& column : columns) {
        const int field = source ? source->fieldIndex(column.field) : -1;
        fields.append(field);
        const int band = column.band >= 0 && column.band < bands.size() ? column.band : -1;
        tableColumns.append(
            {column.caption, band,
             sheetNumberFormat(field >= 0 ? source->displayFormat(field) : QString())});
    }
    sheet::TableSheet table(writer, bands, tableColumns);
    const int rows = grid.rowCount();
    // The lines above the table only where the sheet still holds every row under them (an
    // .xls of 65,529 rows has no room left for them).
    const int below = table.headerRows() + rows + int(grid.subtotalValues().size()) + 1;
    if (below + titleLines.size() + 1 <= writer.maxRows())
        table.setTitleLines(titleLines);
    table.setLandscapeFitToWidth(true);
    table.start(QStringLiteral("Plan1"), rows);
    QVariantList values;
    for (int viewRow = 0; viewRow < rows; ++viewRow) {
        const int row = grid.sourceRow(viewRow);
        values.clear();
        for (int c = 0; c < fields.size(); ++c)
            values.append(fields[c] >= 0 ? source->value(row, fields[c]) : QVariant());
        table.addRow(values);
    }
    // The footer as the grid shows it: one search, one set of figures.
    const QVariantList& footer = grid.footerValues();
    const bool summarised =
        std::any_of(footer.begin(), footer.end(), [](const QVariant& v) { return !v.isNull(); });
    QList<sheet::SummaryRow> sums;
    for (const grid::FooterLine& line : grid.subtotalValues())
        sums.append({line.caption, line.values});
    if (summarised)
        sums.append(
            {grid.totalCaption().isEmpty() ? sheet::TableSheet::kTotalCaption : grid.totalCaption(),
             footer});
    table.finish(sums);
}

// The spreadsheet's name of a column: A to Z, then AA, AB, ...
QString columnLetters(int column)
{
    QString letters;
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
    if (cells.size() > kListed)
        listed += QStringLiteral(" e outros %1").arg(cells.size() - kListed);
    if (cells.size() == 1)
        return QStringLiteral("Um texto passava do limite de %1 caracteres de uma célula de "
                              "planilha e foi cortado: %2.")
            .arg(limit, listed);
    return QStringLiteral("%1 textos passavam do limite de %2 caracteres de uma célula de "
                          "planilha e foram cortados: %3.")
        .arg(QString::number(cells.size()), limit, listed);
}

} // namespace

QString EscolheArquivoExportacao(const QString& proposedName)
{
    // "Null" as the default extension: a name typed without one takes the extension of the
    // file type chosen in the dialog.
    const QString FileName = dialogs().saveFileName(
        QStringLiteral("Exportar dados do grid"),
        proposedName.isEmpty() || QDir::isAbsolutePath(proposedName)
            ? proposedName
            : dbutil::inDocumentsFolder(proposedName),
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

void ExportaGridExcel(const grid::BandedGrid& Grid, const QString& FileName,
                      const QStringList& titleLines)
{
    if (FileName.isEmpty())
        return;
    const QString extension = dbutil::upperAscii(extensionOf(FileName));
    sheet::SheetFormat format;
    if (extension == u".XLS")
        format = sheet::SheetFormat::Xls;
    else if (extension == u".XLSX")
        format = sheet::SheetFormat::Xlsx;
    else
        throw Notice(QStringLiteral("Extensão de arquivo não suportada!"));

    // Opened first, so that a folder that cannot take the file fails before any work.
    core::ReplacingFile file(FileName);
    const std::unique_ptr<sheet::SheetWriter> writer = sheet::SheetWriter::create(format, file);
    try {
        writeGrid(Grid, *writer, titleLines);
        writer->close();
    } catch (const core::FileError&) {
        throw;
    } catch (const Error& e) {
        throw Error(core::ReplacingFile::failure(file.targetPath(), e.message()));
    }
    if (!writer->cutCells().isEmpty())
        dialogs().message(ui::MessageKind::Warning, cutCellsWarning(Grid, writer->cutCells()),
                          {ui::DialogButton::Ok});
    dialogs().message(ui::MessageKind::Information,
                      QStringLiteral("Exportação do grid concluída.\nArquivo: %1")
                          .arg(QDir::toNativeSeparators(QFileInfo(FileName).absoluteFilePath())),
                      {ui::DialogButton::Ok});
}

} // namespace finctb::templates
