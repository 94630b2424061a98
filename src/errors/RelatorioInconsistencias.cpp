/*
 * Lays out the printed inconsistency list by adding fixed-position elements, in millimetres, to
 * the header, detail and footer bands of a report supplied by the caller. Nothing is queried or
 * printed here: the detail elements only name the dataset fields they will show, and two header
 * labels stay blank until the owner of the report fills them before printing. The element names
 * are therefore part of the contract with that owner, and the field names must match the columns
 * of its query.
 */
#include "errors/RelatorioInconsistencias.h"

#include "platform/report/Report.h"

namespace finctb::errors {

using namespace report;

namespace {

constexpr double kWidth = 202.142;

// The rectangle has no height and only its top edge is drawn, so the line lies exactly at the
// given offset from the top of the band.
void rule(Band& band, const char* name, double top)
{
    band.add<LineElement>(QString::fromLatin1(name), QRectF(0, top, kWidth, 0),
                          LineElement::Edge::Top, 0.75);
}

} // namespace

void buildRelatorioInconsistencias(Report& Relatorio)
{
    PageSetup& page = Relatorio.pageSetup();
    page.paper = QSizeF(210.079, 296.863);
    page.orientation = Orientation::Portrait;
    page.margins = Margins{6.35, 6.35, 6.35, 19.05};

    const TextStyle italic9(Font::arial(9).withItalic());
    const TextStyle plain8(Font::arial(8));
    const TextStyle right8(Font::arial(8), Align::Right);
    const TextStyle plain9(Font::arial(9));

    Band& header = Relatorio.header();
    header.setHeight(38.1);
    // The width is written as right edge minus left edge, here 97.102. With right alignment the
    // title ends at 196.85, the same right edge as the page number in the footer (194.998 +
    // 1.852).
    header.add<Label>(QStringLiteral("ppLabelTitulo"), QRectF(99.748, 11.377, 196.85 - 99.748, 6),
                      QString::fromUtf8("Relação Inconsistências Contabilização"),
                      TextStyle(Font::arial(14).withBold(), Align::Right));
    rule(header, "ppLine1", 18.256);
    header.add<Label>(QStringLiteral("ppLabelEmpresa"), QRectF(0.794, 20.638, 14.5, 4),
                      QStringLiteral("Empresa:"), italic9);
    // Starts empty and is found again by this name when the company is filled in before printing,
    // as is pplbPeriodo below. Renaming either one here must be matched in that lookup.
    header.add<Label>(QStringLiteral("pplbEmpresa"), QRectF(15.61, 20.638, 113.242, 4), QString(),
                      italic9);
    header.add<Label>(QStringLiteral("ppLabelPeriodo"), QRectF(2.117, 25.4, 13.2, 4),
                      QString::fromUtf8("Período:"), italic9);
    header.add<Label>(QStringLiteral("pplbPeriodo"), QRectF(15.61, 25.4, 67.733, 4), QString(),
                      italic9);
    rule(header, "ppLine2", 32.808);
    rule(header, "ppLine3", 37.306);
    // Headings are given by left and right edges, and the loop turns them into widths: Chave runs
    // from 40.217 to 49.2, so it is 8.983 wide. The edges are close to those of the detail fields
    // but not identical, so moving a column means changing both places.
    const struct
    {
        const char* name;
        const char* text;
        double left;
        double right;
    } titles[] = {
        {"ppTituloEmpresa", "Empresa", 0.794, 13.0},
        {"ppTituloData", "Data", 13.229, 30.9},
        {"ppTituloChave", "Chave", 40.217, 49.2},
        {"ppTituloEspecie", "Espécie", 49.477, 86.3},
        {"ppTituloDocumento", "Documento", 86.519, 107.7},
        {"ppTituloDescricao", "Descrição", 107.95, 193.4},
    };
    for (const auto& t : titles)
        header.add<Label>(QString::fromLatin1(t.name),
                          QRectF(t.left, 33.338, t.right - t.left, 3.5), QString::fromUtf8(t.text),
                          plain8);

    Band& detail = Relatorio.detail();
    detail.setHeight(3.704);
    // The height above suits a single text line; this setting lets a row grow when its wrapped
    // description needs more.
    detail.setDynamicHeight(true);
    detail.add<DataText>(QStringLiteral("ppDBCodigoEmpresa"), QRectF(0.529, 0.265, 11.113, 3.44),
                         QStringLiteral("CODIGO_EMPRESA"), QString(), right8);
    detail.add<DataText>(QStringLiteral("ppDBData"), QRectF(13.229, 0.265, 16.933, 3.44),
                         QStringLiteral("DATA"), QString(), plain8);
    detail.add<DataText>(QStringLiteral("ppDBChave"), QRectF(30.956, 0.265, 17.463, 3.44),
                         QStringLiteral("CHAVE"), QString(), right8);
    detail.add<DataText>(QStringLiteral("ppDBEspecie"), QRectF(49.213, 0.265, 35.983, 3.44),
                         QStringLiteral("ESPECIE"), QString(), plain8);
    detail.add<DataText>(QStringLiteral("ppDBDocumento"), QRectF(86.519, 0.265, 20.638, 3.44),
                         QStringLiteral("DOCUMENTO"), QString(), plain8);
    // Uses the full DESCRICAO_ERRO, not the DESCRICAO alias that the query cuts to 250 characters.
    // It is also the only field in the row with wrapping.
    detail.add<DataText>(QStringLiteral("ppDBDescricao"), QRectF(107.95, 0.265, 85.461, 3.44),
                         QStringLiteral("DESCRICAO_ERRO"), QString(), plain8.withWrap());

    Band& footer = Relatorio.footer();
    footer.setHeight(5.027);
    rule(footer, "ppLine4", 0);
    footer.add<Label>(QStringLiteral("ppLabelBanner"), QRectF(0, 0.529, 52.652, 4),
                      QString::fromUtf8("finctb · Financeiro X Contábil"), plain9);
    footer.add<Label>(QStringLiteral("ppLabelEmissao"), QRectF(138.377, 0.529, 15, 4),
                      QString::fromUtf8("Emissão:"), plain9);
    footer.add<SystemText>(QStringLiteral("ppSystemData"), QRectF(153.723, 0.529, 16.404, 4),
                           SystemValue::PrintDate, plain9);
    footer.add<Label>(QStringLiteral("ppLabelPagina"), QRectF(178.859, 0.529, 9, 4),
                      QStringLiteral("Pag.:"), plain9);
    footer.add<SystemText>(QStringLiteral("ppSystemPagina"), QRectF(194.998, 0.529, 1.852, 4),
                           SystemValue::PageNumber, TextStyle(Font::arial(9), Align::Right));
}

} // namespace finctb::errors
