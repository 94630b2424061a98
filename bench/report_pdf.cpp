// Generates the detailed conference layout (landscape, twelve amount columns with their
// C/D signs) over synthetic rows and writes it to PDF, printing the time of each step.
// Usage: bench_report_pdf [rows=10000] [output=/tmp/bench-report.pdf]

#include "platform/report/Devices.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

using namespace finctb::report;

namespace {

// Both sections, positive and negative, are the same pattern, so a negative amount carries no
// minus: -1234.5 is meant to read as 1,234.50, and only the C/D letter beside it tells the side.
const QString kAmount = QStringLiteral("#,0.00;#,0.00");

struct Column
{
    // Field name in the dataset; it also names the detail element and, after "sum_", the total in
    // the summary.
    const char* value;
    const char* sign; // null: no sign column
    // Caption, detail value and total all take left and width from here, so one edit moves the
    // whole column. A sign goes 0.2 past the right edge and is 1.6 wide: the first column ends at
    // 59.0, its sign runs from 59.2 to 60.8, and the next column starts at 61.1.
    double left;
    double width;
};

// The twelve amount columns: financial, ledger and difference groups of four.
const Column kAmounts[] = {
    {"VALOR_ANTERIOR_FINANCEIRO", "SINAL_ANTERIOR_FINANCEIRO", 43.1, 15.9},
    {"VALOR_DEBITO_FINANCEIRO", nullptr, 61.1, 17.5},
    {"VALOR_CREDITO_FINANCEIRO", nullptr, 79.4, 19.7},
    {"VALOR_ATUAL_FINANCEIRO", "SINAL_ATUAL_FINANCEIRO", 99.3, 18.7},
    {"VALOR_ANTERIOR_CONTABIL", "SINAL_ANTERIOR_CONTABIL", 119.7, 17.5},
    {"VALOR_DEBITO_CONTABIL", nullptr, 139.8, 22.0},
    {"VALOR_CREDITO_CONTABIL", nullptr, 162.4, 18.1},
    {"VALOR_ATUAL_CONTABIL", "SINAL_ATUAL_CONTABIL", 181.1, 17.9},
    {"DIFF_VALOR_INICIO", "SINAL_DIFF_VALOR_INICIO", 201.9, 16.0},
    {"DIFF_DEBITO", nullptr, 220.8, 20.4},
    {"DIFF_CREDITO", nullptr, 241.2, 15.9},
    {"DIFF_VALOR_FINAL", "SINAL_DIFF_VALOR_FINAL", 258.3, 15.5},
};

// The order here is the order in which makeRows appends its cells: four fixed fields, then for
// each amount its value and, where there is one, its sign. That gives 4 + 12 + 6 = 22 fields.
// Change both functions together, or values land under the wrong names.
QStringList fieldNames()
{
    QStringList names{"CODIGO", "RAZAO_SOCIAL", "STATUS", "USUARIO"};
    for (const Column& c : kAmounts) {
        names << QLatin1String(c.value);
        if (c.sign)
            names << QLatin1String(c.sign);
    }
    return names;
}

// Rows depend on nothing but count, so two runs with the same count measure the same data. A count
// of zero or less skips the loop and gives a dataset with fields but no rows.
TableDataset makeRows(int count)
{
    TableDataset data(fieldNames());
    quint64 seed = 12345;
    // A linear congruential generator; the unsigned product wraps modulo 2^64, which is well
    // defined. The shift drops the low bits, which repeat soonest in such a generator, and the
    // remainder divided by 100 gives amounts from 0.00 to 999999.99.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double((seed >> 33) % 100000000) / 100.0;
    };
    for (int i = 0; i < count; ++i) {
        // Rows 0, 7, 14 and so on get DIF, whatever their amounts are. The amounts are drawn
        // independently too, so the difference columns don't add up from the others.
        QVariantList row{
            qint64(1000 + i), QStringLiteral("Cliente %1 Comércio de Alimentos Ltda").arg(i),
            i % 7 == 0 ? QStringLiteral("DIF") : QStringLiteral("OK"), QStringLiteral("operador")};
        for (const Column& c : kAmounts) {
            // Rows 0, 5, 10 and so on are negative in all twelve amounts, so both letters occur. A
            // draw of zero fails both comparisons below and gets an empty sign.
            const double v = (i % 5 == 0 ? -1 : 1) * next();
            row << v;
            if (c.sign)
                row << (v > 0 ? QStringLiteral("C") : v < 0 ? QStringLiteral("D") : QString());
        }
        data.addRow(row);
    }
    return data;
}

// Fills the bands of a report that generate later runs over the rows. The callbacks set here keep
// references to elements added to the bands, so those elements must stay in place until generation
// is over.
void buildLayout(Report& report)
{
    PageSetup& page = report.pageSetup();
    page.orientation = Orientation::Landscape;
    // Asked for after the orientation is set, as the rules that span the page and the
    // right-aligned page number are sized from it.
    const double width = page.printableWidth();
    const TextStyle caption(Font::arial(7).withItalic(), Align::Right);
    const TextStyle echo(Font::arial(7).withItalic());

    Band& header = report.header();
    header.setHeight(53.2);
    QImage logo(420, 164, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before the image is used.
    logo.fill(QColor(30, 60, 120));
    header.add<ImageElement>("ppImage2", QRectF(0, 0, 42.3, 16.4), logo);
    header.add<Label>("ppLabel1", QRectF(180.8, 11.4 - 5.5, 100, 6),
                      QStringLiteral("Conferência Financeiro X Contábil"),
                      TextStyle(Font::arial(14).withBold().withItalic(), Align::Right));
    header.add<LineElement>("rule1", QRectF(0, 16.9, width, 0));
    const char* captions[] = {"Empresa:",        "Filial:",   "Período:", "Data Base:",
                              "Conta Contábil:", "Entidade:", "Espécies:"};
    // One top position for each caption, in the same order; the loop's 7 must match the length of
    // both arrays. Captions end at 18.3 and the echoed values start at 19.3, which leaves a gap of
    // 1.0.
    const double rows[] = {18.0, 21.7, 25.1, 28.6, 32.3, 35.7, 39.2};
    for (int i = 0; i < 7; ++i) {
        header.add<Label>(QStringLiteral("caption%1").arg(i), QRectF(0, rows[i], 18.3, 3.4),
                          QString::fromUtf8(captions[i]), caption);
        header.add<Label>(QStringLiteral("echo%1").arg(i), QRectF(19.3, rows[i], 160, 3.4),
                          QStringLiteral("01 - Empresa Demonstração S.A."), echo);
    }
    const char* options[] = {"Incluir Títulos de Origem Adiantamento",
                             "Somente com Status DIF (Com diferença)",
                             "Incluir Entidade sem Movimentação no Período"};
    const double optionRows[] = {17.5, 21.4, 25.1};
    for (int i = 0; i < 3; ++i) {
        // Only the middle option is left unchecked. The box sits 0.2 below the top of its label.
        header.add<CheckBoxElement>(QStringLiteral("option%1").arg(i),
                                    QRectF(185.3, optionRows[i] + 0.2, 2.6, 2.6), i != 1);
        header.add<Label>(QStringLiteral("optionLabel%1").arg(i),
                          QRectF(190.6, optionRows[i], 52, 3.4), QString::fromUtf8(options[i]),
                          echo);
    }
    header.add<CheckBoxElement>("ppckbCliente", QRectF(242.9, 17.7, 2.6, 2.6), true);
    header.add<Label>("clientes", QRectF(246.2, 17.5, 14, 3.4), QStringLiteral("Clientes"), echo);
    header.add<CheckBoxElement>("ppCkbFornecedor", QRectF(260.4, 17.7, 2.6, 2.6), false);
    header.add<Label>("fornecedores", QRectF(263.7, 17.5, 17, 3.4), QStringLiteral("Fornecedores"),
                      echo);
    header.add<ShapeElement>("tagBox", QRectF(265.4, 38.6, 15.9, 5.0), QColor("#EEEEEE"));
    header.add<Label>("tag", QRectF(265.4, 39.3, 15.4, 4.2), QStringLiteral("FIN051"),
                      TextStyle(Font::arial(10).withBold(), Align::Right));
    header.add<LineElement>("groupRule", QRectF(43.1, 43.1, width - 43.1, 0));
    const char* groups[] = {"Financeiro", "Contabilidade", "Diferenças"};
    for (int g = 0; g < 3; ++g) {
        // Group g covers entries 4g to 4g + 3 of kAmounts, so the table must keep its groups of
        // four. For g = 1 that is entries 4 to 7: left is 119.7 and right is 181.1 + 17.9 + 1.6 =
        // 200.6, the 1.6 being the width of a sign.
        const double left = kAmounts[4 * g].left;
        const double right = kAmounts[4 * g + 3].left + kAmounts[4 * g + 3].width + 1.6;
        header.add<Label>(QStringLiteral("group%1").arg(g), QRectF(left, 44.8, right - left, 3.4),
                          QString::fromUtf8(groups[g]),
                          TextStyle(Font::arial(7).withBold(), Align::Center));
        // A rectangle of no width with its left edge drawn makes a vertical rule; from 43.1 with
        // height 9.6 it reaches 52.7, where captionBottom lies.
        header.add<LineElement>(QStringLiteral("groupSep%1").arg(g),
                                QRectF(left - 0.6, 43.1, 0, 9.6), LineElement::Edge::Left, 0.5);
    }
    header.add<LineElement>("captionTop", QRectF(0, 48.7, width, 0));
    header.add<LineElement>("captionBottom", QRectF(0, 52.7, width, 0));
    const TextStyle column(Font::arial(7), Align::Right);
    header.add<Label>("capCodigo", QRectF(0, 49.2, 10.8, 3.4), QStringLiteral("Código"), column);
    header.add<Label>("capRazao", QRectF(11.6, 49.2, 31, 3.4), QStringLiteral("Razão Social"),
                      TextStyle(Font::arial(7)));
    const char* names[] = {"Anterior", "Débitos", "Créditos", "Atual"};
    // The four captions repeat for each group: column 6 takes names[2], "Créditos", which matches
    // VALOR_CREDITO_CONTABIL.
    for (int i = 0; i < 12; ++i)
        header.add<Label>(QStringLiteral("cap%1").arg(i),
                          QRectF(kAmounts[i].left, 49.2, kAmounts[i].width, 3.4),
                          QString::fromUtf8(names[i % 4]), column);
    header.add<Label>("capStatus", QRectF(277.0, 49.4, 6.1, 3.2), QStringLiteral("Status"),
                      TextStyle(Font::arial(6), Align::Center));

    Band& detail = report.detail();
    detail.setHeight(2.9);
    detail.setDynamicHeight(true);
    const TextStyle six(Font::arial(6));
    const TextStyle sixRight(Font::arial(6), Align::Right);
    detail.add<DataText>("CODIGO", QRectF(0, 0.2, 10.8, 2.6), "CODIGO", QString(), sixRight);
    detail.add<DataText>("RAZAO_SOCIAL", QRectF(11.6, 0.2, 31.3, 2.6), "RAZAO_SOCIAL", QString(),
                         six);
    for (const Column& c : kAmounts) {
        detail.add<DataText>(QLatin1String(c.value), QRectF(c.left, 0.2, c.width, 2.6),
                             QLatin1String(c.value), kAmount, sixRight);
        if (c.sign)
            detail.add<DataText>(QLatin1String(c.sign),
                                 QRectF(c.left + c.width + 0.2, 0.2, 1.6, 2.6),
                                 QLatin1String(c.sign), QString(), six);
    }
    auto& status = detail.add<DataText>("ppTxtStatus", QRectF(277.0, 0.2, 6.1, 2.6), "STATUS",
                                        QString(), TextStyle(Font::arial(6), Align::Center));
    // The same element serves row after row, so the colour is set in both cases; without the black
    // branch, rows after a DIF would stay red. Capturing the reference binds to the element
    // itself, not to the local name, so it remains usable after this function returns.
    detail.setBeforePrint([&status](const Dataset& row) {
        status.setColor(row.value("STATUS").toString() == u"DIF" ? Qt::red : Qt::black);
    });

    Band& footer = report.footer();
    footer.setHeight(6.6);
    const TextStyle eight(Font::arial(8));
    footer.add<LineElement>("footerRule", QRectF(0, 0.5, width, 0));
    footer.add<Label>("banner", QRectF(0, 1.5, 40, 4), QStringLiteral("VERDUNIX Software"), eight);
    footer.add<Label>("userCaption", QRectF(80, 1.5, 14, 4), QStringLiteral("Usuário:"), eight);
    // Read from the dataset, where makeRows puts the same user in every row, so it doesn't matter
    // which row is current when the footer prints.
    footer.add<DataText>("USUARIO", QRectF(94, 1.5, 40, 4), "USUARIO", QString(), eight);
    footer.add<Label>("emissionCaption", QRectF(150, 1.5, 15, 4), QStringLiteral("Emissão:"),
                      eight);
    footer.add<SystemText>("emission", QRectF(165, 1.5, 30, 4), SystemValue::PrintDateTime, eight);
    footer.add<SystemText>("page", QRectF(width - 40, 1.5, 40, 4), SystemValue::PageNofM,
                           TextStyle(Font::arial(8), Align::Right));

    Band& summary = report.summary();
    summary.setHeight(4.8);
    summary.setDynamicHeight(true);
    summary.add<LineElement>("summaryTop", QRectF(0, 0.2, width, 0));
    summary.add<LineElement>("summaryBottom", QRectF(0, 4.4, width, 0));
    summary.add<Label>("totalCaption", QRectF(0, 0.8, 30, 3.4), QStringLiteral("Total Geral"),
                       TextStyle(Font::arial(7).withBold()));
    const TextStyle total(Font::arial(6).withBold(), Align::Right);
    for (const Column& c : kAmounts) {
        auto& sum = summary.add<CalcField>(QStringLiteral("sum_%1").arg(QLatin1String(c.value)),
                                           QRectF(c.left, 1.0, c.width, 2.6), CalcField::Kind::Sum,
                                           QLatin1String(c.value), kAmount, total);
        if (!c.sign)
            continue;
        // Created empty, because the letter depends on a total that doesn't exist until the rows
        // have been summed; the callback below fills it in.
        auto& sign = summary.add<Label>(QStringLiteral("sign_%1").arg(QLatin1String(c.value)),
                                        QRectF(c.left + c.width + 0.2, 1.0, 1.6, 2.6), QString(),
                                        TextStyle(Font::arial(6).withBold()));
        // Each column with a sign wraps the callback set before it, so one call runs all six in
        // column order. The init capture copies the earlier callback before the new one is set;
        // the first may find none, hence the test. Without the chain, only the last column's
        // letter would be filled in.
        summary.setBeforePrint([previous = summary.beforePrint(), &sum, &sign](const Dataset& d) {
            if (previous)
                previous(d);
            // The same rule as in makeRows, applied to the sum: above zero C, below zero D, zero
            // blank.
            sign.setText(sum.total().sign() > 0   ? QStringLiteral("C")
                         : sum.total().sign() < 0 ? QStringLiteral("D")
                                                  : QString());
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the GUI application object before fonts are used, so it comes ahead of the layout.
    QGuiApplication app(argc, argv);
    // The default applies only when the argument is absent; text that isn't a number becomes 0 and
    // gives an empty dataset. Arguments go by position, so an output path needs a row count before
    // it.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString output =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/bench-report.pdf");

    // Rows and layout are built before the timer starts, so neither counts in the times printed.
    TableDataset data = makeRows(rows);
    Report report;
    buildLayout(report);

    QElapsedTimer timer;
    timer.start();
    const Document doc = report.generate(data);
    const double generateSeconds = timer.nsecsElapsed() / 1e9;
    // Back to zero, so that the second figure holds the PDF writing alone.
    timer.restart();
    writePdf(doc, output, QStringLiteral("Conferência Financeiro X Contábil"));
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    const double total = generateSeconds + pdfSeconds;

    std::printf("rows %d, pages %d\n", rows, doc.pageCount());
    std::printf("generate   %.3f s\n", generateSeconds);
    std::printf("write pdf  %.3f s\n", pdfSeconds);
    // The rate covers both steps: 200 pages with 0.5 s to generate and 1.5 s to write give 100
    // pages/s.
    std::printf("total      %.3f s, %.0f pages/s\n", total, doc.pageCount() / total);
    std::printf("output     %s\n", qPrintable(output));
    return 0;
}
