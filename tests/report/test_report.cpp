/*
 * Checks a report engine from number formatting to finished output, mostly by generating the
 * shared fixture and comparing its pages with values worked out in the test. Data functions feed
 * the two formatting tests; the others generate a document and read its items back by element
 * name, or write it to a PDF or an image and read that. Tests build their own datasets and
 * reports, since generating moves a dataset's cursor and runs callbacks that change elements.
 * Positions are in millimetres from the page's top left corner; in portrait, the fixture's rows
 * lie between 35, where the header ends, and 279, where the footer starts.
 */
#include "ReportFixtures.h"
#include "platform/core/ReplacingFile.h"

#include <QTemporaryDir>

using namespace finctb::report;
using namespace finctb::test::reports;
using finctb::test::pdfPageCount;
using finctb::test::runTool;

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test: it runs before its namesake and supplies the rows for it.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void numberFormat_data();
    void numberFormat();
    void dateFormat_data();
    void dateFormat();
    void pagesRowsAndTotals();
    void amountsAndSumsFromExactDecimals();
    void textsSitWhereTheLayoutPutsThem();
    void wrappedTextGrowsItsBandAndBreaksPages();
    void bandTallerThanAPageContinues();
    void layoutErrors();
    void pdfFileHoldsThePages();
    void viewerImageShowsThePage();
    void pageKeepsWhatWasAdded();
    void generationPageByPage();

private:
    // Removed with its contents when the test object is destroyed, so written files need no
    // clean-up.
    QTemporaryDir dir_;
};

void TestReport::numberFormat_data()
{
    // numberFormat() fetches the columns by name and type, so both must agree there, and each row
    // below must stream its values in this order.
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QString br = QStringLiteral("pt_BR");
    QTest::newRow("amount") << kAmount << 1234567.891 << br << "1.234.567,89";
    QTest::newRow("negative amount loses its sign") << kAmount << -1234.5 << br << "1.234,50";
    QTest::newRow("zero") << kAmount << 0.0 << br << "0,00";
    // Rounding comes before the sign: -0.004 becomes zero, and zero shows no minus.
    QTest::newRow("tiny negative") << "#,0.00" << -0.004 << br << "0,00";
    QTest::newRow("one section keeps the sign") << "#,0.00" << -1234.5 << br << "-1.234,50";
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. Expected is the rounding of the decimal as written; 2.675 is the same case.
    QTest::newRow("decimal rounding 1.005") << "0.00" << 1.005 << br << "1,01";
    QTest::newRow("decimal rounding 2.675") << "0.00" << 2.675 << br << "2,68";
    // Rounding 999999.5 brings a seventh digit, so grouping has to come after rounding.
    QTest::newRow("carry into a new group") << "#,##0" << 999999.5 << br << "1.000.000";
    // A # prints a digit only where there is one, so the zero before the comma goes away; a 0 in a
    // format forces the digit.
    QTest::newRow("optional digits") << "#.##" << 0.5 << br << ",5";
    QTest::newRow("min and max decimals") << "0.0#" << 1.5 << br << "1,5";
    QTest::newRow("max decimals rounds") << "0.0#" << 1.256 << br << "1,26";
    QTest::newRow("leading zeros") << "000" << 7.0 << br << "007";
    // Quoted text is copied as it stands and not read as format signs.
    QTest::newRow("quoted prefix") << "\"R$ \"#,0.00" << 1500.0 << br << "R$ 1.500,00";
    // The sections are for positive, negative and zero values. The negative one gets the value
    // without its sign, so the brackets alone mark it.
    QTest::newRow("negative section") << "0.00;(0.00);zero" << -3.0 << br << "(3,00)";
    QTest::newRow("zero section") << "0.00;(0.00);zero" << 0.0 << br << "zero";
    // An empty format groups no thousands and keeps the decimals the value has.
    QTest::newRow("general") << "" << 1234.5 << br << "1234,5";
    QTest::newRow("large") << kAmount << 98765432109.994 << br << "98.765.432.109,99";
    QTest::newRow("other locale") << "#,0.00" << 1234.5 << "en_US"
                                  << "1,234.50";
}

void TestReport::numberFormat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Settings can come from a fixed Brazilian set or from a QLocale; the locale column exercises
    // both ways.
    const FormatSettings settings = locale == u"pt_BR"
                                        ? FormatSettings::brazilian()
                                        : FormatSettings::fromLocale(QLocale(locale));
    QCOMPARE(formatNumber(format, value, settings), expected);
}

void TestReport::dateFormat_data()
{
    // A QVariant, because displayText() formats by the type it holds: date, date-time, integer or
    // null.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    // nn stands for minutes, while mm is the month unless it follows hours. The hh:mm:ss row below
    // shows that: it expects the minute 07, where the month would give 03.
    QTest::newRow("emission") << QVariant(t) << "dd/mm/yyyy hh:nn"
                              << "05/03/2024 14:07";
    QTest::newRow("short parts") << QVariant(t) << "d/m/yy"
                                 << "5/3/24";
    QTest::newRow("minutes after hours") << QVariant(t) << "hh:mm:ss"
                                         << "14:07:09";
    QTest::newRow("month name") << QVariant(t) << "dd 'de' mmmm 'de' yyyy"
                                << "05 de março de 2024";
    // The am/pm mark switches to a twelve-hour count, so 14 becomes 2, and a single h adds no
    // leading zero.
    QTest::newRow("twelve hours") << QVariant(t) << "h:nn am/pm"
                                  << "2:07 pm";
    QTest::newRow("date field default") << QVariant(t.date()) << ""
                                        << "05/03/2024";
    // Without a format, a time of exactly midnight is left out, so a date that arrives as a
    // date-time still reads as a date.
    QTest::newRow("midnight shows the date only")
        << QVariant(QDateTime(t.date(), QTime(0, 0))) << ""
        << "05/03/2024";
    QTest::newRow("date-time default") << QVariant(t) << ""
                                       << "05/03/2024 14:07:09";
    QTest::newRow("integer with format") << QVariant(qint64(1234567)) << "#,0"
                                         << "1.234.567";
    // Null gives an empty text even with a number format, not 0,00.
    QTest::newRow("null") << QVariant() << kAmount << "";
}

void TestReport::dateFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(displayText(value, format, FormatSettings::brazilian()), expected);
}

// Pagination, "page N of M", per-page and grand sums over the printed rows, a hidden row
// skipped, status colours set per row, footer fields from the last printed row.
void TestReport::pagesRowsAndTotals()
{
    // The body is 279 - 35 = 244 mm high, room for 61 rows of 4 mm, so 150 rows need at least
    // three pages. The long name in row 50 adds a grown row to the first page.
    const std::vector<Row> rows = fixtureRows(150, 50);
    TableDataset data = datasetOf(rows);
    Fixture f;
    const Document doc = f.generate(data);
    QVERIFY(doc.pageCount() >= 3);

    std::map<qint64, Row> byCode;
    for (const Row& r : rows)
        byCode[r.code] = r;

    const auto printed = detailRows(doc);
    // 150 rows less code 13, which the detail band's callback hides.
    QCOMPARE(int(printed.size()), 149);
    qint64 expectedCode = 1;
    std::vector<double> pageSums(size_t(doc.pageCount()), 0.0);
    double grandTotal = 0;
    for (const auto& [page, code] : printed) {
        // Only the gap at 13 is stepped over, so any other missing, repeated or misplaced row
        // fails the comparison.
        if (expectedCode == 13)
            ++expectedCode;
        QCOMPARE(code->text().toLongLong(), expectedCode);
        // Sums are rebuilt from the source rows and the page each code landed on, as the printed
        // amounts have lost their sign.
        pageSums[size_t(page)] += byCode[expectedCode].amount;
        grandTotal += byCode[expectedCode].amount;
        ++expectedCode;
    }

    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page& page = doc.pages[size_t(p)];
        QCOMPARE(page.number, p + 1);
        QCOMPARE(page.text("pageNo")->text(),
                 QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pageCount()));
        QCOMPARE(page.text("emission")->text(), QStringLiteral("05/03/2024 14:07"));
        QCOMPARE(page.text("printDate")->text(), QStringLiteral("05/03/2024"));
        QCOMPARE(page.text("user")->text(), QStringLiteral("maria"));
        QCOMPARE(page.text("pageSum")->text(),
                 formatNumber("#,0.00", pageSums[size_t(p)], FormatSettings::brazilian()));
        // An invisible element must leave no item at all, not an empty text.
        QVERIFY(page.texts("hidden").empty());
        QCOMPARE(int(page.texts("title").size()), 1);

        // Both lists follow the printing order, so index i means the same row in each; the size
        // check keeps the indexing in range.
        const auto statuses = page.texts("status");
        const auto codes = page.texts("code");
        QCOMPARE(statuses.size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            const bool dif = byCode[codes[i]->text().toLongLong()].status == u"DIF";
            QCOMPARE(statuses[i]->text(), dif ? QStringLiteral("DIF") : QStringLiteral("OK"));
            // Black is checked as well as red, so a colour left over from an earlier DIF row would
            // be caught.
            QCOMPARE(statuses[i]->color, dif ? QColor(Qt::red) : QColor(Qt::black));
        }
    }

    const Page& last = doc.pages.back();
    // For these rows the total is 3.662.940,00: the 150 amounts add up to 3,675,943.75, and hidden
    // row 13 takes away 13,003.75.
    QCOMPARE(last.text("total")->text(),
             formatNumber(kAmount, grandTotal, FormatSettings::brazilian()));
    QCOMPARE(last.text("totalSign")->text(),
             grandTotal < 0 ? QStringLiteral("D") : QStringLiteral("C"));
    // The count takes printed rows, so it leaves out the hidden one as the sums do.
    QCOMPARE(last.text("count")->text(), QStringLiteral("149"));
    for (int p = 0; p + 1 < doc.pageCount(); ++p)
        QVERIFY(doc.pages[size_t(p)].texts("total").empty());

    // Negative amounts print without a minus sign, with "D" beside them.
    for (const Page& page : doc.pages) {
        const auto amounts = page.texts("amount");
        const auto signs = page.texts("sign");
        QCOMPARE(amounts.size(), signs.size());
        for (size_t i = 0; i < amounts.size(); ++i) {
            QVERIFY(!amounts[i]->text().contains(u'-'));
            QCOMPARE(signs[i]->box.top(), amounts[i]->box.top());
        }
    }
}

// Boxes are the layout's boxes moved by the margins and the band's place; alignment puts
// a text's ends where the box says; images are stretched to their box.
void TestReport::textsSitWhereTheLayoutPutsThem()
{
    // No long name here, so the five rows keep the 4 mm height that the positions below rely on.
    TableDataset data = datasetOf(fixtureRows(5, 0));
    Fixture f(Orientation::Landscape);
    const Document doc = f.generate(data);
    QCOMPARE(doc.pageCount(), 1);
    const Page& page = doc.pages[0];
    // Worked out from the A4 size and the margins instead of being read from the page setup, so an
    // error there would show.
    const double width = 297 - 20;

    const auto images = page.itemsOf<ImageItem>("logo");
    QCOMPARE(int(images.size()), 1);
    QCOMPARE(images[0]->box, QRectF(10, 10, 42.3, 16.4));

    const TextItem* title = page.text("title");
    // The left edge is 10 + 277 - 120 = 167 mm, which puts the right edge on the margin at 287.
    QCOMPARE(title->box, QRectF(10 + width - 120, 14, 120, 6));
    const TextLine& titleLine = title->lines.at(0);
    // A line's origin is the left end of its baseline, so right alignment is checked by adding the
    // measured width.
    QVERIFY(qAbs(titleLine.origin.x() + widthMm(titleLine.text, title->font) - title->box.right()) <
            0.01);
    QVERIFY(titleLine.origin.y() > title->box.top() && titleLine.origin.y() < title->box.bottom());

    const auto boxes = page.itemsOf<CheckBoxItem>();
    QCOMPARE(int(boxes.size()), 2);
    QVERIFY(boxes[0]->checked);
    QVERIFY(!boxes[1]->checked);
    const auto grey = page.itemsOf<RectItem>("tagBox");
    QCOMPARE(grey.at(0)->fill, QColor("#EEEEEE"));
    // The element was given no outline, which shows as an invalid colour.
    QVERIFY(!grey.at(0)->outline.isValid());

    // Detail rows start under the header, 4 mm apart (no name wraps in these rows).
    const auto codes = page.texts("code");
    QCOMPARE(int(codes.size()), 5);
    for (size_t i = 0; i < codes.size(); ++i) {
        // Margin, header, rows above and the 0.5 mm inset within the band: the tops are 35.5, 39.5
        // and so on to 51.5.
        QCOMPARE(codes[i]->box.top(), 10 + 25 + 4.0 * double(i) + 0.5);
        const TextLine& line = codes[i]->lines.at(0);
        QVERIFY(qAbs(line.origin.x() + widthMm(line.text, codes[i]->font) - (10 + 10.8)) < 0.01);
    }
    const auto status = page.texts("status");
    const TextLine& centred = status[0]->lines.at(0);
    const double w = widthMm(centred.text, status[0]->font);
    // For centred text, the middle of the line has to meet the middle of the box.
    QVERIFY(qAbs(centred.origin.x() + w / 2 - status[0]->box.center().x()) < 0.01);

    // The column rule takes its band's height; the footer sits on the bottom margin.
    const auto rules = page.itemsOf<LineItem>("columnRule");
    QCOMPARE(rules[0]->from.y(), 35.0);
    QCOMPARE(rules[0]->to.y(), 39.0);
    QCOMPARE(page.itemsOf<LineItem>("footerRule").at(0)->from.y(), 210.0 - 10 - 8);

    // Too long for their boxes: a left-aligned text is cut at its box, a right-aligned
    // amount keeps every digit and runs over its box's left edge.
    Report narrow;
    // These elements ask for no wrapping, so texts that are too long must be dealt with on one
    // line.
    narrow.detail().setHeight(4);
    narrow.detail().add<DataText>("name", QRectF(0, 0, 10, 3), "RAZAO_SOCIAL");
    narrow.detail().add<DataText>("amount", QRectF(20, 0, 5, 3), "VALOR", kAmount,
                                  TextStyle(Font(), Align::Right));
    const QString longName = QStringLiteral("Nome muito comprido para a caixa");
    TableDataset one = datasetOf({{1, longName, 1234567.891, "OK"}});
    const Document narrowDoc = narrow.generate(one);
    const Page& cut = narrowDoc.pages.at(0);
    const TextItem* name = cut.text("name");
    // Cut short with an ellipsis to say so (inside the first word here: it alone is too wide).
    QVERIFY(name->text().size() > 3 && name->text().size() < longName.size());
    QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
    QVERIFY2(longName.startsWith(name->text().chopped(1)), qPrintable(name->text()));
    QVERIFY(widthMm(name->text(), name->font) <= 10 + 0.01);
    const TextItem* amount = cut.text("amount");
    QCOMPARE(amount->text(), QStringLiteral("1.234.567,89"));
    const TextLine& digits = amount->lines.at(0);
    QVERIFY(qAbs(digits.origin.x() + widthMm(digits.text, amount->font) - amount->box.right()) <
            0.01);
    QVERIFY(digits.origin.x() < amount->box.left());
}

// A name too long for its column wraps within the column width, grows its row, and a
// row that no longer fits starts the next page; rows never run into the footer.
void TestReport::wrappedTextGrowsItsBandAndBreaksPages()
{
    // The long row comes early, in the middle and near the page's end. Code 61 is the 60th printed
    // row, as 13 is hidden, so it starts at 35 + 59 * 4 = 271 mm, just 8 mm above the footer.
    for (int longAt : {3, 40, 52, 55, 61}) {
        TableDataset data = datasetOf(fixtureRows(70, longAt));
        Fixture f;
        const Document doc = f.generate(data);
        const double footerTop = 297 - 10 - 8;
        const auto rows = detailRows(doc);
        bool sawWrap = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto [page, code] = rows[i];
            const Page& p = doc.pages[size_t(page)];
            const auto codes = p.texts("code");
            // Lookups on a page give the same pointers each time, so the item's address finds its
            // index, and the name at that index belongs to the same row.
            const size_t k = size_t(std::find(codes.begin(), codes.end(), code) - codes.begin());
            const TextItem* name = p.texts("name").at(k);
            // The code box sits 0.5 mm inside its band, so this is the band's top. The band ends 4
            // mm lower, or where a grown name box ends.
            const double rowTop = code->box.top() - 0.5;
            const double rowBottom = std::max(rowTop + 4, name->box.bottom());
            QVERIFY(rowBottom <= footerTop + 1e-6);
            for (const TextLine& line : name->lines)
                QVERIFY(widthMm(line.text, name->font) <= name->box.width() + 0.01);
            if (code->text().toInt() == longAt) {
                QVERIFY(name->lines.size() > 2);
                // text() joins the lines with newlines and simplified() turns those into single
                // spaces, so equality shows that wrapping lost no word.
                QCOMPARE(name->text().simplified(),
                         fixtureRows(70, longAt)[size_t(longAt - 1)].name);
                sawWrap = true;
            }
            if (i + 1 < rows.size()) {
                const auto [nextPage, next] = rows[i + 1];
                // A hidden row takes up no space, so code 14 has to follow directly on code 12.
                if (nextPage == page) {
                    QCOMPARE(next->box.top() - 0.5, rowBottom); // the next row follows
                } else {
                    // a page break only when the next row would not fit
                    const Page& np = doc.pages[size_t(nextPage)];
                    const auto nextCodes = np.texts("code");
                    QCOMPARE(nextCodes.front(), next);
                    const TextItem* nextName = np.texts("name").front();
                    // The height the row takes on its new page is what it would have needed here,
                    // so the break was right only if that goes past the footer's top.
                    const double nextHeight =
                        std::max(4.0, nextName->box.bottom() - (next->box.top() - 0.5));
                    QVERIFY(rowBottom + nextHeight > footerTop);
                    QCOMPARE(next->box.top() - 0.5, 10.0 + 25);
                }
            }
        }
        // If the long row were not printed, its checks above would not run and the test would pass
        // without them.
        QVERIFY(sawWrap);
    }
}

// One row taller than a page runs on over the next pages, every line printed once.
void TestReport::bandTallerThanAPageContinues()
{
    // Numbered words are all different, so a lost, doubled or swapped one shows in the comparison.
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    TableDataset data({"CODIGO", "RAZAO_SOCIAL", "VALOR", "SINAL", "STATUS", "USUARIO"});
    data.addRow({qint64(1), QStringLiteral("antes"), 1.0, "C", "OK", "u"});
    data.addRow({qint64(2), words.join(u' '), 2.0, "C", "OK", "u"});
    data.addRow({qint64(3), QStringLiteral("depois"), 3.0, "C", "OK", "u"});
    Fixture f;
    const Document doc = f.generate(data);
    QVERIFY(doc.pageCount() >= 3);
    QStringList printed;
    for (const Page& page : doc.pages) {
        // Each part of the split row is a separate name item on its page, so the parts are
        // gathered in page order.
        for (const TextItem* name : page.texts("name")) {
            for (const TextLine& line : name->lines) {
                QVERIFY(line.origin.y() > 10 + 25);
                QVERIFY(line.origin.y() < 297 - 10 - 8);
            }
            printed << name->text();
        }
    }
    QCOMPARE(printed.first(), QStringLiteral("antes"));
    QCOMPARE(printed.last(), QStringLiteral("depois"));
    printed.removeFirst();
    printed.removeLast();
    // Evens out the newlines within a part and the spaces between parts, so just the words and
    // their order count.
    QCOMPARE(printed.join(u' ').simplified(), words.join(u' '));
    // 1 + 2 + 3: the split row is added once, not once for each page it touches.
    QCOMPARE(doc.pages.back().text("total")->text(), QStringLiteral("6,00"));
}

void TestReport::layoutErrors()
{
    // There are no rows, so the error has to come from checking the layout's fields, not from
    // reading a value.
    TableDataset data({"CODIGO"});
    Report report;
    report.detail().add<DataText>("missing", QRectF(0, 0, 10, 3), "NAO_EXISTE");
    try {
        report.generate(data);
        QFAIL("a missing field was accepted");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), QStringLiteral("O relatório imprime o campo \"NAO_EXISTE\", que não "
                                             "existe nos dados do relatório."));
    }
    // The element exists, but as a DataText: asking for another type throws. The failed generation
    // has left the layout readable, as the next check shows.
    QVERIFY_THROWS_EXCEPTION(ReportError, report.element<Label>("missing"));
    QCOMPARE(report.element<DataText>("missing").field(), QStringLiteral("NAO_EXISTE"));
}

void TestReport::pdfFileHoldsThePages()
{
    TableDataset data = datasetOf(fixtureRows(120, 7));
    Fixture f(Orientation::Landscape);
    const Document doc = f.generate(data);
    const QString path = dir_.filePath(QStringLiteral("report.pdf"));
    writePdf(doc, path, QStringLiteral("Conferência"));
    QCOMPARE(pdfPageCount(path), doc.pageCount());
    // pdfinfo gives points, 72 to the inch: 297 mm is 841.89 and 210 mm is 595.28, and the 0.6
    // leaves room for whole points. Without a match the captures are empty, become 0 and fail the
    // checks.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .match(runTool(QStringLiteral("pdfinfo"), {path}));
    QVERIFY(qAbs(size.captured(1).toDouble() - 297 * 72 / 25.4) < 0.6); // A4 landscape
    QVERIFY(qAbs(size.captured(2).toDouble() - 210 * 72 / 25.4) < 0.6);
    for (int p = 1; p <= doc.pageCount(); ++p) {
        // The same number for -f and -l picks one page, and the last dash sends the text to
        // standard output. The tool counts pages from 1, the document's list from 0.
        const QString text =
            runTool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                     QString::number(p), QStringLiteral("-layout"), path, QStringLiteral("-")});
        const Page& page = doc.pages[size_t(p - 1)];
        QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(p).arg(doc.pageCount())),
                 qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Conferência Financeiro X Contábil")));
        // The first and last amounts show that the page's rows reach the file at both ends.
        QVERIFY(text.contains(page.texts("amount").front()->text()));
        QVERIFY(text.contains(page.texts("amount").back()->text()));
    }
    const QStringList fonts = embeddedFonts(path);
    // The title is the fixture's one bold italic text, so this entry stands for its font; yes is
    // the column that tells whether it is embedded.
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-BoldItalic yes")),
             qPrintable(fonts.join(", ")));
    // A folder that does not exist must end in an exception, not in a file silently missing.
    QVERIFY_THROWS_EXCEPTION(finctb::core::FileError,
                             writePdf(doc, dir_.filePath("no/such/dir/x.pdf")));

    // A text the standard fonts cannot show sends the document through Qt's PDF engine
    // with the fonts embedded; the pages read the same.
    f.report.element<Label>("tag").setText(QStringLiteral("Ωμέγα"));
    // The label's text is taken up when generating, so the new text needs a new document.
    const Document greek = f.generate(data);
    const QString embedded = dir_.filePath(QStringLiteral("embedded.pdf"));
    writePdf(greek, embedded);
    QCOMPARE(pdfPageCount(embedded), greek.pageCount());
    QVERIFY(runTool(QStringLiteral("pdffonts"), {embedded}).contains(QStringLiteral("Liberation")));
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), embedded, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("Ωμέγα")));
    // arg() replaces both %1 marks with the page count, so this looks for the last page's number,
    // as in 4 de 4.
    QVERIFY(text.contains(QStringLiteral("Página %1 de %1").arg(greek.pageCount())));
    QVERIFY(text.contains(greek.pages.back().text("total")->text()));
}

void TestReport::viewerImageShowsThePage()
{
    TableDataset data = datasetOf(fixtureRows(10, 0));
    Fixture f;
    const Document doc = f.generate(data);
    const double scale = 4; // pixels per millimetre
    const QImage image = renderPage(doc, 0, scale);
    // 210 x 297 mm at 4 pixels per millimetre.
    QCOMPARE(image.size(), QSize(840, 1188));
    // Truncation picks the pixel that contains the point: 5 mm is pixel 20.
    auto pixel = [&](double xMm, double yMm) {
        return image.pixelColor(int(xMm * scale), int(yMm * scale));
    };
    QCOMPARE(pixel(15, 15), QColor(0, 0, 255)); // the logo stretched to its box
    QCOMPARE(pixel(5, 5), QColor(Qt::white));   // the margin
    const QRectF grey = doc.pages[0].itemsOf<RectItem>("tagBox").at(0)->box;
    // The tag's label box ends 0.5 mm above the grey box's bottom, so a point 0.3 mm above it
    // shows the fill without any letters.
    QCOMPARE(pixel(grey.left() + 0.5, grey.bottom() - 0.3), QColor("#EEEEEE"));
    // Some ink inside the title's box, none in an empty stretch of the body.
    const QRectF title = doc.pages[0].text("title")->box;
    // Steps of 0.25 mm are one pixel at this scale, and each dark sample adds 1. Counting dark
    // pixels keeps the check independent of the exact shape of the letters.
    int ink = 0;
    for (double x = title.left(); x < title.right(); x += 0.25)
        for (double y = title.top(); y < title.bottom(); y += 0.25)
            ink += pixel(x, y).lightness() < 100;
    QVERIFY(ink > 50);
    // Ten rows end at 35 + 10 * 4 = 75 mm and the footer starts at 279, so 200 mm lies in the
    // empty part.
    QCOMPARE(pixel(150, 200), QColor(Qt::white));
    try {
        // Indexes start at 0, so 1 is already past this one-page document, while the message
        // counts pages from 1.
        renderPage(doc, 1, scale);
        QFAIL("a page beyond the last was drawn");
    } catch (const ReportError& e) {
        QCOMPARE(e.message(), QStringLiteral("O relatório não tem a página 2."));
    }
}

// A page stores texts compactly and gives back exactly what was added, in drawing order,
// to lookups and to devices alike.
void TestReport::pageKeepsWhatWasAdded()
{
    const Font six = Font::arial(6);
    const Font bold = Font::arial(7).withBold();
    auto text = [](const char* name, const QRectF& box, const Font& font, const QColor& color,
                   Align align, std::vector<TextLine> lines) {
        return TextItem{QString::fromUtf8(name), box, font, color, align, std::move(lines)};
    };
    // Texts are mixed with other kinds to show that the order holds across them. Names repeat with
    // other lines and colours, one text has no lines and one has a blank line. The Greek one holds
    // a character that takes two UTF-16 units, where counting characters and counting units
    // differ.
    const std::vector<Primitive> added = {
        RectItem{"tagBox", QRectF(1, 2, 3, 4), QColor("#EEEEEE"), QColor(), 0},
        text("code", QRectF(0, 10.2, 10.8, 2.6), six, Qt::black, Align::Right,
             {{"1001", QPointF(4.1, 12.3)}}),
        text("name", QRectF(11.6, 10.2, 31.3, 5.2), six, Qt::black, Align::Left,
             {{"Distribuidora de", QPointF(11.6, 12.3)}, {"Bebidas Ltda", QPointF(11.6, 14.9)}}),
        LineItem{"rule", QPointF(0, 13), QPointF(280, 13), 0.5, Qt::black},
        text("status", QRectF(277, 10.2, 6.1, 2.6), six, Qt::red, Align::Center,
             {{"DIF", QPointF(278.2, 12.3)}}),
        text("code", QRectF(0, 13.1, 10.8, 2.6), six, Qt::black, Align::Right,
             {{"1002", QPointF(4.1, 15.2)}}),
        text("empty", QRectF(0, 16, 5, 2), bold, Qt::black, Align::Left, {}),
        text("blank", QRectF(0, 18, 5, 2), bold, Qt::black, Align::Left, {{"", QPointF(0, 19)}}),
        CheckBoxItem{"ckb", QRectF(5, 5, 2.6, 2.6), true, Qt::black},
        text("greek", QRectF(0, 20, 40, 3), bold, Qt::blue, Align::Left,
             {{QStringLiteral("Ωμέγα 𝄞 ação"), QPointF(0.5, 22.25)}}),
        ImageItem{"logo", QRectF(0, 0, 42.3, 16.4), QImage(4, 2, QImage::Format_RGB32)},
        text("status", QRectF(277, 13.1, 6.1, 2.6), six, Qt::black, Align::Center,
             {{"OK", QPointF(278.5, 15.2)}}),
    };
    Page page;
    page.number = 7;
    for (const Primitive& p : added)
        page.add(p);
    // Texts without lines count as well.
    QCOMPARE(page.size(), added.size());

    QStringList expectedTexts, expectedDrawn;
    for (const Primitive& p : added) {
        // std::visit needs one return type for all kinds, so each branch gives a QString. The
        // strings must be built as in drawn(), or the lists below would differ for equal pages.
        expectedDrawn << std::visit(
            [](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, TextItem>)
                    return QStringLiteral("text ") + num(item.font.pointSize) + linesOf(item.lines);
                else if constexpr (std::is_same_v<T, LineItem>)
                    return QStringLiteral("line ") + item.name;
                else if constexpr (std::is_same_v<T, RectItem>)
                    return QStringLiteral("rect ") + item.name;
                else if constexpr (std::is_same_v<T, ImageItem>)
                    return QStringLiteral("image ") + item.name;
                else
                    return QStringLiteral("box ") + item.name +
                           (item.checked ? QStringLiteral(" on") : QStringLiteral(" off"));
            },
            p);
        // get_if gives null for the other kinds, so just the texts are collected.
        if (const auto* t = std::get_if<TextItem>(&p))
            expectedTexts << describe(*t);
    }
    QStringList texts;
    for (const TextItem* t : page.texts())
        texts << describe(*t);
    QCOMPARE(texts, expectedTexts);
    // Devices are handed TextRun values and lookups give TextItem values; both must match what was
    // added.
    QCOMPARE(drawn(page), expectedDrawn);
    QCOMPARE(page.texts("status").size(), size_t(2));
    QCOMPARE(page.texts("status")[1]->text(), QStringLiteral("OK"));
    QCOMPARE(page.text("name")->text(), QStringLiteral("Distribuidora de\nBebidas Ltda"));
    QCOMPARE(page.itemsOf<CheckBoxItem>("ckb").at(0)->checked, true);
    QCOMPARE(page.itemsOf<ImageItem>().at(0)->image.size(), QSize(4, 2));
    QCOMPARE(page.itemsOf<LineItem>("rule").at(0)->to, QPointF(280, 13));
    // A name that is not on the page gives a null pointer, not an empty item.
    QVERIFY(page.text("absent") == nullptr);

    // A copy stands on its own; new lines show in the lookups at once; only texts have lines.
    const Page copy = page;
    // Looked up before page changes, so the checks below show that neither the copy nor an item
    // already taken from it follows the original.
    const TextItem* before = copy.text("code");
    // The index counts all primitives in the order they were added, not just texts, so 1 is the
    // first code. Two lines replace its single one.
    page.setLines(1, {{QStringLiteral("Página 1 de 9"), QPointF(1, 2)}, {"x", QPointF(1, 5)}});
    QCOMPARE(page.texts("code")[0]->text(), QStringLiteral("Página 1 de 9\nx"));
    QCOMPARE(page.texts("code")[1]->text(), QStringLiteral("1002"));
    QCOMPARE(copy.text("code")->text(), QStringLiteral("1001"));
    QCOMPARE(before->text(), QStringLiteral("1001"));
    // Index 0 is the rectangle, which has no lines to set.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, page.setLines(0, {}));
    page.squeeze();
    // squeeze() must leave the content as it is. Two entries are skipped because setLines()
    // changed the second one in page but not in copy.
    QCOMPARE(drawn(page).mid(2), drawn(copy).mid(2));
    QCOMPARE(page.number, 7);
}

// Generating page by page gives the pages generate() gives; complete pages stay as they
// are but for the page count, filled in when the report ends.
void TestReport::generationPageByPage()
{
    TableDataset whole = datasetOf(fixtureRows(150, 50));
    Fixture reference;
    const Document expected = reference.generate(whole);
    QVERIFY(expected.pageCount() >= 3);

    // Fresh rows and a fresh fixture, since the reference run has already read through its own.
    TableDataset data = datasetOf(fixtureRows(150, 50));
    Fixture f;
    // Uses the print time that Fixture::generate() uses; otherwise the date fields would differ
    // from the reference.
    Generation generation(f.report, data, GenerateOptions{kPrintTime});
    QCOMPARE(generation.completePages(), 0);
    generation.runTo(1);
    QCOMPARE(generation.completePages(), 1);
    QVERIFY(!generation.isFinished());
    const Page& first = generation.document().pages[0];
    QCOMPARE(first.text("pageNo")->text(), QString()); // the count is not known yet
    // Apart from the page count the page is finished: it already holds as many rows as in the
    // reference.
    QCOMPARE(first.texts("code").size(), expected.pages[0].texts("code").size());
    generation.runTo(2);
    QCOMPARE(generation.completePages(), 2);
    // Far more pages than the data fills: the run stops at the end of the rows without an error.
    generation.runTo(1000);
    QVERIFY(generation.isFinished());
    QCOMPARE(generation.completePages(), expected.pageCount());
    // Takes the document out of the generation, so it comes after the last question put to it.
    const Document pages = generation.take();
    // allTexts() compares boxes, fonts and colours of the texts; drawn() below adds the drawing
    // order and the other kinds of primitive.
    QCOMPARE(allTexts(pages), allTexts(expected));
    for (int p = 0; p < pages.pageCount(); ++p)
        QCOMPARE(drawn(pages.pages[size_t(p)]), drawn(expected.pages[size_t(p)]));
}

namespace {

// Amounts whose doubles are not what they stand for: a report must print and add the exact
// decimals a dataset gives for them.
class ExactAmounts final : public Dataset
{
public:
    explicit ExactAmounts(QStringList amounts) : amounts_(std::move(amounts)) {}
    int fieldCount() const override { return 1; }
    QString fieldName(int) const override { return QStringLiteral("VALOR"); }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    // value() and exactText() index the list unchecked, so they may be called only while this is
    // false. An empty list is at its end at once.
    bool eof() const override { return row_ >= amounts_.size(); }
    // The lossy reading: 12345678901234567.89 turns into 12345678901234568 here, as doubles of
    // that size lie 2 apart.
    QVariant value(int) const override { return amounts_.at(row_).toDouble(); }
    // The text goes out untouched, so a report that prefers it to value() loses no digit.
    QString exactText(int) const override { return amounts_.at(row_); }
    using Dataset::value;

private:
    QStringList amounts_;
    int row_ = 0;
};

} // namespace

void TestReport::amountsAndSumsFromExactDecimals()
{
    Report report;
    report.detail().setHeight(4);
    report.detail().add<DataText>("amount", QRectF(0, 0, 60, 3), "VALOR", kAmount);
    report.summary().setHeight(4);
    report.summary().add<CalcField>("total", QRectF(0, 0, 60, 3), CalcField::Kind::Sum, "VALOR",
                                    kAmount);
    // 17 significant digits, and three tenths whose doubles add up to 0.30000000000000004.
    ExactAmounts rows({"12345678901234567.89", "0.1", "0.1", "0.1", "-0.005"});
    const Document doc = report.generate(rows);
    QStringList printed;
    for (const TextItem* t : doc.pages.at(0).texts("amount"))
        printed << t->text();
    // -0.005 rounds away from zero to 0,01, and the format's second section drops its sign.
    QCOMPARE(printed, (QStringList{"12.345.678.901.234.567,89", "0,10", "0,10", "0,10", "0,01"}));
    // The exact sum is 12345678901234567.89 + 0.30 - 0.005 = 12345678901234568.185, which rounds
    // to 68,19. Adding the amounts as printed, with their signs, would end in 68,18, so rounding
    // must come after adding.
    QCOMPARE(doc.pages.at(0).text("total")->text(), QStringLiteral("12.345.678.901.234.568,19"));
}

// Supplies main() with the application object that fonts need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestReport)
#include "test_report.moc"
