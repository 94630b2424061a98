/*
 * Builds the data, the layout and the readers that report tests use to check a generated document.
 * fixtureRows() makes predictable rows, datasetOf() turns them into a dataset, and
 * Fixture::generate() runs that through a report whose callbacks colour, hide and sign elements
 * while the bands print. The functions after it go the opposite way: they flatten a document, a
 * page or a PDF's font list into rows or strings that a test can compare whole. FailingRows wraps
 * a dataset so that reading breaks at a chosen row.
 */
#pragma once

#include "platform/report/Devices.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"
#include "platform/report/ReportSource.h"
#include "support/PdfProbe.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>
#include <map>

// What the report engine's suites share: a layout over generated rows, and readers of what
// a generation or a PDF file holds.
namespace finctb::test::reports {

using namespace finctb::report;

// The second section formats negative values and holds no minus sign, so -1234.5 prints as
// 1.234,50 with Brazilian settings; a separate element has to show the sign.
inline const QString kAmount = QStringLiteral("#,0.00;#,0.00");
// Fixed, so date and time fields give the same text on every run.
inline const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(14, 7, 33));

// Independent of the engine's cache: the advance of a text in the font the engine uses.
inline double widthMm(const QString& text, const Font& font)
{
    // qtFont() gives a font measured in engine units, so the advance is divided to compare with
    // boxes, which are in millimetres.
    return QFontMetricsF(qtFont(font)).horizontalAdvance(text) / kUnitsPerMm;
}

struct Row
{
    qint64 code;
    QString name;
    double amount;
    QString status;
};

// Codes run from 1 to count, so code c is at index c - 1 and a longNameAt of 0 gives no long name.
inline std::vector<Row> fixtureRows(int count, int longNameAt)
{
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
        QString name = QStringLiteral("Cliente %1 Comércio").arg(i);
        if (i == longNameAt)
            name = QStringLiteral("Distribuidora de Produtos Alimentícios e Bebidas do Vale "
                                  "do São Francisco Limitada Filial Número %1 Unidade Norte")
                       .arg(i);
        // Each third amount is negative and each fourth status is DIF: row 3 gets -(3 * 1000.25 +
        // 0.5) = -3001.25. The amounts are multiples of 0.25, which doubles hold exactly, so tests
        // can add them without rounding errors.
        rows.push_back({i, name, (i % 3 == 0 ? -1 : 1) * (i * 1000.25 + 0.5),
                        i % 4 == 0 ? QStringLiteral("DIF") : QStringLiteral("OK")});
    }
    return rows;
}

inline TableDataset datasetOf(const std::vector<Row>& rows)
{
    // SINAL carries the sign that kAmount drops; a zero amount counts as D.
    TableDataset data({"CODIGO", "RAZAO_SOCIAL", "VALOR", "SINAL", "STATUS", "USUARIO"});
    for (const Row& r : rows)
        data.addRow({r.code, r.name, r.amount,
                     r.amount > 0 ? QStringLiteral("C") : QStringLiteral("D"), r.status,
                     QStringLiteral("maria")});
    return data;
}

// A small layout with every kind of element: header with logo, title, check boxes and a
// grey tag; detail rows with a wrapping name, an amount and its sign, a coloured status;
// a footer with page sums and "page N of M"; a summary with the grand total.
struct Fixture
{
    // The callbacks set in the constructor refer to this report's bands and elements, so those
    // must stay in place for as long as it generates.
    Report report;
    // The image is 2:1 and its box 42.3 x 16.4, so filling the box stretches it unevenly.
    QImage logo{40, 20, QImage::Format_RGB32};

    explicit Fixture(Orientation orientation = Orientation::Portrait)
    {
        logo.fill(QColor(0, 0, 255));
        report.pageSetup().orientation = orientation;
        report.pageSetup().margins = {10, 10, 10, 10};
        // Read after orientation and margins are set, as it depends on both: 210 - 20 = 190 mm in
        // portrait, 297 - 20 = 277 mm in landscape.
        const double width = report.pageSetup().printableWidth();

        Band& header = report.header();
        header.setHeight(25);
        header.add<ImageElement>("logo", QRectF(0, 0, 42.3, 16.4), logo);
        header.add<Label>("title", QRectF(width - 120, 4, 120, 6),
                          QStringLiteral("Conferência Financeiro X Contábil"),
                          TextStyle(Font::arial(14).withBold().withItalic(), Align::Right));
        header.add<LineElement>("headerRule", QRectF(0, 17, width, 0));
        header.add<CheckBoxElement>("ckbClientes", QRectF(60, 18, 2.5, 2.5), true);
        header.add<CheckBoxElement>("ckbFornecedores", QRectF(90, 18, 2.5, 2.5), false);
        header.add<ShapeElement>("tagBox", QRectF(width - 16, 18, 15.9, 5), QColor("#EEEEEE"));
        header.add<Label>("tag", QRectF(width - 16, 18.5, 15.9, 4), QStringLiteral("FIN051"),
                          TextStyle(Font::arial(10).withBold(), Align::Right));
        header.add<Label>("hidden", QRectF(0, 20, 30, 4), QStringLiteral("never printed"))
            .setVisible(false);
        header.add<SystemText>("printDate", QRectF(0, 20, 30, 4), SystemValue::PrintDate);

        Band& detail = report.detail();
        detail.setHeight(4);
        // Lets the 4 mm band grow when the wrapped name needs more lines; the other fields have no
        // wrap.
        detail.setDynamicHeight(true);
        const TextStyle six(Font::arial(6));
        const TextStyle right(Font::arial(6), Align::Right);
        const TextStyle wrap = six.withWrap();
        detail.add<DataText>("code", QRectF(0, 0.5, 10.8, 3), "CODIGO", QString(), right);
        detail.add<DataText>("name", QRectF(11.6, 0.5, 32.8, 3), "RAZAO_SOCIAL", QString(), wrap);
        detail.add<DataText>("amount", QRectF(50, 0.5, 25, 3), "VALOR", kAmount, right);
        detail.add<DataText>("sign", QRectF(75.5, 0.5, 1.6, 3), "SINAL", QString(), six);
        auto& status = detail.add<DataText>("status", QRectF(80, 0.5, 8, 3), "STATUS", QString(),
                                            TextStyle(Font::arial(6), Align::Center));
        // The box has no size of its own: the rule runs along its left edge and gets its height
        // from the band, so it follows rows that have grown.
        detail.add<LineElement>("columnRule", QRectF(78.5, 0, 0, 0), LineElement::Edge::Left, 0.25)
            .setStretchWithBand(true);
        // Colour and visibility are set for both outcomes because they stay on the elements from
        // row to row: without the black and the true, rows after a DIF would stay red and rows
        // after code 13 hidden.
        detail.setBeforePrint([&status, &detail](const Dataset& row) {
            status.setColor(row.value("STATUS").toString() == u"DIF" ? Qt::red : Qt::black);
            detail.setVisible(row.value("CODIGO").toLongLong() != 13);
        });

        Band& footer = report.footer();
        footer.setHeight(8);
        footer.add<LineElement>("footerRule", QRectF(0, 0, width, 0));
        footer.add<DataText>("user", QRectF(30, 1, 30, 4), "USUARIO");
        footer.add<SystemText>("emission", QRectF(70, 1, 30, 4), SystemValue::PrintDateTime);
        // Starts again on each page, unlike the summary's total, and its one-section format keeps
        // the minus sign of a negative sum.
        footer
            .add<CalcField>("pageSum", QRectF(110, 1, 30, 4), CalcField::Kind::Sum, "VALOR",
                            "#,0.00", TextStyle(Font(), Align::Right))
            .setReset(CalcField::Reset::EachPage);
        footer.add<SystemText>("pageNo", QRectF(width - 40, 1, 40, 4), SystemValue::PageNofM,
                               TextStyle(Font(), Align::Right));

        Band& summary = report.summary();
        summary.setHeight(6);
        summary.add<Label>("totalCaption", QRectF(0, 1, 20, 4), QStringLiteral("Total Geral"),
                           TextStyle(Font::arial(7).withBold()));
        auto& total =
            summary.add<CalcField>("total", QRectF(50, 1, 25, 4), CalcField::Kind::Sum, "VALOR",
                                   kAmount, TextStyle(Font::arial(6).withBold(), Align::Right));
        auto& totalSign = summary.add<Label>("totalSign", QRectF(75.5, 1, 2, 4), QString(), six);
        summary.add<CalcField>("count", QRectF(100, 1, 20, 4), CalcField::Kind::Count, QString());
        // The total is read just before the summary prints, when the rows have been added. A zero
        // total is not negative and shows C.
        summary.setBeforePrint([&total, &totalSign](const Dataset&) {
            totalSign.setText(total.total().isNegative() ? QStringLiteral("D")
                                                         : QStringLiteral("C"));
        });
    }

    Document generate(TableDataset& data)
    {
        return report.generate(data, GenerateOptions{kPrintTime});
    }
};

// Detail rows of a document in print order: (page index, code item).
inline std::vector<std::pair<int, const TextItem*>> detailRows(const Document& doc)
{
    // The pointers refer to items of the document, so it must outlive the result. A hidden row has
    // no code item and is not listed.
    std::vector<std::pair<int, const TextItem*>> rows;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const TextItem* code : doc.pages[size_t(p)].texts("code"))
            rows.emplace_back(p, code);
    return rows;
}

inline QString num(double v)
{
    // 17 significant digits tell any two different doubles apart, so comparing these texts is as
    // strict as comparing the numbers.
    return QString::number(v, 'g', 17);
}

inline QString linesOf(const std::vector<TextLine>& lines)
{
    // A text without lines gives an empty string, while one blank line still gives its origin and
    // a pair of quotes, so the two differ.
    QString out;
    for (const TextLine& line : lines)
        out += QStringLiteral(" (") + num(line.origin.x()) + u',' + num(line.origin.y()) +
               QStringLiteral(")'") + line.text + u'\'';
    return out;
}

// What a text item holds, as one comparable text.
inline QString describe(const TextItem& t)
{
    return t.name + QStringLiteral(" [") + num(t.box.x()) + u',' + num(t.box.y()) + u' ' +
           num(t.box.width()) + u'x' + num(t.box.height()) + QStringLiteral("] ") + t.font.family +
           u' ' + num(t.font.pointSize) +
           (t.font.bold ? QStringLiteral("b ") : QStringLiteral(" ")) + t.color.name() + u' ' +
           QString::number(int(t.align)) + u':' + linesOf(t.lines);
}

// Every primitive of a page in drawing order, as devices see them.
inline QStringList drawn(const Page& page)
{
    QStringList out;
    // Generic because the primitives have different members; the branch is chosen at compile time.
    // Texts arrive here as TextRun, not as TextItem.
    auto visit = [&out](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, TextRun>) {
            std::vector<TextLine> lines;
            for (int i = 0; i < item.lineCount(); ++i)
                lines.push_back({item.lineText(i).toString(), item.lineOrigin(i)});
            out << QStringLiteral("text ") + num(item.font().pointSize) + linesOf(lines);
        } else if constexpr (std::is_same_v<T, LineItem>) {
            out << QStringLiteral("line ") + item.name;
        } else if constexpr (std::is_same_v<T, RectItem>) {
            out << QStringLiteral("rect ") + item.name;
        } else if constexpr (std::is_same_v<T, ImageItem>) {
            out << QStringLiteral("image ") + item.name;
        } else {
            // What is left is the check box; a new primitive without a checked flag would not
            // compile here.
            out << QStringLiteral("box ") + item.name +
                       (item.checked ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
    };
    page.draw(visit);
    return out;
}

// Every text of a document, page by page, as comparable texts.
inline QStringList allTexts(const Document& doc)
{
    QStringList out;
    for (const Page& page : doc.pages) {
        // A page line of its own makes a text that moved to another page change the list, even if
        // its box is the same.
        out << QStringLiteral("page %1").arg(page.number);
        for (const TextItem* t : page.texts())
            out << describe(*t);
    }
    return out;
}

// The rows of a table, with a failure once `failAt` rows have been read.
class FailingRows final : public Dataset
{
public:
    // Keeps a reference, so the table must outlive it. With failAt 2 two rows read normally and
    // value() throws on the third; with 0 it throws on the first read.
    FailingRows(TableDataset& rows, int failAt) : rows_(rows), failAt_(failAt) {}
    int fieldCount() const override { return rows_.fieldCount(); }
    QString fieldName(int field) const override { return rows_.fieldName(field); }
    void first() override
    {
        rows_.first();
        // Rewinding resets the count, so a second pass fails at the same row.
        read_ = 0;
    }
    void next() override
    {
        rows_.next();
        ++read_;
    }
    bool eof() const override { return rows_.eof(); }
    QVariant value(int field) const override
    {
        if (read_ >= failAt_)
            throw ReportError(QStringLiteral("connection lost"));
        return rows_.value(field);
    }
    using Dataset::value;

private:
    TableDataset& rows_;
    int failAt_;
    int read_ = 0;
};

// The fonts of a PDF as pdffonts lists them: "name embedded", subset tags left out.
inline QStringList embeddedFonts(const QString& path)
{
    QStringList fonts;
    const QStringList lines = runTool(QStringLiteral("pdffonts"), {path}).split(u'\n');
    // The first two lines are the table's headings and a rule of dashes.
    for (const QString& line : lines.mid(2)) {
        // A font type can be several words, such as CID TrueType, so later columns are counted
        // from the right: with nine columns, emb is at 9 - 5 = 4.
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() < 7)
            continue;
        QString name = columns[0];
        name.remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")));
        // The columns from the right: object, generation, uni, sub, emb.
        fonts << name + u' ' + columns[columns.size() - 5];
    }
    // With the tags gone, two subsets of one font read the same and collapse into one entry.
    fonts.sort();
    fonts.removeDuplicates();
    return fonts;
}

} // namespace finctb::test::reports
