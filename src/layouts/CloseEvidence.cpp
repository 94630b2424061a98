/*
 * Lays out the evidence of a close as a landscape report in which lines of every kind pass through
 * one detail band. closeEvidenceRows flattens the lines into a table of six text fields, and
 * buildCloseEvidence binds the band's elements to those fields by name. The kind travels as a word
 * in TIPO and becomes a font just before its row prints, so the words kindName returns and those
 * compared in the band must stay the same.
 */
#include "layouts/CloseEvidence.h"

#include "layouts/LandscapeEvidence.h"
#include "platform/report/Report.h"

namespace finctb::layouts {

using namespace report;

namespace {

constexpr double kWidth = kLandscapeWidth;
constexpr double kTextWidth = 194.0;
// The text column ends 4 before this, at 194; four columns of 21.5 from here reach 198 + 86 = 284.
constexpr double kAmountsLeft = 198.0;
constexpr double kAmountWidth = 21.5;
// Sets both the VALOR fields of the table and the boxes in the band, so the two can't drift apart;
// amounts beyond the fourth are left out.
constexpr int kAmounts = 4;

const QString kKind = QStringLiteral("TIPO");
const QString kText = QStringLiteral("TEXTO");

// i counts from 0 and the field names from 1: 0 gives VALOR1, 3 gives VALOR4.
QString amountField(int i)
{
    return QStringLiteral("VALOR%1").arg(i + 1);
}

// With no default case, a compiler can warn about a kind that has no word yet. A value outside the
// enumeration gives an empty word, which prints in the plain font.
QString kindName(EvidenceLineKind kind)
{
    switch (kind) {
    case EvidenceLineKind::Section:
        return QStringLiteral("secao");
    case EvidenceLineKind::Captions:
        return QStringLiteral("titulos");
    case EvidenceLineKind::Counterpart:
        return QStringLiteral("contraparte");
    case EvidenceLineKind::Item:
        return QStringLiteral("item");
    case EvidenceLineKind::Note:
        return QStringLiteral("nota");
    case EvidenceLineKind::Document:
        return QStringLiteral("documento");
    case EvidenceLineKind::Total:
        return QStringLiteral("total");
    }
    return {};
}

} // namespace

std::unique_ptr<TableDataset> closeEvidenceRows(const QList<EvidenceLine>& lines)
{
    QStringList fields{kKind, kText};
    for (int i = 0; i < kAmounts; ++i)
        fields << amountField(i);
    auto rows = std::make_unique<TableDataset>(fields);
    for (const EvidenceLine& line : lines) {
        // The values follow the order of fields above, and each row gets six: a line with two
        // amounts is filled up with two empty strings.
        QVariantList values{kindName(line.kind), line.text};
        for (int i = 0; i < kAmounts; ++i)
            values << (i < line.amounts.size() ? line.amounts[i] : QString());
        rows->addRow(values);
    }
    return rows;
}

void buildCloseEvidence(Report& r, const CloseEvidenceTitle& title)
{
    setLandscapeEvidencePage(r);
    // Both values go into one arg call, so a "%1" or "%2" inside the company's name isn't taken
    // for a placeholder.
    r.info().title =
        QStringLiteral("Dossiê do fechamento - %1 - %2").arg(title.company, title.close);

    Band& header = r.header();
    header.setHeight(17);
    header.add<Label>(QStringLiteral("lblTitulo"), QRectF(0, 0, kWidth, 5.6),
                      QStringLiteral("Dossiê do fechamento - Conciliação Financeiro X Contábil"),
                      TextStyle(Font::arial(12).withBold()));
    header.add<Label>(QStringLiteral("lblEmpresa"), QRectF(0, 6.4, kWidth, 4.0), title.company,
                      TextStyle(Font::arial(9).withBold()));
    header.add<Label>(QStringLiteral("lblFechamento"), QRectF(0, 10.8, kWidth, 3.6), title.close,
                      TextStyle(Font::arial(8)));
    fullWidthRule(header, QStringLiteral("lnTitulo"), 15.4);

    Band& detail = r.detail();
    detail.setHeight(3.6);
    // Lets the row grow beyond 3.6 when dbTexto wraps onto more lines.
    detail.setDynamicHeight(true);
    auto& text = detail.add<DataText>(QStringLiteral("dbTexto"), QRectF(0, 0.3, kTextWidth, 3.0),
                                      kText, QString(), TextStyle(Font::arial(7)).withWrap());
    // The callback below keeps these pointers and a reference to dbTexto, so the elements must
    // exist for as long as it can run. Each box is 0.8 narrower than its column: the first spans
    // 198 to 218.7, the second starts at 219.5.
    QList<DataText*> amounts;
    for (int i = 0; i < kAmounts; ++i)
        amounts << &detail.add<DataText>(
            QStringLiteral("dbValor%1").arg(i + 1),
            QRectF(kAmountsLeft + kAmountWidth * i, 0.3, kAmountWidth - 0.8, 3.0), amountField(i),
            QString(), TextStyle(Font::arial(7), Align::Right));
    // One band for every kind of line: its kind sets the font, not the place.
    detail.setBeforePrint([&text, amounts](const Dataset& row) {
        // Every row starts again from plain Arial 7, so the bold of a section doesn't carry over
        // to the next line; "item" has no branch because it keeps this font.
        const QString kind = row.value(kKind).toString();
        Font font = Font::arial(7);
        if (kind == QLatin1String("secao"))
            font = Font::arial(9.5).withBold();
        else if (kind == QLatin1String("titulos") || kind == QLatin1String("contraparte") ||
                 kind == QLatin1String("total"))
            font = Font::arial(7).withBold();
        else if (kind == QLatin1String("nota"))
            font = Font::arial(6.5).withItalic();
        else if (kind == QLatin1String("documento"))
            font = Font::arial(6);
        text.setFont(font);
        // The amounts take the text's font as well, so captions standing in the amount columns
        // print bold like their line.
        for (DataText* amount : amounts)
            amount->setFont(font);
    });

    Band& summary = r.summary();
    summary.setHeight(5);
    fullWidthRule(summary, QStringLiteral("lnFim"), 1.0);
    summary.add<Label>(QStringLiteral("lblFim"), QRectF(0, 1.6, kWidth, 3.0),
                       QStringLiteral("Fim do dossiê."), TextStyle(Font::arial(6.5).withItalic()));

    addPrintedAtFooter(r);
}

} // namespace finctb::layouts
