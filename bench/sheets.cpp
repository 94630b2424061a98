// Writes 65,529 rows of 15 columns (an integer code, two texts, ten amounts, a date and a
// date-time) to .xlsx and to .xls, printing the time of each.
// Usage: bench_sheets [xlsx|xls|both=both] [rows=65529] [folder=/tmp]

#include "platform/sheet/SheetWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace finctb::sheet;

namespace {

// Writes the same generated table in each requested workbook format and reports time and file
// size. main picks the formats and calls writeWorkbook once for each, which creates a writer, adds
// the sheet, writes a header and the rows from top to bottom, and closes it. Values depend only on
// row and column, so both formats receive identical content.
double writeWorkbook(SheetFormat format, const QString& path, int rows)
{
    QElapsedTimer timer;
    timer.start();
    auto writer = SheetWriter::create(format, path);
    writer->addSheet(QStringLiteral("Relatório"));
    const QStringList header{"CODIGO", "RAZAO_SOCIAL", "STATUS", "V1",   "V2",
                             "V3",     "V4",           "V5",     "V6",   "V7",
                             "V8",     "V9",           "V10",    "DATA", "EMISSAO"};
    for (int c = 0; c < header.size(); ++c)
        writer->writeText(0, c, header[c]);
    const QDate start(2024, 1, 1);
    // Row 0 holds the header and counts towards rows, so 65529 means 65528 data rows.
    for (int r = 1; r < rows; ++r) {
        writer->writeInteger(r, 0, 100000 + r);
        writer->writeText(r, 1, QStringLiteral("Cliente %1 Comércio Ltda").arg(r));
        writer->writeText(r, 2, r % 7 == 0 ? QStringLiteral("DIF") : QStringLiteral("OK"));
        // Amounts run from -2500.00 to 7499.99. Row 1, column 3 gives 340 / 100.0 - 2500 =
        // -2496.60.
        for (int c = 3; c < 13; ++c)
            writer->writeNumber(r, c, (r * 37 + c * 101) % 1000000 / 100.0 - 2500);
        // 2024 has 366 days, so the dates stay within that year.
        writer->writeDate(r, 13, start.addDays(r % 366));
        writer->writeDateTime(r, 14, QDateTime(start.addDays(r % 366), QTime(r % 24, r % 60)));
    }
    // Closed before the clock is read, so the time includes finishing the file.
    writer->close();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("both");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 65529;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/tmp");
    for (const auto& [name, format] : {std::pair{QStringLiteral("xlsx"), SheetFormat::Xlsx},
                                       std::pair{QStringLiteral("xls"), SheetFormat::Xls}}) {
        // Any other word matches neither format, and nothing is written.
        if (which != u"both" && which != name)
            continue;
        const QString path = folder + QStringLiteral("/bench-sheet.") + name;
        const double seconds = writeWorkbook(format, path, rows);
        std::printf("%-4s %d rows x 15 columns: %.3f s, %.1f MB\n", qPrintable(name), rows, seconds,
                    QFileInfo(path).size() / 1e6);
    }
    return 0;
}
