#pragma once

#include <QString>
#include <QStringList>

namespace finctb::grid {
class BandedGrid;
}

namespace finctb::templates {

// Asks for the spreadsheet file to export a grid to, proposing proposedName (a bare name goes
// to the user's documents folder); empty when the user cancels or refuses to overwrite an
// existing file. The question about an existing file is asked here, once.
QString EscolheArquivoExportacao(const QString& proposedName = {});

// Writes `titleLines` (what the grid shows: its search; left out when the format's sheet
// would not hold them above every row), an empty row, then every row of the
// grid, in the order shown, under the band captions (merged over their columns, in the
// bands' colours) and the column captions, with numbers as numbers in the grid's format and
// dates as dates, then the footer's subtotals and totals; the caption rows frozen, filter
// buttons on the captions (.xlsx), widths that fit, printed landscape one page wide. ".xls" as an
// Excel 97-2003 workbook, ".xlsx" as an Excel 2007 one (extension in any case). An empty name does
// nothing; any other extension raises "Extensão de arquivo não suportada!" and writes
// nothing. The file is replaced only once the new one is complete. Ends with "Exportação do
// grid concluída." and the path of the file written.
void ExportaGridExcel(const grid::BandedGrid& Grid, const QString& FileName,
                      const QStringList& titleLines = {});

} // namespace finctb::templates
