/*
 * Drives the banded grid, its header, its data sources and the exact decimal arithmetic under them
 * through Qt Test, comparing what the user would read with texts worked out by hand. The decimal
 * tests check parsing, adding and rounding on their own. The grid tests then set a column layout,
 * hand over a source and read the cells, footer, header and focus back. Amounts made here are
 * integer thousandths, so expected sums never pass through floating point. Tests that depend on
 * geometry, clicks or keys show the grid and wait until it is exposed first. The last two tests
 * read rows from a database query.
 */
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"
#include "platform/grid/BandedGrid.h"
#include "platform/grid/BandedHeader.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/report/DisplayFormat.h"
#include "support/GridFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace finctb;
using grid::BandedGrid;
using grid::TableSource;

namespace {

// Rows of pseudo-random amounts in thousandths, the same on every run.
QList<QList<qint64>> randomAmounts(int rows, quint32 seed)
{
    // A fixed seed gives the same sequence on each run, so a failing row can be reproduced.
    // Numbers are drawn row by row: changing the twelve columns below would shift each amount
    // after the first row.
    QRandomGenerator random(seed);
    QList<QList<qint64>> out;
    for (int r = 0; r < rows; ++r) {
        QList<qint64> row;
        // bounded() excludes its upper limit, so a draw of 0 gives -1000000000 and the highest
        // draw gives 999999999, which in thousandths is -1,000,000.000 to 999,999.999. Both signs
        // occur, so sums also have to subtract.
        for (int c = 0; c < 12; ++c)
            row.append(qint64(random.bounded(2000000000)) - 1000000000);
        out.append(row);
    }
    return out;
}

// Picks one column out of the row lists so that its sum can be compared with that column's footer.
// Each row must have more than c entries, because operator[] does not extend a list.
QList<qint64> column(const QList<QList<qint64>>& rows, int c)
{
    QList<qint64> out;
    for (const QList<qint64>& row : rows)
        out.append(row[c]);
    return out;
}

// Point in header viewport coordinates for a click on a column's caption: the middle of the
// section across, and down past the band row, since a click on the band row does not sort. The
// horizontal position already takes scrolling into account.
QPoint captionPoint(const BandedGrid& grid, int section)
{
    const auto* header = static_cast<grid::BandedHeader*>(grid.view()->horizontalHeader());
    return {header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->bandRowHeight() + header->height() / 4 + 1};
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table of rows for the slot of the same name, which then runs once per
// row.
class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void decimalText_data();
    void decimalText();
    void decimalSums_data();
    void decimalSums();
    void footerSumsAndCount_data();
    void footerSumsAndCount();
    void cellsFormatWhateverTheLocale();
    void cellsAndFooterFromExactDecimals();
    void sortingKeepsFooterAndCurrentRow();
    void copySelectedCells();
    void bandsFollowColumnsAndScrolling();
    void frozenColumnsStayWhileTheRestScrolls();
    void evenRowsAndDoubleClick();
    void querySource();
    void snapshotCellsWhateverTheLocale();
};

void TestGrid::decimalText_data()
{
    QTest::addColumn<QString>("text");
    // Null and empty differ here: QString() marks text the parser must refuse, so a row that is to
    // be accepted needs a real string in this column.
    QTest::addColumn<QString>("exact"); // null: refused
    QTest::newRow("negative half cent") << "-0.005"
                                        << "-0.005";
    QTest::newRow("many digits") << "123456789012.123456789"
                                 << "123456789012.123456789";
    // Trailing zeros belong to the value's scale and must survive the round trip, while leading
    // zeros and a plus sign in the next row do not.
    QTest::newRow("scale kept") << "1234.5600"
                                << "1234.5600";
    QTest::newRow("plus, leading zeros") << "+0012.30"
                                         << "12.30";
    QTest::newRow("no integer part") << ".5"
                                     << "0.5";
    // The exponent moves the point without going through a double: 1.5 has one decimal and e-05
    // adds five, which gives the six decimals of 0.000015.
    QTest::newRow("exponent") << "1.5e-05"
                              << "0.000015";
    QTest::newRow("big exponent") << "1e+20"
                                  << "100000000000000000000";
    // Zero has no sign, so the minus goes, but the three decimals stay.
    QTest::newRow("negative zero") << "-0.000"
                                   << "0.000";
    QTest::newRow("empty") << "" << QString();
    // The parser takes a decimal point whatever the display uses; a comma belongs to formatted
    // output and is refused on input.
    QTest::newRow("comma") << "1,5" << QString();
    QTest::newRow("two points") << "1.2.3" << QString();
    QTest::newRow("nan") << "NaN" << QString();
    QTest::newRow("bare exponent") << "1e" << QString();
    QTest::newRow("two signs") << "--1" << QString();
}

void TestGrid::decimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, exact);
    const auto parsed = core::Decimal::parse(text);
    QCOMPARE(parsed.has_value(), !exact.isNull());
    if (parsed)
        QCOMPARE(parsed->toString(), exact);
    // The running sum is more lenient than the parser in one case: add() accepts empty text, which
    // parse() refuses. Other refused texts make add() return false.
    core::DecimalSum sum;
    QCOMPARE(sum.add(text), !exact.isNull() || text.isEmpty());
}

void TestGrid::decimalSums_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("cents"); // "#,0.00" with Brazilian separators
    // Ten times 0.1 is the classic case where adding doubles ends just below 1; the exact sum must
    // be 1.0 with its one decimal.
    QTest::newRow("tenths") << QStringList(10, "0.1") << "1.0"
                            << "1,00";
    // 0.004 - 1.000 + 0.001 = -0.995. A half cent rounds away from zero, so this shows as -1,00
    // and not -0,99.
    QTest::newRow("to a negative total") << QStringList{"0.004", "-1.000", "0.001"} << "-0.995"
                                         << "-1,00";
    QTest::newRow("half cent up") << QStringList{"-0.001", "0.006"} << "0.005"
                                  << "0,01";
    // 0.001 - 0.005 = -0.004, which is less than half a cent. The rounded text is 0,00 without a
    // minus, although the total itself is still negative.
    QTest::newRow("rounds to zero") << QStringList{"0.001", "-0.005"} << "-0.004"
                                    << "0,00";
    // The total takes the larger scale of its parts, so 12.50 and -12.5 leave 0.00 with two
    // decimals.
    QTest::newRow("cancel out") << QStringList{"12.50", "-12.5"} << "0.00"
                                << "0,00";
    // Twelve digits before the point and nine after it exceed what a double holds. The last
    // decimals go from 789 to 790, and the closing zero is kept because the scale stays at nine.
    QTest::newRow("large and small")
        << QStringList{"123456789012.123456789", "0.000000001", "-12"} << "123456789000.123456790"
        << "123.456.789.000,12";
    // Rounding 999999999.995 up carries through each nine, adds a digit and with it another group
    // separator.
    QTest::newRow("carry through nines") << QStringList{"999999999.995", "0.000"} << "999999999.995"
                                         << "1.000.000.000,00";
}

void TestGrid::decimalSums()
{
    QFETCH(QStringList, values);
    QFETCH(QString, exact);
    QFETCH(QString, cents);
    core::DecimalSum sum;
    core::Decimal added;
    // The same values go through both ways of adding, the text accumulator and Decimal's own +=,
    // which must agree below. Each value has to parse, because the optional is dereferenced
    // without a check.
    for (const QString& v : values) {
        QVERIFY(sum.add(v));
        added += *core::Decimal::parse(v);
    }
    QCOMPARE(sum.total().toString(), exact);
    QVERIFY(added == sum.total());
    QCOMPARE(report::formatNumber("#,0.00", sum.total(), report::FormatSettings::brazilian()),
             cents);
    // The format string and the plain two-decimal text are separate calls that must round alike.
    QCOMPARE(sum.total().toLocalText(2), cents);
    // Ordered by value, whatever the scale; abs and difference stay exact.
    const core::Decimal total = sum.total();
    const core::Decimal cent = *core::Decimal::parse(u"0.01");
    QVERIFY(total < total + cent && total + cent > total && total - cent < total);
    // Appending zeros changes the scale but not the value, as in 1.0 and 1.0000. This holds
    // because each expected text has a decimal point; a whole number without one would become a
    // thousand times larger.
    QVERIFY((total <=> *core::Decimal::parse(QString(exact + "000"))) == 0);
    QCOMPARE(total.abs().isNegative(), false);
    QVERIFY(total.abs() == (total.isNegative() ? -total : total));
    QCOMPARE((total - total).sign(), 0);
}

void TestGrid::footerSumsAndCount_data()
{
    QTest::addColumn<QList<QList<qint64>>>("amounts");
    // Three amounts whose double sum lands under the half cent their exact sum reaches.
    const QList<qint64> doubleIsOff{-110960604655, -825788887813, 865875605413};
    // Each of the three amounts fills a whole row of twelve, so each column has the same exact
    // sum, -70873887.055. That is a half cent and rounds to -70.873.887,06, where a sum that falls
    // just short of the half would show ,05.
    QList<QList<qint64>> offRows;
    for (qint64 v : doubleIsOff)
        offRows.append(QList<qint64>(12, v));
    QTest::newRow("double would be a cent off") << offRows;
    QTest::newRow("500 random rows") << randomAmounts(500, 42);
    QTest::newRow("one row") << randomAmounts(1, 7);
}

void TestGrid::footerSumsAndCount()
{
    QFETCH(QList<QList<qint64>>, amounts);
    test::ScopedScriptedDialogs dialogs;
    BandedGrid grid;
    test::setConsultationLayout(grid);
    grid.setSource(test::consultationRows(amounts));

    // The count column takes no amounts: its footer is the number of rows, written without
    // grouping.
    QCOMPARE(grid.footerText("DBTVConsultaCodigo"), QString::number(amounts.size()));
    // The index c selects both the field name and the column of amounts, so the order of
    // kAmountFields must match the order in which consultationRows places the twelve figures.
    for (int c = 0; c < 12; ++c)
        QCOMPARE(grid.footerText("col_" + test::kAmountFields[c]),
                 test::handSum(column(amounts, c)));
    if (QByteArray(QTest::currentDataTag()) == "double would be a cent off") {
        // The case is only worth its name while a double sum really is off.
        double sum = 0;
        for (const QList<qint64>& row : amounts)
            sum += double(row[0]) / 1000.0;
        QVERIFY(report::formatNumber("#,0.00", sum, report::FormatSettings::brazilian()) !=
                test::handSum(column(amounts, 0)));
    }

    // Taking the source away must leave nothing behind: no rows, and blank footers instead of a
    // count of 0 or a sum of 0,00.
    grid.setSource(nullptr);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.footerText("DBTVConsultaCodigo"), QString());
    QCOMPARE(grid.footerText("col_DIFF_DEBITO"), QString());
}

namespace {

// Amounts whose doubles are not what they stand for: the grid shows and adds the exact
// decimals the source gives for them.
class ExactAmounts final : public grid::GridSource
{
public:
    explicit ExactAmounts(QStringList amounts) : amounts_(std::move(amounts)) {}
    int rowCount() const override { return int(amounts_.size()); }
    int fieldCount() const override { return 1; }
    QString fieldName(int) const override { return QStringLiteral("VALOR"); }
    // Doubles around 12345678901234567 are 2 apart, so the cents of the first test amount are
    // already lost here. A grid that formatted or added this value would fail the test.
    QVariant value(int row, int) const override { return amounts_.at(row).toDouble(); }
    // Hands back the text as it was given, which is where the exact digits come from. The row must
    // be in range, as at() does not check it in a release build.
    QString exactText(int row, int) const override { return amounts_.at(row); }
    QString displayFormat(int) const override { return QStringLiteral(",0.00"); }

private:
    QStringList amounts_;
};

} // namespace

void TestGrid::cellsAndFooterFromExactDecimals()
{
    BandedGrid grid;
    grid.setColumns({{"amount", "Valor", "VALOR", 0, 0, 160}});
    grid.setSummary("amount", grid::Summary::Sum, "#,0.00");
    grid.setSource(std::make_unique<ExactAmounts>(
        QStringList{"12345678901234567.89", "0.1", "0.1", "0.1", "-0.005"}));
    // The cells are read by column name, the first string in the column's definition, while the
    // source is matched by its field name, the third.
    QStringList cells;
    for (int r = 0; r < grid.rowCount(); ++r)
        cells << grid.cellText(r, "amount");
    QCOMPARE(cells, (QStringList{"12.345.678.901.234.567,89", "0,10", "0,10", "0,10", "-0,01"}));
    // The footer adds the exact amounts and rounds once: 12345678901234567.89 + 0.3 - 0.005 =
    // 12345678901234568.185, shown as ,19. Adding the cells as displayed would give ,18, because
    // -0.005 shows as -0,01.
    QCOMPARE(grid.footerText("amount"), QStringLiteral("12.345.678.901.234.568,19"));
}

void TestGrid::cellsFormatWhateverTheLocale()
{
    // A default-constructed QLocale takes the current default, so this has to come before the loop
    // changes it.
    const QLocale previous;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        // Set before the grid and its source exist, so that a locale picked up during construction
        // would show in the comparisons too.
        QLocale::setDefault(locale);
        BandedGrid grid;
        grid.setColumns({{"code", "Código", "CODIGO", 0, 0, 50},
                         {"amount", "Valor", "VALOR", 0, 1, 80},
                         {"plain", "Bruto", "BRUTO", 0, 2, 80},
                         {"date", "Data", "DATA", 0, 3, 80},
                         {"moment", "Momento", "MOMENTO", 0, 4, 80},
                         {"name", "Nome", "NOME", 0, 5, 80}});
        // The field names are in lower case here and in upper case in the columns and in
        // setDisplayFormat, so the lookups have to ignore case.
        auto source = std::make_unique<TableSource>(
            QStringList{"codigo", "valor", "bruto", "data", "momento", "nome"});
        source->setDisplayFormat("VALOR", ",0.00");
        source->addRow({qint64(1013), 1234567.891, 1234.5, QDate(2025, 3, 7),
                        QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)), "Ação"});
        // Null values must read as blank cells, not as 0 or an empty date.
        source->addRow({qint64(-7), -0.005, QVariant(), QVariant(), QVariant(), QVariant()});
        grid.setSource(std::move(source));

        const QString where = locale.name();
        // The texts are the same in each locale round. A number without a display format, 1234.5,
        // gets a decimal comma but no grouping. Alignment follows the value and not the column:
        // the null in "plain" is left-aligned, while the number above it is right-aligned.
        const struct
        {
            int row;
            const char* column;
            QString text;
            Qt::Alignment alignment;
        } cells[] = {
            {0, "code", "1013", Qt::AlignRight},
            {0, "amount", "1.234.567,89", Qt::AlignRight},
            {0, "plain", "1234,5", Qt::AlignRight},
            {0, "date", "07/03/2025", Qt::AlignLeft},
            {0, "moment", "07/03/2025 14:05:09", Qt::AlignLeft},
            {0, "name", "Ação", Qt::AlignLeft},
            {1, "code", "-7", Qt::AlignRight},
            {1, "amount", "-0,01", Qt::AlignRight},
            {1, "plain", "", Qt::AlignLeft},
        };
        for (const auto& cell : cells) {
            QCOMPARE(grid.cellText(cell.row, cell.column), cell.text);
            const QModelIndex index =
                grid.view()->model()->index(cell.row, grid.columnIndex(cell.column));
            QCOMPARE(index.data(Qt::DisplayRole).toString(), cell.text);
            const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            // A bit test and not an equality, since the alignment may also carry a vertical flag.
            // The message names the locale and column, which the bare condition would not show.
            QVERIFY2(alignment & cell.alignment, qPrintable(where + " " + cell.column));
        }
    }
    QLocale::setDefault(previous);
}

void TestGrid::sortingKeepsFooterAndCurrentRow()
{
    BandedGrid grid;
    grid.resize(900, 300);
    test::setConsultationLayout(grid);
    const QList<QList<qint64>> amounts = randomAmounts(400, 3);
    grid.setSource(test::consultationRows(amounts));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The footer texts before any sorting, in column order, to be compared by index after each
    // click.
    QStringList footer;
    for (const grid::GridColumn& c : grid.columns())
        footer << grid.footerText(c.name);

    // Focus a row near the top; sorting moves it, and it must stay the focused one.
    QTableView* view = grid.view();
    view->setCurrentIndex(view->model()->index(5, 2));
    // focusedRow() counts in source order, which is why it can stay the same while the row moves
    // in the view. The fixture gives source row n the code 1000 + n, hence 1005 for row 5.
    const int focused = grid.focusedRow();
    const QVariant focusedCode = grid.focusedValue("codigo");
    QCOMPARE(focusedCode, QVariant(qint64(1005)));

    const int amountColumn = grid.columnIndex("col_VALOR_DEBITO_FINANCEIRO");
    QWidget* headerViewport = view->horizontalHeader()->viewport();
    // Translates a view row into a source row before looking up the amount. Index 1 must be the
    // figure shown in the column clicked below.
    auto amountAt = [&](int viewRow) { return amounts[grid.sourceRow(viewRow)][1]; };
    // The order of this list matters: the first click on the caption sorts ascending and the
    // second click on the same caption turns it around.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        QTest::mouseClick(headerViewport, Qt::LeftButton, {}, captionPoint(grid, amountColumn));
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), amountColumn);
        QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), order);
        // Comparing neighbours is enough to prove the whole order, and equal amounts are allowed
        // on either side.
        for (int r = 1; r < grid.rowCount(); ++r)
            QVERIFY(order == Qt::AscendingOrder ? amountAt(r - 1) <= amountAt(r)
                                                : amountAt(r - 1) >= amountAt(r));
        QCOMPARE(grid.focusedRow(), focused);
        QCOMPARE(grid.focusedValue("CODIGO"), focusedCode);
        // Keeping the row focused is not enough: the view must also have scrolled so that the
        // current cell lies wholly inside the viewport.
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        for (int c = 0; c < grid.columns().size(); ++c)
            QCOMPARE(grid.footerText(grid.columns()[c].name), footer[c]);
        // What the cells show follows the order.
        QCOMPARE(grid.cellText(0, "DBTVConsultaCodigo"), QString::number(1000 + grid.sourceRow(0)));
    }

    // A click on the band row above does not sort.
    const auto* header = static_cast<grid::BandedHeader*>(view->horizontalHeader());
    QTest::mouseClick(headerViewport, Qt::LeftButton, {},
                      QPoint(captionPoint(grid, 0).x(), header->bandRowHeight() / 2));
    QCOMPARE(header->sortIndicatorSection(), amountColumn);

    // A new search keeps the order chosen.
    grid.setSource(test::consultationRows(amounts));
    QCOMPARE(header->sortIndicatorSection(), amountColumn);
    // Still descending, as the second click left it. The new source holds the same amounts, so the
    // lookup by source row remains valid.
    for (int r = 1; r < grid.rowCount(); ++r)
        QVERIFY(amountAt(r - 1) >= amountAt(r));
}

void TestGrid::copySelectedCells()
{
    test::ScopedScriptedDialogs dialogs;
    BandedGrid grid;
    grid.setColumns({{"code", "Código", "CODIGO", 0, 0, 50},
                     {"name", "Nome", "NOME", 0, 1, 80},
                     {"amount", "Valor", "VALOR", 0, 2, 80}});
    auto source = std::make_unique<TableSource>(QStringList{"CODIGO", "NOME", "VALOR"});
    source->setDisplayFormat("VALOR", ",0.00");
    source->addRow({qint64(1), "Alfa", 1000.5});
    source->addRow({qint64(2), "Beta", -2.25});
    source->addRow({qint64(3), "Gama", 0.0});
    grid.setSource(std::move(source));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    QItemSelectionModel* selection = view->selectionModel();

    // The shortcut is sent to the view, which needs the focus as it would have with a real key
    // press.
    view->setFocus();
    selection->select(QItemSelection(view->model()->index(0, 1), view->model()->index(1, 2)),
                      QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Copies the texts as displayed, with tabs between cells, a line feed between rows and none
    // after the last.
    QCOMPARE(dialogs->clipboard, QString("Alfa\t1.000,50\nBeta\t-2,25"));

    // Cells picked apart: the rectangle around them, blanks where nothing is selected.
    selection->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Select adds to the selection, where ClearAndSelect would drop the first cell. The corners
    // (0,0) and (2,2) span three rows of three cells, so seven of the nine come out blank.
    selection->select(view->model()->index(2, 2), QItemSelectionModel::Select);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(dialogs->clipboard, QString("1\t\t\n\t\t\n\t\t0,00"));
}

void TestGrid::bandsFollowColumnsAndScrolling()
{
    BandedGrid grid;
    grid.resize(700, 300);
    test::setConsultationLayout(grid);
    grid.setSource(test::consultationRows(randomAmounts(30, 9)));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto* header = static_cast<grid::BandedHeader*>(grid.view()->horizontalHeader());

    // Columns fill their band's width; each band spans exactly its columns.
    const int bandWidths[] = {209, 400, 373, 342};
    for (int band = 0; band < 4; ++band) {
        int first = -1, total = 0;
        for (int c = 0; c < grid.columns().size(); ++c)
            if (grid.columns()[c].band == band) {
                // Remembers the leftmost column of the band, whose position is where the band must
                // begin, while the widths add up to its span.
                first = first < 0 ? c : first;
                total += header->sectionSize(c);
            }
        QCOMPARE(total, bandWidths[band]);
        QCOMPARE(header->bandSpan(band), qMakePair(header->sectionViewportPosition(first), total));
    }

    // Resizing a column widens its band.
    const int debit = grid.columnIndex("col_VALOR_DEBITO_FINANCEIRO");
    header->resizeSection(debit, header->sectionSize(debit) + 40);
    QCOMPARE(header->bandSpan(1).second, 440);
    // Band 2 begins three columns to the right of the resized one, so it must have moved along
    // with the wider band 1.
    QCOMPARE(header->bandSpan(2).first, header->sectionViewportPosition(debit + 3));

    // Our scroll bar, under the footer, drives the rows and the header together.
    const auto bars = grid.findChildren<QScrollBar*>();
    QScrollBar* outer = nullptr;
    // findChildren also returns the bars inside the table view. The one wanted is the direct child
    // of the grid.
    for (QScrollBar* bar : bars)
        if (bar->parentWidget() == &grid)
            outer = bar;
    QVERIFY(outer && outer->isVisible());
    // With equal maximums a value means the same distance on both bars, so the 250 set below must
    // arrive unchanged in the view and the header.
    QCOMPARE(outer->maximum(), grid.view()->horizontalScrollBar()->maximum());
    outer->setValue(250);
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), 250);
    QCOMPARE(header->offset(), 250);
    // Band 0 starts at the left edge of the content, so scrolling by 250 puts it at -250 in the
    // viewport.
    QCOMPARE(header->bandSpan(0).first, -250);
}

// The code and the name stay at the left, over the same rows, while the figures scroll; the
// footer's count stays under them and reads with its unit; a cut text reads whole as a
// tooltip.
void TestGrid::frozenColumnsStayWhileTheRestScrolls()
{
    BandedGrid grid;
    grid.resize(700, 300);
    test::setConsultationLayout(grid);
    grid.setSummary("DBTVConsultaCodigo", grid::Summary::Count, QString(), "linhas");
    grid.setFrozenColumns(2);
    grid.setSource(test::consultationRows(randomAmounts(40, 3)));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* frozen = grid.frozenView();
    QVERIFY(frozen && frozen->isVisible());
    const QHeaderView* header = grid.view()->horizontalHeader();
    const int frozenWidth = header->sectionSize(0) + header->sectionSize(1);
    QCOMPARE(frozen->width(), frozenWidth);
    // The frozen view has the same column numbers as the main one and hides those past the frozen
    // two, so indexes need no translation between them.
    QVERIFY(!frozen->isColumnHidden(0) && !frozen->isColumnHidden(1) && frozen->isColumnHidden(2));

    const QRect before = frozen->geometry();
    grid.view()->horizontalScrollBar()->setValue(grid.view()->horizontalScrollBar()->maximum());
    QVERIFY(grid.view()->horizontalScrollBar()->value() > 0);
    QCOMPARE(frozen->geometry(), before);
    // The code under the frozen part is the code of the row beside it.
    grid.view()->verticalScrollBar()->setValue(10);
    QCOMPARE(frozen->verticalScrollBar()->value(), 10);
    // The probe is near the top left corner of the frozen part. Its counterpart in the main view
    // is taken just right of the frozen width, where that view is not covered.
    const QModelIndex top = frozen->indexAt(QPoint(2, 2));
    QCOMPARE(top.row(), grid.view()->indexAt(QPoint(frozenWidth + 2, 2)).row());
    QCOMPARE(top.column(), 0);
    // A click on the frozen part makes that row current in the grid.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {},
                      frozen->visualRect(frozen->model()->index(top.row() + 1, 1)).center());
    QCOMPARE(grid.view()->currentIndex().row(), top.row() + 1);

    QCOMPARE(grid.footerText("DBTVConsultaCodigo"), QString("40 linhas"));
    grid.setSource(test::consultationRows(randomAmounts(1, 3)));
    // The unit was given in the plural and has to lose its final s when the count is 1.
    QCOMPARE(grid.footerText("DBTVConsultaCodigo"), QString("1 linha"));
    // New rows keep the frozen part as it was.
    QVERIFY(frozen->isColumnHidden(2) && !frozen->isColumnHidden(1));
    QCOMPARE(frozen->horizontalHeader()->sectionSize(1), header->sectionSize(1));
    QCOMPARE(frozen->width(), frozenWidth);
    const QModelIndex name = grid.view()->model()->index(0, 1);
    // The name is too long for its column, so the tooltip repeats the full cell text. The cell in
    // column 4 must give an invalid variant, which shows no tooltip.
    QCOMPARE(name.data(Qt::ToolTipRole), name.data(Qt::DisplayRole));
    QVERIFY(!grid.view()->model()->index(0, 4).data(Qt::ToolTipRole).isValid());
}

void TestGrid::evenRowsAndDoubleClick()
{
    BandedGrid grid;
    grid.resize(900, 400);
    test::setConsultationLayout(grid);
    grid.setEvenRowColor(QColor(219, 219, 219));
    grid.setSource(test::consultationRows(randomAmounts(6, 5)));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QAbstractItemModel* model = grid.view()->model();
    // Rows count from 0, so the colour falls on the first and third. The others must return no
    // background at all, which leaves the view's own in place.
    for (int row = 0; row < 4; ++row) {
        const QVariant background = model->index(row, 3).data(Qt::BackgroundRole);
        QCOMPARE(background, row % 2 == 0 ? QVariant(QColor(219, 219, 219)) : QVariant());
    }

    // The spy has to be connected before the double click, or the signal would go unrecorded.
    QSignalSpy spy(&grid, &BandedGrid::doubleClicked);
    const QRect cell = grid.view()->visualRect(model->index(3, 1));
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(grid.focusedRow(), 3);
    QCOMPARE(grid.focusedValue("razao_social"), QVariant("Cliente 3"));
}

void TestGrid::querySource()
{
    test::TestDatabase database;
    test::AdoptedSession session(database);
    db::Query query(session.connection);
    // Row g holds g times 1000.005 with three decimals and the date g days after 1 January 2025.
    // The sort makes grid row r the row with g = r + 1.
    query.setSql({"select g as codigo, 'Cliente ' || g as razao_social,",
                  "       (g * 1000.005)::numeric(15,3) as valor, date '2025-01-01' + g as data",
                  "  from generate_series(1, 300) g order by g"});
    query.open();
    query.setDisplayFormat("VALOR", ",0.00");
    // Puts the cursor on a record other than the first, so that the last check can tell whether
    // the grid moved it.
    query.moveTo(7);

    // Declared after the query, so the grid and the source it owns are destroyed before the query
    // they read from.
    BandedGrid grid;
    grid.setColumns({{"Codigo", "Código", "CODIGO", 0, 0, 50},
                     {"Valor", "Valor", "valor", 0, 1, 90},
                     {"Data", "Data", "DATA", 0, 2, 80}});
    grid.setSummary("Codigo", grid::Summary::Count);
    grid.setSummary("Valor", grid::Summary::Sum, "#,0.00");
    grid.setSource(std::make_unique<grid::QuerySource>(query));

    QList<qint64> thousandths;
    for (int g = 1; g <= 300; ++g)
        thousandths.append(qint64(g) * 1000005);
    QCOMPARE(grid.rowCount(), 300);
    QCOMPARE(grid.footerText("Codigo"), QString("300"));
    QCOMPARE(grid.footerText("Valor"), test::handSum(thousandths));
    // Row 1 has g = 2, which gives 2000.010 and 3 January.
    QCOMPARE(grid.cellText(1, "Valor"), QString("2.000,01"));
    QCOMPARE(grid.cellText(1, "Data"), QString("03/01/2025"));
    QCOMPARE(grid.focusedValue("codigo"), QVariant(qint64(1)));
    // Here the 2 is a field number in the order of the select, where valor is third; in the grid
    // that amount is column 1. The exact text keeps the closing zero that the cell rounds off.
    QCOMPARE(grid.source()->exactText(1, 2), QString("2000.010"));
    QCOMPARE(query.recNo(), 7); // the grid reads cells without moving the cursor
}

// The lookup and inconsistency grids: numeric keys come back as numbers from the database,
// and must read the same under any process locale.
void TestGrid::snapshotCellsWhateverTheLocale()
{
    test::TestDatabase database;
    test::AdoptedSession session(database);
    db::Query query(session.connection);
    query.setSql({"select 1013::numeric as codigo, 70125::int as filial,",
                  "       353182.64::numeric(15,2) as valor, -0.5::float8 as ajuste,",
                  "       date '2025-03-07' as data, 'Talor Comércio' as nome"});
    query.open();
    grid::RowSnapshotModel model(query);
    // The rows compared below are read into the model here, from a query that is already open.
    model.reload();

    const QLocale previous;
    // A failing comparison returns from the test at once, so the guard puts the default locale
    // back on that path as well.
    auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(locale);
        // Grouping depends on the column's type: numeric(15,2) reads 353.182,64, while the plain
        // numeric key and the integer stay ungrouped. No display format is set on the query.
        const QStringList expected = {"1013", "70125",      "353.182,64",
                                      "-0,5", "07/03/2025", "Talor Comércio"};
        // The locale name is added to both sides so that a mismatch reports the locale in which it
        // happened.
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(model.index(0, c).data(Qt::DisplayRole).toString() + " " + locale.name(),
                     expected[c] + " " + locale.name());
        // What a lookup hands back is plain: no grouping, a decimal point.
        QCOMPARE(grid::RowSnapshotModel::valueText(model.value(0, 0)), QString("1013"));
        QCOMPARE(grid::RowSnapshotModel::valueText(model.value(0, 2)), QString("353182.64"));
    }
}

// Supplies main() with the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"
