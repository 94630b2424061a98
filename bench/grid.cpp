// Fills the consultation grid (4 bands, 14 columns, count and twelve sums in the footer)
// with 50,000 rows, paints it, sorts it and exports it to .xlsx and .xls, printing the
// time of each step and the peak memory. The rows are held as the database result holds
// them: one text per cell, read and converted on demand.
// Usage: QT_QPA_PLATFORM=offscreen bench_grid [rows=50000] [folder=/tmp]

#include "SilentDialogs.h"
#include "templates/GridExport.h"
#include "platform/grid/BandedGrid.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace finctb;

namespace {

// The order is relied on elsewhere: entry i is field i + 2 of the source, and each run of four
// entries fills one band in setLayout().
const char* const kAmountFields[] = {
    "VALOR_ANTERIOR_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO", "VALOR_CREDITO_FINANCEIRO",
    "VALOR_ATUAL_FINANCEIRO",    "VALOR_ANTERIOR_CONTABIL", "VALOR_DEBITO_CONTABIL",
    "VALOR_CREDITO_CONTABIL",    "VALOR_ATUAL_CONTABIL",    "DIFF_VALOR_INICIO",
    "DIFF_DEBITO",               "DIFF_CREDITO",            "DIFF_VALOR_FINAL"};

// Cells kept as texts, as a database result keeps them.
class TextResultSource final : public grid::GridSource
{
public:
    explicit TextResultSource(int rows) : rows_(rows)
    {
        // Reserving up front avoids regrowing the vector, which would raise the peak memory being
        // measured. 50,000 rows make 700,000 strings; the cast comes first so that the product is
        // not computed in int.
        cells_.reserve(size_t(rows) * 14);
        for (int r = 0; r < rows; ++r) {
            cells_.push_back(std::to_string(100000 + r));
            cells_.push_back("Cliente " + std::to_string(r) + " Comércio Ltda");
            for (int c = 0; c < 12; ++c) {
                // The amounts are the same in every run and lie between -200000.00 and 799999.99.
                // Row 1, c = 1 gives 7919 + 104729 - 20000000 = -19887352 cents. The LL constants
                // keep the products out of int.
                const long long cents = (r * 7919LL + c * 104729LL) % 100000000 - 20000000;
                char text[32];
                // Division truncates toward zero and the remainder takes the dividend's sign, so
                // the cents are taken from the absolute value: -19887352 prints as -198873.52.
                std::snprintf(text, sizeof text, "%lld.%02lld", cents / 100,
                              (cents < 0 ? -cents : cents) % 100);
                // Between -99 and -1 cents the whole part is 0 and loses its sign, so it is put
                // back: -50 prints as 0.50 and becomes -0.50.
                cells_.push_back(cents < 0 && cents > -100 ? std::string("-") + text : text);
            }
        }
    }
    int rowCount() const override { return rows_; }
    int fieldCount() const override { return 14; }
    QString fieldName(int field) const override
    {
        // Fields 2 to 13 map to entries 0 to 11 of the amounts, so the field must stay below
        // fieldCount().
        return field == 0   ? QStringLiteral("CODIGO")
               : field == 1 ? QStringLiteral("RAZAO_SOCIAL")
                            : QString::fromLatin1(kAmountFields[field - 2]);
    }
    QVariant value(int row, int field) const override
    {
        const std::string& text = cell(row, field);
        // Converted anew at each call, nothing is cached. Codes become integers and amounts
        // doubles, so they compare by value and not as text.
        if (field == 0)
            return qint64(std::stoll(text));
        if (field == 1)
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        return QByteArray::fromRawData(text.data(), qsizetype(text.size())).toDouble();
    }
    QString exactText(int row, int field) const override
    {
        // Returns the stored digits without passing through a double, so nothing is rounded.
        const std::string& text = cell(row, field);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    QString displayFormat(int field) const override
    {
        return field >= 2 ? QStringLiteral(",0.00") : QString();
    }

private:
    // Cells lie row after row, 14 to a row: row 2, field 3 is at 2 * 14 + 3 = 31. There is no
    // range check, so callers must stay within rowCount() and fieldCount().
    const std::string& cell(int row, int field) const { return cells_[size_t(row) * 14 + field]; }
    int rows_;
    std::vector<std::string> cells_;
};

void setLayout(grid::BandedGrid& grid)
{
    grid.setBands({{QString(), QColor(), 209},
                   {QStringLiteral("Financeiro"), QColor(167, 243, 186), 400},
                   {QStringLiteral("Contabil"), QColor(148, 201, 254), 373},
                   {QStringLiteral("Diferença"), QColor(231, 116, 113), 342}});
    const QStringList captions{"Inicio", "Débito", "Crédito", "Final"};
    const int widths[] = {110, 120, 87, 79, 93, 96, 88, 96, 86, 79, 85, 92};
    QList<grid::GridColumn> columns{
        {"Codigo", "Código", "CODIGO", 0, 0, 55},
        {"RAZAO_SOCIAL", "Razão Social", "RAZAO_SOCIAL", 0, 1, 146}};
    // i / 4 picks the band and i % 4 the caption and place within it. For i = 6 that is band 2,
    // place 2, "Crédito", field VALOR_CREDITO_CONTABIL, width 88.
    for (int i = 0; i < 12; ++i)
        columns.append({QString::fromLatin1(kAmountFields[i]), captions[i % 4],
                        QString::fromLatin1(kAmountFields[i]), 1 + i / 4, i % 4, widths[i],
                        Qt::AlignCenter, true});
    grid.setColumns(columns);
    grid.setSummary("Codigo", grid::Summary::Count);
    for (const char* field : kAmountFields)
        grid.setSummary(QString::fromLatin1(field), grid::Summary::Sum, "#,0.00");
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp");
    ui::Application::instance().setDialogs(std::make_unique<bench::SilentDialogs>());

    QElapsedTimer timer;
    timer.start();
    auto source = std::make_unique<TextResultSource>(rows);
    const double generated = seconds(timer);
    const double baseMemory = peakMegabytes();

    grid::BandedGrid grid;
    grid.resize(1360, 700);
    setLayout(grid);
    grid.show();
    app.processEvents();

    timer.restart();
    grid.setSource(std::move(source));
    const double filled = seconds(timer);
    grid.grab(); // the first paint of every visible part
    const double painted = seconds(timer);
    std::printf("%d rows x 14 columns (rows generated in %.3f s, %.0f MB)\n", rows, generated,
                baseMemory);
    std::printf("fill with footer (setSource)     %.3f s\n", filled);
    std::printf("fill and first paint             %.3f s\n", painted);
    std::printf("footer: count %s, first sum %s\n", qPrintable(grid.footerText("Codigo")),
                qPrintable(grid.footerText(kAmountFields[0])));

    timer.restart();
    grid.view()->sortByColumn(3, Qt::DescendingOrder);
    grid.grab();
    std::printf("sort by an amount and repaint    %.3f s\n", seconds(timer));
    std::printf("peak memory after fill and sort  %.0f MB\n", peakMegabytes());

    for (const char* suffix : {".xlsx", ".xls"}) {
        const QString path = folder + QStringLiteral("/bench-grid") + QLatin1String(suffix);
        timer.restart();
        templates::ExportaGridExcel(grid, path);
        std::printf("export to %-5s                   %.3f s, %.1f MB file\n", suffix,
                    seconds(timer), QFileInfo(path).size() / 1e6);
    }
    std::printf("peak memory at the end           %.0f MB\n", peakMegabytes());
    return 0;
}
