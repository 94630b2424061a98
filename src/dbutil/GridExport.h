#pragma once

#include <QString>

namespace finctb::grid {
class BandedGrid;
}

namespace finctb::dbutil {

// Asks for the spreadsheet file to export a grid to; empty when the user cancels or
// refuses to overwrite an existing file.
QString EscolheArquivoExportacao();

// Writes every row of the grid, in the order shown, under a row of column captions, with
// numbers as numbers and dates as dates: ".xls" as an Excel 97-2003 workbook, ".xlsx" as
// an Excel 2007 one (extension in any case). An empty name does nothing; any other
// extension raises "Extensão de arquivo não suportada!" and writes nothing. The file is
// replaced only once the new one is complete. Ends with "Exportação do grid concluída.".
void ExportaGridExcel(const grid::BandedGrid& Grid, const QString& FileName);

} // namespace finctb::dbutil
