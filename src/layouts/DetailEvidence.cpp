/*
 * Lays out the printed evidence of one counterpart by filling the page setup, header, detail,
 * summary and footer of the report it is given. The header is built from the top down, each block
 * starting at the y where the one before ended, so its height is known only at the end. One list
 * of shown columns drives the captions, the document rows and the totals, and the amounts keep the
 * same places in all three. The field list names what the rows read, plus the flag that turns a
 * row grey.
 */
#include "layouts/DetailEvidence.h"

#include "balance/DetailColumns.h"
#include "layouts/LandscapeEvidence.h"
#include "platform/report/Report.h"

#include <algorithm>

namespace finctb::layouts {

using namespace report;

namespace {

const QString kSigned = QStringLiteral("#,0.00;-#,0.00");
const QString kEmptyRow = QStringLiteral("SEM_MOVIMENTO");
constexpr double kWidth = kLandscapeWidth;
// Amounts sit on a grid of their own at the right: six of 14 mm end at 200 + 6 × 14 = 284, just
// inside the 284.3 mm page, so a seventh would not fit.
constexpr double kAmountsLeft = 200.0;
constexpr double kAmountWidth = 14.0;

// Rounds to two places before formatting, so -1234.5 reads "-1.234,50" with the Brazilian
// separators.
QString amountText(const core::Decimal& value)
{
    return formatNumber(kSigned, value.rounded(2), FormatSettings::brazilian());
}

// Place of a text column, in millimetres. The table below is indexed by the column's position
// among all shown columns, amounts included, but only text columns read it. It has nine entries,
// so a text column in tenth place or later would read past its end.
struct TextColumn
{
    double left;
    double width;
    bool wrap;
};

// Where each shown column prints, in the order of balance::detailShownColumns().
const TextColumn kColumns[] = {
    {0, 14, false},    {14.5, 12, false}, {27, 20, false},   {47.5, 28, false}, {76, 4, false},
    {80.5, 16, false}, {97, 16.5, false}, {114, 45.5, true}, {160, 39.5, true},
};

// The causes of the row's differences, each line under the one before.
double causesBlock(Band& header, const QList<EvidenceCause>& causes, double top)
{
    // Without causes the block takes no room: the caller goes on at the same y, and not even the
    // titles print.
    if (causes.isEmpty())
        return top;
    const TextStyle caption(Font::arial(7).withBold());
    const TextStyle captionRight(Font::arial(7).withBold(), Align::Right);
    header.add<Label>(QStringLiteral("lblCausas"), QRectF(0, top, 120, 3.2),
                      QStringLiteral("Causas das diferenças"), caption);
    const char* const titles[] = {"Inicio", "Débito", "Crédito", "Final"};
    for (int i = 0; i < 4; ++i)
        header.add<Label>(QStringLiteral("lblCausaTitulo%1").arg(i + 1),
                          QRectF(122 + 22.0 * i, top, 20, 3.2), QString::fromUtf8(titles[i]),
                          captionRight);
    // With top at 15.6 the first cause prints at 19.2; two causes step y to 26.0, and the final
    // 1.0 of spacing makes the result 27.0.
    double y = top + 3.6;
    int n = 0;
    for (const EvidenceCause& cause : causes) {
        ++n;
        const Font font = cause.total ? Font::arial(7).withBold() : Font::arial(7);
        header.add<Label>(QStringLiteral("lblCausa%1").arg(n), QRectF(0, y, 120, 3.2),
                          cause.caption, TextStyle(font));
        // Same order as the titles above: the loop index alone ties each part to its heading, so
        // change both lists together.
        const core::Decimal* parts[] = {&cause.opening, &cause.debits, &cause.credits,
                                        &cause.closing};
        for (int i = 0; i < 4; ++i)
            header.add<Label>(QStringLiteral("lblCausa%1Valor%2").arg(n).arg(i + 1),
                              QRectF(122 + 22.0 * i, y, 20, 3.2), amountText(*parts[i]),
                              TextStyle(font, Align::Right));
        y += 3.4;
    }
    return y + 1.0;
}

} // namespace

const QStringList& evidenceFields()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The flag goes last, after the shown columns, and so does not shift their
    // positions.
    static const QStringList fields = [] {
        QStringList f;
        for (const balance::DetailColumn& c : balance::detailShownColumns())
            f << c.field;
        f << kEmptyRow;
        return f;
    }();
    return fields;
}

void buildDetailEvidence(Report& r, const EvidenceHeader& h)
{
    setLandscapeEvidencePage(r);
    r.info().title = QStringLiteral("Conciliação Financeiro X Contabil - %1").arg(h.counterpart);

    Band& header = r.header();
    // Provisional; the real height depends on the number of causes and is set once the captions
    // are placed.
    header.setHeight(20);
    header.setDynamicHeight(true);
    header.add<Label>(QStringLiteral("lblTitulo"), QRectF(0, 0, kWidth, 5.6),
                      QStringLiteral("Conciliação Financeiro X Contabil"),
                      TextStyle(Font::arial(12).withBold()));
    header.add<Label>(QStringLiteral("lblFavorecido"), QRectF(0, 6.4, kWidth, 4.0), h.counterpart,
                      TextStyle(Font::arial(9).withBold()));
    header.add<Label>(QStringLiteral("lblBusca"), QRectF(0, 10.8, kWidth, 3.4), h.search,
                      TextStyle(Font::arial(7.5)));
    fullWidthRule(header, QStringLiteral("lnBusca"), 14.8);
    double y = causesBlock(header, h.causes, 15.6);

    // The documents' captions: their bands over the amounts, then the columns.
    const TextStyle bandStyle(Font::arial(7).withBold(), Align::Center);
    const char* const bands[] = {"Financeiro", "Contabil", "Diferença"};
    // Each band spans two amount columns, at 200, 228 and 256, so the shown amounts must come in
    // pairs in this order.
    for (int b = 0; b < 3; ++b)
        header.add<Label>(QStringLiteral("lblBanda%1").arg(b + 1),
                          QRectF(kAmountsLeft + 2 * kAmountWidth * b, y, 2 * kAmountWidth, 3.2),
                          QString::fromUtf8(bands[b]), bandStyle);
    y += 3.4;
    fullWidthRule(header, QStringLiteral("lnTitulos"), y);
    const QList<balance::DetailColumn>& shown = balance::detailShownColumns();
    const TextStyle captionStyle(Font::arial(6.5).withBold());
    // Counts only the amount columns passed so far. An amount's place comes from this count, a
    // text column's from its index in the whole list.
    int amounts = 0;
    for (int c = 0; c < shown.size(); ++c) {
        const bool amount = shown[c].amount;
        const QRectF box = amount ? QRectF(kAmountsLeft + kAmountWidth * amounts++, y + 0.4,
                                           kAmountWidth - 0.6, 3.0)
                                  : QRectF(kColumns[c].left, y + 0.4, kColumns[c].width - 0.5, 3.0);
        TextStyle style = captionStyle;
        if (amount)
            style.align = Align::Right;
        header.add<Label>(QStringLiteral("lblColuna%1").arg(c + 1), box, shown[c].caption, style);
    }
    fullWidthRule(header, QStringLiteral("lnColunas"), y + 3.8);
    // With no causes y goes from 15.6 to 19.0 here, giving a header of 23.4.
    header.setHeight(y + 4.4);

    Band& detail = r.detail();
    detail.setHeight(3.0);
    detail.setDynamicHeight(true);
    QList<TextElement*> texts;
    // Starts again from zero so that the values fall under their captions; the totals do the same.
    amounts = 0;
    for (int c = 0; c < shown.size(); ++c) {
        const QString name = QStringLiteral("db%1").arg(shown[c].field);
        if (shown[c].amount) {
            texts << &detail.add<DataText>(
                name, QRectF(kAmountsLeft + kAmountWidth * amounts++, 0.2, kAmountWidth - 0.6, 2.6),
                shown[c].field, kSigned, TextStyle(Font::arial(6.5), Align::Right));
            continue;
        }
        TextStyle style(Font::arial(6.5));
        if (kColumns[c].wrap)
            style = style.withWrap();
        texts << &detail.add<DataText>(
            name, QRectF(kColumns[c].left, 0.2, kColumns[c].width - 0.5, 2.6), shown[c].field,
            shown[c].field == QLatin1String("DATA") ? QStringLiteral("dd/mm/yyyy") : QString(),
            style);
    }
    // A document that moves nothing (a title open from before the period) is set apart.
    detail.setBeforePrint([texts](const Dataset& row) {
        const bool empty = row.value(kEmptyRow).toString() == QLatin1String("S");
        // The same elements print every row, so black has to be set again; otherwise the grey of
        // one document would carry over to the next.
        for (TextElement* t : texts)
            t->setColor(empty ? QColor(128, 128, 128) : QColor(Qt::black));
    });

    Band& summary = r.summary();
    // A chart starts at 8.0 and reaches past this height, so the band relies on its dynamic height
    // to hold it.
    summary.setHeight(9);
    summary.setDynamicHeight(true);
    fullWidthRule(summary, QStringLiteral("lnTotais"), 0.3);
    summary.add<Label>(QStringLiteral("lblTotal"), QRectF(0, 0.9, 20, 3.0), QStringLiteral("Total"),
                       TextStyle(Font::arial(7).withBold()));
    summary.add<CalcField>(QStringLiteral("calcDocumentos"), QRectF(20, 0.9, 14, 3.0),
                           CalcField::Kind::Count, QStringLiteral("DATA"), QStringLiteral("0"),
                           TextStyle(Font::arial(7).withBold(), Align::Right));
    summary.add<Label>(QStringLiteral("lblDocumentos"), QRectF(35, 0.9, 30, 3.0),
                       QStringLiteral("documentos"), TextStyle(Font::arial(7)));
    // Each total starts 2 mm further left than its column, leaving room for longer sums, yet ends
    // on the same right edge: the first runs from 198 to 213.4, and its values from 200 to 213.4.
    amounts = 0;
    for (const balance::DetailColumn& c : shown)
        if (c.amount)
            summary.add<CalcField>(
                QStringLiteral("calc%1").arg(c.field),
                QRectF(kAmountsLeft + kAmountWidth * amounts++ - 2, 0.9, kAmountWidth + 1.4, 3.0),
                CalcField::Kind::Sum, c.field, kSigned,
                TextStyle(Font::arial(6.5).withBold(), Align::Right));
    summary.add<Label>(QStringLiteral("lblLegenda"), QRectF(0, 4.4, kWidth, 2.8),
                       QString::fromUtf8("Valores com sinal; diferença = Financeiro − Contábil. "
                                         "Em cinza, documentos sem valor no período."),
                       TextStyle(Font::arial(6).withItalic()));
    if (!h.chart.isNull()) {
        // The window's own picture at the scale its widest (660 pixels) takes 150 mm, so
        // that its texts keep their size whatever the window's width.
        const double width = std::min(150.0, h.chart.width() * 150.0 / 660);
        // Keeps the picture's proportions: 330 × 220 pixels print at 75 × 50 mm, while 1320 × 440
        // is held to 150 × 50 mm.
        const double height = width * h.chart.height() / std::max(1, h.chart.width());
        summary.add<ImageElement>(QStringLiteral("imgSaldos"), QRectF(0, 8.0, width, height),
                                  h.chart);
    }

    addPrintedAtFooter(r);
}

} // namespace finctb::layouts
