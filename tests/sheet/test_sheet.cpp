/*
 * Writes sheets through the .xls and .xlsx writers and reads the files back with separate readers
 * to compare them cell by cell. A test fills a SheetContents with what it expects while it writes
 * the same cells, closes the writer, reads the file and hands both to compareSheet. Other tests
 * check the limits and errors: the exact message of each refusal, the text of a failed close, and
 * the cut of overlong texts. Kind selects the writer, the reader and the file suffix, so one test
 * body can serve several formats.
 */
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"
#include "support/SheetReaders.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>

using namespace finctb;
using finctb::test::Cell;
using finctb::test::SheetContents;

namespace {

// The two .xlsx values share a file format and a reader, and differ only in the option given to
// the writer.
enum class Kind
{
    Xls,
    XlsxStreamed,
    XlsxInMemory
};

// The caller owns the writer. XlsxInMemory leaves the switch for the final return, so every path
// returns a writer, and without a default label the compiler can warn when a new Kind is not
// handled.
std::unique_ptr<sheet::SheetWriter> makeWriter(Kind kind, const QString& path)
{
    switch (kind) {
    case Kind::Xls:
        return std::make_unique<sheet::XlsWriter>(path);
    case Kind::XlsxStreamed:
        return std::make_unique<sheet::XlsxWriter>(path, sheet::XlsxWriter::Options{true});
    case Kind::XlsxInMemory:
        break;
    }
    return std::make_unique<sheet::XlsxWriter>(path, sheet::XlsxWriter::Options{false});
}

std::vector<SheetContents> readBack(Kind kind, const QString& path)
{
    return kind == Kind::Xls ? test::readXls(path) : test::readXlsx(path);
}

QString suffix(Kind kind)
{
    return kind == Kind::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
}

// Looks up each expected cell in the sheet that was read, then compares the counts, which catches
// cells that nobody expected: 3 expected cells all found among 4 read still fail. Keys are
// zero-based row and column. A failed check returns from this function only, so by default the
// caller goes on to its next sheet with the failure already recorded.
void compareSheet(const SheetContents& actual, const SheetContents& expected)
{
    QCOMPARE(actual.name, expected.name);
    for (const auto& [at, cell] : expected.cells) {
        const auto found = actual.cells.find(at);
        if (found == actual.cells.end())
            QFAIL(qPrintable(QStringLiteral("%1: no cell at row %2, column %3")
                                 .arg(expected.name)
                                 .arg(at.first)
                                 .arg(at.second)));
        if (!(found->second == cell))
            QFAIL(qPrintable(QStringLiteral("%1 (%2,%3): read %4, wrote %5")
                                 .arg(expected.name)
                                 .arg(at.first)
                                 .arg(at.second)
                                 .arg(test::describe(found->second), test::describe(cell))));
    }
    QCOMPARE(actual.cells.size(), expected.cells.size());
}

} // namespace

// Lets a Kind travel in the QVariant behind addColumn and QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Kind)

class TestSheet : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadBack_data();
    void cellsReadBack();
    void longTextsAndManyStrings();
    void fullLegacySheetAndRowLimit();
    void refusals_data();
    void refusals();
    void libraryErrorsCarryTheirText();
    // Borrows the table of the three kinds, so a kind added there is covered by this test as well.
    void formulaLikeTextsStayTexts_data() { cellsReadBack_data(); }
    void formulaLikeTextsStayTexts();

private:
    QTemporaryDir dir_;
};

void TestSheet::cellsReadBack_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("xls") << Kind::Xls;
    QTest::newRow("xlsx streamed") << Kind::XlsxStreamed;
    QTest::newRow("xlsx in memory") << Kind::XlsxInMemory;
}

// Every cell type on several sheets, through writeValue's native-type dispatch as an
// export of dataset rows uses it, and through the typed calls.
void TestSheet::cellsReadBack()
{
    QFETCH(Kind, kind);
    // The data tag keeps the two .xlsx runs apart, as they have the same suffix and would
    // otherwise write to one file.
    const QString path =
        dir_.filePath(QStringLiteral("cells") + QTest::currentDataTag() + suffix(kind));
    const QDate leapDay(2024, 2, 29);
    const QDateTime lastMinute(QDate(2023, 12, 31), QTime(23, 59));

    SheetContents first{QStringLiteral("Relatório"), {}};
    SheetContents empty{QStringLiteral("Vazia"), {}};
    SheetContents third{QStringLiteral("Ação 3"), {}};
    {
        // The inner block destroys the writer before the file is opened for reading.
        auto writer = makeWriter(kind, path);
        writer->addSheet(first.name);
        const QStringList header{"CODIGO", "RAZAO_SOCIAL", "VALOR", "DATA", "EMISSAO"};
        for (int c = 0; c < header.size(); ++c) {
            writer->writeValue(0, c, header[c]);
            first.cells[{0, c}] = {Cell::Text, header[c]};
        }
        // The values sit at edges: 5000000000 does not fit in 32 bits, 1e-7 is a tiny fraction,
        // and 1 March 1900 is the first day after the 29 February 1900 that spreadsheet date
        // numbering counts although the calendar has none. The midnight value must come back as a
        // DateTime and not as a plain Date. The invalid QVariants and the empty QString must leave
        // no cell.
        const QVariantList rows[] = {
            {qint64(42), QStringLiteral("Comércio São João Ltda."), 1234.5, leapDay, lastMinute},
            {qint64(-7), QStringLiteral("漢字 & <xml> \"quotes\""), -0.25, QVariant(), QVariant()},
            {qint64(5000000000), QString(), 1e-7, QDate(1900, 3, 1),
             QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
        };
        int r = 1;
        for (const QVariantList& row : rows) {
            for (int c = 0; c < row.size(); ++c) {
                writer->writeValue(r, c, row[c]);
                const QVariant& v = row[c];
                // An invalid value gets no expected entry. If the writer made a cell for it, the
                // count check in compareSheet would fail.
                if (!v.isValid())
                    continue;
                switch (v.typeId()) {
                case QMetaType::LongLong:
                    // Integers are expected as doubles, because a sheet's numbers are read that
                    // way. Even 5000000000 is exact, being far below 2^53.
                    first.cells[{r, c}] = {Cell::Number, double(v.toLongLong())};
                    break;
                case QMetaType::Double:
                    first.cells[{r, c}] = {Cell::Number, v.toDouble()};
                    break;
                case QMetaType::QDate:
                    first.cells[{r, c}] = {Cell::Date, v};
                    break;
                case QMetaType::QDateTime:
                    first.cells[{r, c}] = {Cell::DateTime, v};
                    break;
                default:
                    if (!v.toString().isEmpty())
                        first.cells[{r, c}] = {Cell::Text, v};
                }
            }
            ++r;
        }
        // The sheet without cells stands between two filled ones, so the test also shows that it
        // keeps its name and place.
        writer->addSheet(empty.name);
        writer->addSheet(third.name);
        // Rows must go forward but may be skipped, and the columns within a row may come in any
        // order: here column 200 is written before column 0, and in row 10 column 1 before column
        // 0.
        writer->writeNumber(3, 200, 3.14159);
        writer->writeInteger(3, 0, 536870911); // largest integer the compact record holds
        writer->writeDate(10, 1, QDate(1999, 12, 31));
        writer->writeText(10, 0, QStringLiteral("fim"));
        third.cells[{3, 200}] = {Cell::Number, 3.14159};
        third.cells[{3, 0}] = {Cell::Number, 536870911.0};
        third.cells[{10, 1}] = {Cell::Date, QDate(1999, 12, 31)};
        third.cells[{10, 0}] = {Cell::Text, QStringLiteral("fim")};
        writer->close();
    }
    const std::vector<SheetContents> sheets = readBack(kind, path);
    // The count is checked first because the indexing below has no bounds check.
    QCOMPARE(int(sheets.size()), 3);
    compareSheet(sheets[0], first);
    compareSheet(sheets[1], empty);
    compareSheet(sheets[2], third);
}

// Texts longer than a record, wide and narrow, many distinct strings: the legacy string
// table runs over many continuation records; a cell keeps at most 32,767 characters.
void TestSheet::longTextsAndManyStrings()
{
    const QString path = dir_.filePath(QStringLiteral("strings.xls"));
    SheetContents expected{QStringLiteral("Textos"), {}};
    {
        sheet::XlsWriter writer(path);
        writer.addSheet(expected.name);
        int row = 0;
        // Writes one text into two cells of the current row and expects stored in both. An empty
        // stored means that no cell is expected, but the row still advances.
        auto put = [&](const QString& text, const QString& stored) {
            writer.writeText(row, 0, text);
            writer.writeText(row, 1, text); // repeated strings are shared
            if (!stored.isEmpty()) {
                expected.cells[{row, 0}] = {Cell::Text, stored};
                expected.cells[{row, 1}] = {Cell::Text, stored};
            }
            ++row;
        };
        for (int i = 0; i < 3000; ++i) {
            // The number makes each text distinct, and the length varies from 1 to 23 repeats: for
            // i = 22 the ten characters of "Título 22 " repeat 23 times, giving 230.
            QString text = QStringLiteral("Título %1 ").arg(i).repeated(1 + i % 23);
            // The euro sign and the omega do not fit in one byte, so every seventh text is a wide
            // one among narrow neighbours.
            if (i % 7 == 0)
                text += QStringLiteral("€ ω");
            put(text, text);
        }
        // Texts nearly a record long, one and two bytes a character, so each crosses a
        // record boundary. (freexl 1.0 fails on some texts crossing two boundaries, which
        // other readers take, so longer ones are not read back here.)
        const QString narrow = QStringLiteral("ação ").repeated(1600);
        // The narrow text has 5 x 1600 = 8000 characters of one byte, the wide one 6 x 680 = 4080
        // characters of two bytes, or 8160 bytes. Both stay just under the 8224 bytes of data that
        // a record of this format can hold.
        const QString wide = QStringLiteral("Ωμέγα ").repeated(680);
        put(narrow, narrow);
        put(wide, wide);
        put(QString(), QString());
        writer.close();
    }
    const std::vector<SheetContents> sheets = test::readXls(path);
    QCOMPARE(int(sheets.size()), 1);
    compareSheet(sheets[0], expected);

    // A cell holds at most 32,767 characters: a longer text is stored cut.
    auto streamWith = [](const QString& text) {
        // The stream is taken from the writer directly, so the texts can be compared as bytes
        // without a reader.
        sheet::XlsWriter writer(QStringLiteral("unused.xls"));
        writer.addSheet(QStringLiteral("Textos"));
        writer.writeText(0, 0, text);
        return writer.workbookStream();
    };
    // The text has 40,000 characters. If its stream equals that of the first 32,767, the cut falls
    // exactly there.
    const QString huge = QStringLiteral("0123456789").repeated(4000);
    QCOMPARE(streamWith(huge), streamWith(huge.left(32767)));
    // Shows that one character more or less does change the stream, without which the equality
    // above would prove little.
    QVERIFY(streamWith(huge.left(32767)) != streamWith(huge.left(32766)));
}

// The largest sheet the legacy format holds makes a file whose allocation table needs
// extension sectors; one more row is refused with a clear message.
void TestSheet::fullLegacySheetAndRowLimit()
{
    const QString path = dir_.filePath(QStringLiteral("full.xls"));
    constexpr int rows = 65536;
    constexpr int columns = 10;
    {
        sheet::XlsWriter writer(path);
        writer.addSheet(QStringLiteral("Dados"));
        for (int r = 0; r < rows; ++r) {
            writer.writeText(r, 0, QStringLiteral("Linha %1 ação").arg(r));
            // Each number is unique in the sheet, so a misplaced cell shows: row 2, column 3 holds
            // 23.5, and the largest addition, 9.5, stays below the step of 10 between rows.
            for (int c = 1; c < columns; ++c)
                writer.writeNumber(r, c, r * 10.0 + c + 0.5);
        }
        try {
            // Indexes are zero-based, so index 65536 is the 65,537th row. The refusal must leave
            // the writer usable, since the same workbook is closed and read back below.
            writer.writeNumber(rows, 0, 1);
            QFAIL("row 65,537 was accepted");
        } catch (const sheet::SheetError& e) {
            QCOMPARE(e.message(), QStringLiteral("A linha 65.537 passa das 65.536 linhas que uma "
                                                 "aba deste formato comporta."));
        }
        // The header lists 109 allocation sectors, each with 128 entries for sectors of 512 bytes,
        // which covers 7,143,424 bytes. A smaller stream would not exercise the extension.
        QVERIFY(writer.workbookStream().size() > 109 * 128 * 512); // beyond the header's FAT list
        writer.close();
    }
    const std::vector<SheetContents> sheets = test::readXls(path);
    QCOMPARE(int(sheets.size()), 1);
    const test::CellMap& cells = sheets[0].cells;
    // Exactly 655,360 cells also shows that the refused one left nothing behind.
    QCOMPARE(int(cells.size()), rows * columns);
    // The step of 997 samples 66 rows across the sheet, the last of them 64805. The final row is
    // not among them and gets its own check below.
    for (int r = 0; r < rows; r += 997) {
        QCOMPARE(cells.at({r, 0}).value.toString(), QStringLiteral("Linha %1 ação").arg(r));
        QCOMPARE(cells.at({r, 7}).value.toDouble(), r * 10.0 + 7.5);
    }
    QCOMPARE(cells.at({rows - 1, 9}).value.toDouble(), (rows - 1) * 10.0 + 9.5);
}

void TestSheet::refusals_data()
{
    using Action = std::function<void(sheet::SheetWriter&)>;
    QTest::addColumn<Kind>("kind");
    // The lambdas are wrapped in Action because a data column accepts only its declared type, and
    // each lambda has a type of its own.
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("message");
    const std::pair<const char*, Kind> kinds[] = {{"xls", Kind::Xls}, {"xlsx", Kind::XlsxStreamed}};
    for (const auto& [tag, kind] : kinds) {
        // Builds a row name such as "xls rows backwards", so a failure tells both the format and
        // the rule. It returns a pointer because a plain auto return type would try to copy the
        // row instead of referring to it.
        auto row = [&](const char* what) {
            return &QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(tag), QLatin1String(what))));
        };
        *row("cell before sheet") << kind << Action([](auto& w) { w.writeNumber(0, 0, 1); })
                                  << "Nenhuma aba foi criada antes de gravar uma célula.";
        *row("bad sheet name") << kind << Action([](auto& w) { w.addSheet("a:b"); })
                               << "Nome de aba inválido \"a:b\": de 1 a 31 caracteres, nenhum "
                                  "de []:*?/\\ e sem apóstrofo no início ou no fim.";
        *row("long sheet name") << kind << Action([](auto& w) { w.addSheet(QString(32, u'x')); })
                                << QString("Nome de aba inválido \"" + QString(32, u'x') +
                                           "\": de 1 a 31 caracteres, nenhum de []:*?/\\ e "
                                           "sem apóstrofo no início ou no fim.");
        *row("duplicate sheet") << kind << Action([](auto& w) {
            w.addSheet("Dados");
            // Sheet names are compared without regard to case, and the message quotes the second
            // spelling, the one refused.
            w.addSheet("DADOS");
        }) << "Nome de aba repetido \"DADOS\".";
        *row("rows backwards") << kind << Action([](auto& w) {
            w.addSheet("Dados");
            w.writeNumber(5, 0, 1);
            // The code counts from 0 and the messages from 1, so indexes 5 and 4 are reported as
            // rows 6 and 5.
            w.writeNumber(4, 0, 1);
        }) << "A linha 5 foi gravada depois da linha 6: as linhas devem ser gravadas em ordem.";
        *row("column limit") << kind << Action([](auto& w) {
            w.addSheet("Dados");
            // The number of columns, used as an index, is the first one out of range: 256 in .xls
            // is reported as column 257, and 16384 in .xlsx as column 16.385.
            w.writeNumber(0, w.maxColumns(), 1);
        })
                             << (kind == Kind::Xls
                                     ? "A coluna 257 passa das 256 colunas que uma aba deste "
                                       "formato comporta."
                                     : "A coluna 16.385 passa das 16.384 colunas que uma aba deste "
                                       "formato comporta.");
    }
}

void TestSheet::refusals()
{
    using Action = std::function<void(sheet::SheetWriter&)>;
    QFETCH(Kind, kind);
    QFETCH(Action, action);
    QFETCH(QString, message);
    // The writer is made outside the try, so an error on construction cannot pass for the refusal
    // under test.
    auto writer = makeWriter(kind, dir_.filePath(QStringLiteral("refused") + suffix(kind)));
    try {
        // An action may make valid calls before the refused one. If one of those threw instead,
        // its message would not match the expected text.
        action(*writer);
        QFAIL("not refused");
    } catch (const sheet::SheetError& e) {
        QCOMPARE(e.message(), message);
    }
}

// A file that cannot be created reports its path and the system's reason, for both formats.
void TestSheet::libraryErrorsCarryTheirText()
{
    for (Kind kind : {Kind::Xls, Kind::XlsxStreamed}) {
        const QString path = dir_.filePath(QStringLiteral("missing/dir/out") + suffix(kind));
        auto writer = makeWriter(kind, path);
        // These calls stand outside the try as well: the missing folder must come to light in
        // close(), and an exception from any earlier call would fail the test.
        writer->addSheet(QStringLiteral("Dados"));
        writer->writeText(0, 0, QStringLiteral("x"));
        try {
            writer->close();
            QFAIL("closing into a missing folder succeeded");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o arquivo \"%1\": "
                                                 "arquivo ou pasta inexistente")
                                      .arg(path));
        }
    }
}

// A text from the database that a spreadsheet program would take for a formula (a leading
// =, +, -, @ or tab) is written as a text cell, as it is: neither writer has a way to write
// a formula, and the .xlsx reader would see its <f> element.
void TestSheet::formulaLikeTextsStayTexts()
{
    QFETCH(Kind, kind);
    const QString path =
        dir_.filePath(QStringLiteral("formulas") + QTest::currentDataTag() + suffix(kind));
    // Besides real formulas, the list has a phone number, an ordinary text that merely starts with
    // a plus sign, and a text with a leading carriage return.
    const QStringList texts{QStringLiteral("=HYPERLINK(\"http://example.com/\",\"clique\")"),
                            QStringLiteral("=1+1"),
                            QStringLiteral("+55 11 5555-0000"),
                            QStringLiteral("-2+3"),
                            QStringLiteral("@SUM(A1:A2)"),
                            QStringLiteral("\t=1+1"),
                            QStringLiteral("\r=1+1")};
    SheetContents expected{QStringLiteral("Textos"), {}};
    {
        auto writer = makeWriter(kind, path);
        writer->addSheet(expected.name);
        for (int r = 0; r < texts.size(); ++r) {
            writer->writeText(r, 0, texts[r]);
            // Column 1 takes the path through writeValue, whose choice by type must end in the
            // same text cell as the direct writeText in column 0.
            writer->writeValue(r, 1, texts[r]);
            expected.cells[{r, 0}] = {Cell::Text, texts[r]};
            expected.cells[{r, 1}] = {Cell::Text, texts[r]};
        }
        writer->close();
    }
    const std::vector<SheetContents> sheets = readBack(kind, path);
    QCOMPARE(int(sheets.size()), 1);
    compareSheet(sheets[0], expected);
}

// No widgets are used here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestSheet)
#include "test_sheet.moc"
