// One search of the demo data, followed everywhere its figures go: the consultation's grid
// and footer, the detail of every row, the conference printout in both layouts, the grid's
// workbook, and finctb-report's CSV, workbook and PDF for the same filters. Every place
// shows the statement's figures, and every total is the sum of the rows it closes.

#include "balance/ComparisonColumns.h"
#include "balance/ComparisonResult.h"
#include "conference/FilterPanel.h"
#include "platform/core/Decimal.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/Page.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "support/AmountFields.h"
#include "support/ConsultationDriver.h"
#include "support/LibrarySession.h"
#include "support/PdfProbe.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetReaders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace finctb;
using core::Decimal;
using core::DecimalSum;

namespace {

// The amounts of a row, by the statement's column names.
const char* const kAmounts[] = {"VALOR_ANTERIOR_FINANCEIRO",
                                "VALOR_DEBITO_FINANCEIRO",
                                "VALOR_CREDITO_FINANCEIRO",
                                "VALOR_ATUAL_FINANCEIRO",
                                "VALOR_ANTERIOR_CONTABIL",
                                "VALOR_DEBITO_CONTABIL",
                                "VALOR_CREDITO_CONTABIL",
                                "VALOR_ATUAL_CONTABIL",
                                "DIFF_VALOR_INICIO",
                                "DIFF_DEBITO",
                                "DIFF_CREDITO",
                                "DIFF_VALOR_FINAL",
                                "DIFERENCA_SALDO"};

// A row of the result: its texts and its amounts, exact.
struct Row
{
    QString code;
    QString name;
    QString kind;
    QString status;        // the detailed layout's
    QString balanceStatus; // the balances layout's
    QMap<QString, Decimal> amounts;
};

// The rows by "code|name", a key that tells apart a client and a supplier sharing a code.
using Rows = QMap<QString, Row>;

bool isAmount(const QString& column)
{
    return std::find_if(std::begin(kAmounts), std::end(kAmounts), [&](const char* a) {
               return column == QLatin1String(a);
           }) != std::end(kAmounts);
}

QString keyOf(const QString& code, const QString& name)
{
    return code + u'|' + name;
}

Decimal decimal(const QString& text)
{
    const auto d = Decimal::parse(text);
    if (!d)
        qFatal("not a decimal: %s", qPrintable(text));
    return *d;
}

// "1.234,50" or "-1.234,50" as printed in Portuguese.
Decimal brazilian(QString text)
{
    text.remove(u'.').replace(u',', u'.');
    return decimal(text);
}

// An amount printed without sign beside its C/D letter: "D" is negative.
Decimal lettered(const QString& amount, const QString& letter)
{
    const Decimal value = brazilian(amount);
    return letter.trimmed() == QLatin1String("D") ? -value : value;
}

QString letterOf(const Decimal& value)
{
    const Decimal zero = decimal(QStringLiteral("0"));
    return value == zero ? QStringLiteral(" ") : value.isNegative() ? "D" : "C";
}

Decimal sumOf(const Rows& rows, const char* column)
{
    DecimalSum sum;
    for (const Row& r : rows)
        sum.add(r.amounts.value(QLatin1String(column)).toString());
    return sum.total();
}

QString describe(const Rows& rows)
{
    QStringList lines;
    for (const Row& r : rows) {
        QStringList amounts;
        for (const char* a : kAmounts)
            if (r.amounts.contains(QLatin1String(a)))
                amounts << r.amounts.value(QLatin1String(a)).toString();
        lines << QStringList{r.code, r.name, r.kind, r.status, r.balanceStatus}.join(u'/') + u' ' +
                     amounts.join(u' ');
    }
    return lines.join(u'\n');
}

// Fails unless `found` has exactly the rows of `expected`, with the fields `found` holds.
void compareRows(const Rows& found, const Rows& expected, const char* where)
{
    QVERIFY2(found.keys() == expected.keys(),
             qPrintable(QStringLiteral("%1 lists other rows:\n%2\nexpected:\n%3")
                            .arg(QLatin1String(where), describe(found), describe(expected))));
    for (const Row& f : found) {
        const Row& e = expected[keyOf(f.code, f.name)];
        const QString row = QStringLiteral("%1, row %2 %3: ").arg(where, f.code, f.name);
        for (auto it = f.amounts.begin(); it != f.amounts.end(); ++it)
            QVERIFY2(it.value() == e.amounts.value(it.key()),
                     qPrintable(row + it.key() + " is " + it.value().toString() + ", expected " +
                                e.amounts.value(it.key()).toString()));
        if (!f.kind.isNull())
            QVERIFY2(f.kind == e.kind, qPrintable(row + "kind " + f.kind));
        if (!f.status.isNull())
            QVERIFY2(f.status == e.status, qPrintable(row + "status " + f.status));
        if (!f.balanceStatus.isNull())
            QVERIFY2(f.balanceStatus == e.balanceStatus,
                     qPrintable(row + "balance status " + f.balanceStatus));
    }
}

// compareRows, then out of the test function when it failed.
#define COMPARE_ROWS(found, expected, where)                                                       \
    do {                                                                                           \
        compareRows(found, expected, where);                                                       \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

Rows resultRows(const db::Query& q)
{
    Rows rows;
    for (int r = 0; r < q.recordCount(); ++r) {
        Row row{test::cellOf(q, r, "CODIGO"),       test::cellOf(q, r, "RAZAO_SOCIAL"),
                test::cellOf(q, r, "TIPO"),         test::cellOf(q, r, "STATUS"),
                test::cellOf(q, r, "STATUS_SALDO"), {}};
        for (const char* a : kAmounts)
            row.amounts[QLatin1String(a)] = decimal(test::cellOf(q, r, a));
        rows[keyOf(row.code, row.name)] = row;
    }
    return rows;
}

// The same for the typed result the window shows, which lists after the statement's rows
// what the search asked for besides (the ledger-only balances, say).
Rows typedRows(const balance::ComparisonResult& result)
{
    Rows rows;
    for (const balance::ComparisonRow& r : result.rows()) {
        Row row{QString::number(r.code), r.name, r.kind, r.status, r.closingStatus, {}};
        for (const char* a : kAmounts) {
            const int column = balance::ComparisonColumns::resultIndex(QLatin1String(a));
            row.amounts[QLatin1String(a)] = std::get<Decimal>(
                balance::ComparisonColumns::result().at(column).cell(r, result.totals()));
        }
        rows[keyOf(row.code, row.name)] = row;
    }
    return rows;
}

// The sums of each kind's rows, by the caption its subtotal has.
QMap<QString, Rows> byKind(const Rows& rows)
{
    static const QMap<QString, QString> captions{
        {"Cliente", "Clientes"}, {"Fornecedor", "Fornecedores"}, {"Ambos", "Ambos"}};
    QMap<QString, Rows> kinds{{"Clientes", {}}, {"Fornecedores", {}}};
    for (const Row& row : rows)
        kinds[captions.value(row.kind)].insert(keyOf(row.code, row.name), row);
    return kinds;
}

// Each subtotal a printout prints under its total, against the sums of its kind's rows.
void checkPrintedSubtotals(const report::Document& doc, test::Layout layout, const Rows& rows,
                           QStringList& problems)
{
    const bool detailed = layout == test::Layout::Detailed;
    const QStringList balanceFields{"VALOR_ATUAL_FINANCEIRO", "VALOR_ATUAL_CONTABIL",
                                    "DIFERENCA_SALDO"};
    const QStringList& fields = detailed ? test::kAmountFields : balanceFields;
    const QMap<QString, Rows> kinds = byKind(rows);
    int lines = 0;
    for (const report::Page& page : doc.pages)
        for (int k = 1; k <= 3; ++k) {
            const auto caption = page.texts(QStringLiteral("ppSubtotal%1").arg(k));
            if (caption.empty())
                continue;
            ++lines;
            const QString kind = caption.front()->text().mid(QStringLiteral("Subtotal ").size());
            if (!kinds.contains(kind))
                problems << QStringLiteral("a subtotal of %1, a kind without rows").arg(kind);
            for (const QString& field : fields) {
                // The layouts' own field names (diff_valor_inicio) as the elements carry them.
                const QString element =
                    QStringLiteral("ppSubtotal%1_%2")
                        .arg(k)
                        .arg(field.startsWith(QLatin1String("DIFF_")) ? field.toLower() : field);
                const auto amount = page.texts(element);
                const auto sign = page.texts(element + QStringLiteral("Sinal"));
                if (amount.empty()) {
                    problems << QStringLiteral("subtotal %1 prints no %2").arg(kind, element);
                    continue;
                }
                const Decimal printed =
                    sign.empty() ? brazilian(amount.front()->text())
                                 : lettered(amount.front()->text(), sign.front()->text());
                const Decimal expected = sumOf(kinds.value(kind), qPrintable(field));
                // Differences of debits and of credits print with their minus, no letter.
                const bool withMinus = detailed && (field == QLatin1String("DIFF_DEBITO") ||
                                                    field == QLatin1String("DIFF_CREDITO"));
                if (!(printed == (sign.empty() && !withMinus ? expected.abs() : expected)))
                    problems << QStringLiteral("subtotal %1 of %2 printed %3, its rows sum %4")
                                    .arg(kind, field, printed.toString(), expected.toString());
            }
        }
    if (lines != int(kinds.size()))
        problems << QStringLiteral("%1 subtotal lines for %2 kinds").arg(lines).arg(kinds.size());
}

// A printed amount column: the item's name, the statement column it prints, whether a C/D
// letter ("<name>Sinal") stands beside it.
struct PrintedColumn
{
    const char* item;
    const char* column;
    bool lettered;
};

const PrintedColumn kDetailedColumns[] = {
    {"ppDBAnteriorFinanceiro", "VALOR_ANTERIOR_FINANCEIRO", true},
    {"ppDBDebitoFinanceiro", "VALOR_DEBITO_FINANCEIRO", false},
    {"ppDBCreditoFinanceiro", "VALOR_CREDITO_FINANCEIRO", false},
    {"ppDBAtualFinanceiro", "VALOR_ATUAL_FINANCEIRO", true},
    {"ppDBAnteriorContabil", "VALOR_ANTERIOR_CONTABIL", true},
    {"ppDBDebitoContabil", "VALOR_DEBITO_CONTABIL", false},
    {"ppDBCreditoContabil", "VALOR_CREDITO_CONTABIL", false},
    {"ppDBAtualContabil", "VALOR_ATUAL_CONTABIL", true},
    {"ppDBDiffInicio", "DIFF_VALOR_INICIO", true},
    {"ppDBDiffDebito", "DIFF_DEBITO", false},
    {"ppDBDiffCredito", "DIFF_CREDITO", false},
    {"ppDBDiffFinal", "DIFF_VALOR_FINAL", true}};

const PrintedColumn kBalanceColumns[] = {{"ppDBSaldoFinanceiro", "VALOR_ATUAL_FINANCEIRO", true},
                                         {"ppDBSaldoContabil", "VALOR_ATUAL_CONTABIL", true},
                                         {"ppDBDiferenca", "DIFERENCA_SALDO", true}};

// The text of the item named `name` on the line of `anchor`; a null string when none.
QString onLine(const report::Page& page, const QString& name, const report::TextItem& anchor)
{
    for (const report::TextItem* t : page.texts(name))
        if (qAbs(t->box.top() - anchor.box.top()) < 0.01)
            return t->text();
    return QString();
}

Decimal printedAmount(const report::Page& page, const PrintedColumn& c, const QString& suffix,
                      const report::TextItem& anchor)
{
    const QString name = QLatin1String(c.item) + suffix;
    const QString amount = onLine(page, name, anchor);
    return c.lettered ? lettered(amount, onLine(page, name + QStringLiteral("Sinal"), anchor))
                      : brazilian(amount);
}

// The rows a printout prints, and its totals line (as a row without code) checked against
// the sum of the printed rows.
Rows printedRows(const report::Document& doc, test::Layout layout, QStringList& problems)
{
    const bool detailed = layout == test::Layout::Detailed;
    const auto& columns = detailed ? std::begin(kDetailedColumns) : std::begin(kBalanceColumns);
    const auto& end = detailed ? std::end(kDetailedColumns) : std::end(kBalanceColumns);
    Rows rows;
    int totals = 0;
    for (const report::Page& page : doc.pages) {
        for (const report::TextItem* code : page.texts(QStringLiteral("ppDBCodigo"))) {
            Row row{code->text(), onLine(page, QStringLiteral("ppDBRazaoSocial"), *code),
                    QString(),    QString(),
                    QString(),    {}};
            if (detailed) {
                row.status = onLine(page, QStringLiteral("ppTxtStatus"), *code);
            } else {
                row.kind = onLine(page, QStringLiteral("ppDBTipo"), *code);
                row.balanceStatus = onLine(page, QStringLiteral("ppDBText29"), *code);
            }
            for (auto c = columns; c != end; ++c)
                row.amounts[QLatin1String(c->column)] = printedAmount(page, *c, {}, *code);
            const QString key = keyOf(row.code, row.name);
            if (rows.contains(key))
                problems << QStringLiteral("printed twice: ") + key;
            rows[key] = row;
        }
        const auto label = page.texts(detailed ? QStringLiteral("ppLabelTotalGeral")
                                               : QStringLiteral("ppLabelTotal"));
        if (label.empty())
            continue;
        ++totals;
        for (auto c = columns; c != end; ++c) {
            const PrintedColumn& column = *c;
            const QString item = QLatin1String(column.item) + QStringLiteral("Total");
            const report::TextItem* total = page.texts(item).front();
            const Decimal printed =
                column.lettered
                    ? lettered(total->text(), onLine(page, item + QStringLiteral("Sinal"), *total))
                    : brazilian(total->text());
            if (!(printed == sumOf(rows, column.column)))
                problems << QStringLiteral("total %1 printed %2, its rows sum %3")
                                .arg(QLatin1String(column.item), printed.toString(),
                                     sumOf(rows, column.column).toString());
        }
    }
    if (totals != 1)
        problems << QStringLiteral("%1 totals lines").arg(totals);
    return rows;
}

QStringList toolArguments(const QString& conninfo)
{
    // The consultation's filters: every branch of company 1, advance titles as ordinary ones.
    return {"--db",       conninfo, "--company",  "1",      "--branches", "0,1,2,3",  "--from",
            "2025-03-01", "--to",   "2025-03-31", "--base", "2025-03-31", "--advance"};
}

struct ToolRun
{
    int exitCode = -1;
    QByteArray err;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess p;
    p.start(qEnvironmentVariable("FINCTB_BINARY_DIR") + QStringLiteral("/tools/finctb-report"),
            arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

// The records of a file's table: the first one names the columns.
QList<QStringList> csvRecords(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? test::parseCsv(file.readAll()) : QList<QStringList>();
}

// The rows of a banded workbook (the grid's export, the tool's --xlsx): the rows under the
// captions, read by the statement field of each column; its totals row, checked against the
// sum of the rows above it.
Rows workbookRows(const QString& path, const QStringList& fields, QStringList& problems)
{
    Rows rows;
    const auto sheets = test::readXlsx(path);
    if (sheets.empty()) {
        problems << path + QStringLiteral(": no sheet");
        return rows;
    }
    const test::CellMap& cells = sheets[0].cells;
    int captions = -1;
    for (const auto& [at, cell] : cells)
        if (at.second == 0 && cell.value.toString() == QString::fromUtf8("Código")) {
            captions = at.first;
            break;
        }
    if (captions < 0) {
        problems << path + QStringLiteral(": no captions");
        return rows;
    }
    auto text = [&](int r, int c) {
        const auto cell = cells.find({r, c});
        return cell == cells.end() ? QString() : cell->second.value.toString();
    };
    auto amount = [&](int r, int c) {
        const auto cell = cells.find({r, c});
        if (cell == cells.end() || cell->second.kind != test::Cell::Number)
            return decimal(QStringLiteral("999999999"));
        return *Decimal::fromDouble(cell->second.value.toDouble());
    };
    int r = captions + 1;
    for (;; ++r) {
        const auto code = cells.find({r, 0});
        // The totals row has a count where the codes are, and no kind.
        if (code == cells.end() || code->second.kind != test::Cell::Number ||
            text(r, int(fields.indexOf(QStringLiteral("TIPO")))).isEmpty())
            break;
        Row row{QString::number(code->second.value.toLongLong()),
                QString(),
                QString(),
                QString(),
                QString(),
                {}};
        for (int c = 0; c < fields.size(); ++c) {
            if (fields[c] == QLatin1String("RAZAO_SOCIAL"))
                row.name = text(r, c);
            else if (fields[c] == QLatin1String("TIPO"))
                row.kind = text(r, c);
            else if (fields[c] == QLatin1String("STATUS"))
                row.status = text(r, c);
            else if (isAmount(fields[c]))
                row.amounts[fields[c]] = amount(r, c);
        }
        rows[keyOf(row.code, row.name)] = row;
    }
    // Each kind's subtotal, then the totals row (the net of both), close the table.
    const QMap<QString, Rows> kinds = byKind(rows);
    const int name = int(fields.indexOf(QStringLiteral("RAZAO_SOCIAL")));
    int sums = 0;
    for (;; ++r, ++sums) {
        const QString caption = text(r, name);
        const bool total = caption == balance::netTotalCaption();
        if (!total && !kinds.contains(caption)) {
            problems << path + QStringLiteral(": row %1 is no sum: %2").arg(r).arg(caption);
            break;
        }
        const Rows& summed = total ? rows : kinds[caption];
        if (!(amount(r, 0) == Decimal::fromInteger(summed.size())))
            problems << path + QStringLiteral(": %1 counts %2 rows").arg(caption).arg(text(r, 0));
        for (int c = 0; c < fields.size(); ++c) {
            if (isAmount(fields[c]) && !(amount(r, c) == sumOf(summed, qPrintable(fields[c]))))
                problems << QStringLiteral("%1: %2 of %3 is %4, its rows sum %5")
                                .arg(path, caption, fields[c], amount(r, c).toString(),
                                     sumOf(summed, qPrintable(fields[c])).toString());
        }
        if (total)
            break;
    }
    if (sums != int(kinds.size()))
        problems << path +
                        QStringLiteral(": %1 subtotals for %2 kinds").arg(sums).arg(kinds.size());
    return rows;
}

// The rows of the tool's table, after checking the columns that repeat the totals and the
// letters on every row against the rows themselves.
Rows toolRows(const QList<QStringList>& records, QStringList& problems)
{
    Rows rows;
    if (records.isEmpty())
        return rows;
    const QStringList& header = records[0];
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& record = records[r];
        auto field = [&](const char* name) {
            const qsizetype at = header.indexOf(QLatin1String(name));
            return at >= 0 && at < record.size() ? record[at] : QStringLiteral("<no %1>").arg(name);
        };
        Row row{field("CODIGO"), field("RAZAO_SOCIAL"), field("TIPO"),
                field("STATUS"), field("STATUS_SALDO"), {}};
        for (const char* a : kAmounts)
            row.amounts[QLatin1String(a)] = decimal(field(a));
        // Each letter is the sign of the amount it stands for.
        const struct
        {
            const char* letter;
            const char* amount;
        } letters[] = {{"SINAL_ANTERIOR_FINANCEIRO", "VALOR_ANTERIOR_FINANCEIRO"},
                       {"SINAL_ATUAL_FINANCEIRO", "VALOR_ATUAL_FINANCEIRO"},
                       {"SINAL_ANTERIOR_CONTABIL", "VALOR_ANTERIOR_CONTABIL"},
                       {"SINAL_ATUAL_CONTABIL", "VALOR_ATUAL_CONTABIL"},
                       {"SINAL_DIFERENCA_SALDO", "DIFERENCA_SALDO"},
                       {"SINAL_DIFF_VALOR_INICIO", "DIFF_VALOR_INICIO"},
                       {"SINAL_DIFF_VALOR_FINAL", "DIFF_VALOR_FINAL"}};
        for (const auto& l : letters) {
            const QString expected = letterOf(row.amounts[QLatin1String(l.amount)]);
            if (field(l.letter).leftJustified(1) != expected)
                problems << QStringLiteral("row %1 %2: %3 is '%4' for %5")
                                .arg(row.code, row.name, QLatin1String(l.letter), field(l.letter),
                                     row.amounts[QLatin1String(l.amount)].toString());
        }
        rows[keyOf(row.code, row.name)] = row;
    }
    // The totals every row repeats are the sums of the rows in the file, with their letters.
    const struct
    {
        const char* total;
        const char* letter;
        const char* column;
    } totals[] = {
        {"VALOR_ATUAL_FINANCEIRO_TOTAL", "SINAL_DIF_FINANCEIRO_TOTAL", "VALOR_ATUAL_FINANCEIRO"},
        {"VALOR_ATUAL_CONTABIL_TOTAL", "SINAL_DIF_CONTABIL_TOTAL", "VALOR_ATUAL_CONTABIL"},
        {"DIFERENCA_SALDO_TOTAL", "SINAL_DIFERENCA_SALDO_TOTAL", "DIFERENCA_SALDO"},
        {nullptr, "SINAL_TOTAL_ANT_FINANCEIRO", "VALOR_ANTERIOR_FINANCEIRO"},
        {nullptr, "SINAL_TOTAL_AT_FINANCEIRO", "VALOR_ATUAL_FINANCEIRO"},
        {nullptr, "SINAL_TOTAL_ANT_CONTABIL", "VALOR_ANTERIOR_CONTABIL"},
        {nullptr, "SINAL_TOTAL_AT_CONTABIL", "VALOR_ATUAL_CONTABIL"}};
    for (qsizetype r = 1; r < records.size(); ++r) {
        for (const auto& t : totals) {
            const Decimal sum = sumOf(rows, t.column);
            auto field = [&](const char* name) {
                return records[r].value(header.indexOf(QLatin1String(name)));
            };
            if (t.total && !(decimal(field(t.total)) == sum))
                problems << QStringLiteral("%1 is %2 for a sum of %3")
                                .arg(QLatin1String(t.total), field(t.total), sum.toString());
            if (field(t.letter).leftJustified(1) != letterOf(sum))
                problems << QStringLiteral("%1 is '%2' for a sum of %3")
                                .arg(QLatin1String(t.letter), field(t.letter), sum.toString());
        }
    }
    return rows;
}

// The lines of a PDF's text as words, with the layout kept.
QList<QStringList> pdfLines(const QString& path)
{
    QList<QStringList> lines;
    const QString text = test::runTool(QStringLiteral("pdftotext"), {"-layout", path, "-"});
    for (const QString& line : text.split(u'\n'))
        lines << line.split(u' ', Qt::SkipEmptyParts);
    return lines;
}

// The words a printout puts on one line: every text item on the line of `anchor` (the totals'
// label stands a little higher than its amounts), from left to right.
QStringList wordsOnLine(const report::Page& page, const report::TextItem& anchor)
{
    std::vector<const report::TextItem*> items;
    for (const report::TextItem* t : page.texts())
        if (qAbs(t->box.top() - anchor.box.top()) < 0.5 && !t->text().trimmed().isEmpty())
            items.push_back(t);
    // By right edge: amounts are right-aligned, and a total's box reaches left past the
    // letter of the total before it.
    std::sort(items.begin(), items.end(),
              [](const auto* a, const auto* b) { return a->box.right() < b->box.right(); });
    QStringList words;
    for (const report::TextItem* t : items)
        words << t->text().split(u' ', Qt::SkipEmptyParts);
    return words;
}

} // namespace

class TestOneSearch : public QObject
{
    Q_OBJECT

private slots:
    void oneSetOfFigures_data();
    void oneSetOfFigures();
};

void TestOneSearch::oneSetOfFigures_data()
{
    QTest::addColumn<bool>("onlyDif");
    // April with both options: the counterparts without movement and the ledger-only balance
    // (client 103) listed after the statement's rows.
    QTest::addColumn<bool>("april");
    QTest::newRow("every counterpart") << false << false;
    QTest::newRow("only those with a difference") << true << false;
    QTest::newRow("April, with what the listing leaves out") << false << true;
}

void TestOneSearch::oneSetOfFigures()
{
    QFETCH(bool, onlyDif);
    QFETCH(bool, april);
    test::DemoSession session;
    test::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    test::ConsultationWindow w = test::openConsultation();
    if (april) {
        w->filters().cmbEmpresaExit(w->filters().cmbEmpresa);
        w->filters().edtDataInicial->setDate(QDate(2025, 4, 1));
        w->filters().edtDataFinal->setDate(QDate(2025, 4, 30));
        w->filters().edtDataBase->setDate(QDate(2025, 4, 30));
        w->chkFavorecidoSemSaldo->setChecked(true);
        w->chkSaldosSemTitulo->setChecked(true);
        QTest::mouseClick(w->B_Localiza, Qt::LeftButton);
    } else {
        test::searchDemoMonth(*w, onlyDif);
    }
    QCOMPARE(w->filters().mmoFilial->toPlainText(), QString("0\n1\n2\n3"));
    // The statement's rows, and the typed result the window shows: the same rows but those
    // the search lists after them (none in March).
    const Rows statement = resultRows(w->Q_Consulta());
    const Rows result = typedRows(w->result());
    for (const QString& key : statement.keys())
        QVERIFY2(result.contains(key), qPrintable(key));
    QCOMPARE(result.size() - statement.size(), april ? 1 : 0);
    if (!april)
        COMPARE_ROWS(result, statement, "typed result");
    QVERIFY(result.size() > 3);

    // The grid: every amount as the statement gave it, every footer the sum of its column.
    grid::BandedGrid& grid = *w->grdDebitos;
    QCOMPARE(grid.rowCount(), int(result.size()));
    Rows shown;
    for (int r = 0; r < grid.rowCount(); ++r) {
        Row row{grid.cellText(r, "DBTVConsultaCodigo"),
                grid.cellText(r, "DBTVConsultaRAZAO_SOCIAL"),
                grid.cellText(r, "DBTVConsultaTIPO"),
                QString(),
                QString(),
                {}};
        for (const grid::GridColumn& c : grid.columns())
            if (isAmount(c.field.toUpper()))
                row.amounts[c.field.toUpper()] = brazilian(grid.cellText(r, c.name));
        shown[keyOf(row.code, row.name)] = row;
    }
    COMPARE_ROWS(shown, result, "grid");
    for (const grid::GridColumn& c : grid.columns())
        if (isAmount(c.field.toUpper()))
            QVERIFY2(brazilian(grid.footerText(c.name)) ==
                         sumOf(result, qPrintable(c.field.toUpper())),
                     qPrintable(c.name + ": footer " + grid.footerText(c.name)));
    // Each kind's subtotal above it: the sums of that kind's rows.
    const QMap<QString, Rows> kinds = byKind(result);
    QCOMPARE(grid.subtotalValues().size(), kinds.size());
    for (int line = 0; line < grid.subtotalValues().size(); ++line) {
        const QString& kind = grid.subtotalValues()[line].caption;
        QVERIFY2(kinds.contains(kind), qPrintable(kind));
        const qsizetype count = kinds[kind].size();
        QCOMPARE(grid.subtotalText(line, "DBTVConsultaCodigo"),
                 QString::number(count) +
                     (count == 1 ? QStringLiteral(" linha") : QStringLiteral(" linhas")));
        for (const grid::GridColumn& c : grid.columns())
            if (isAmount(c.field.toUpper()))
                QVERIFY2(brazilian(grid.subtotalText(line, c.name)) ==
                             sumOf(kinds[kind], qPrintable(c.field.toUpper())),
                         qPrintable(kind + u' ' + c.name + ": " + grid.subtotalText(line, c.name)));
    }

    // The detail of every row adds up to the row's debits and credits.
    for (int r = 0; r < grid.rowCount(); ++r) {
        const Row& row = result[keyOf(grid.cellText(r, "DBTVConsultaCodigo"),
                                      grid.cellText(r, "DBTVConsultaRAZAO_SOCIAL"))];
        const QStringList sums = test::detailSums(*w, r);
        QCOMPARE(sums.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(decimal(sums[i]) == row.amounts[QLatin1String(test::kRowFigures[i])],
                     qPrintable(QStringLiteral("detail of %1 %2: %3 sums %4")
                                    .arg(row.code, row.name, test::kRowFigures[i], sums[i])));
    }

    // Pictures to look at, when asked for: the grid, and the detail of codes 150 and 203.
    const QString shots = qEnvironmentVariable("FINCTB_SHOTS");
    if (!shots.isEmpty() && !onlyDif) {
        w->grab().save(shots + QStringLiteral("/consulta.png"));
        for (const auto& [code, kind] :
             {std::pair{"150", "Cliente"}, std::pair{"150", "Fornecedor"}, std::pair{"203", ""}})
            test::detailSums(*w, test::rowOf(*w, code, kind),
                             QStringLiteral("%1/detalhe-%2%3.png").arg(shots, code, kind));
    }

    // The printouts "Imprime" hands the result to, both layouts: the grid's rows and figures,
    // each total the sum of the rows printed above it.
    QStringList problems;
    const report::Document detailed = test::printout(*w, test::Layout::Detailed);
    COMPARE_ROWS(printedRows(detailed, test::Layout::Detailed, problems), result,
                 "detailed printout");
    checkPrintedSubtotals(detailed, test::Layout::Detailed, result, problems);
    // The balances layout's status is the closing balances' (STATUS_SALDO): with "only DIF"
    // it prints the rows whose closing balances differ.
    Rows balanceRows = result;
    if (onlyDif)
        balanceRows.removeIf([](const auto& row) { return row.value().balanceStatus != "DIF"; });
    QVERIFY(!balanceRows.isEmpty());
    const report::Document balances = test::printout(*w, test::Layout::Balances);
    COMPARE_ROWS(printedRows(balances, test::Layout::Balances, problems), balanceRows,
                 "balances printout");
    checkPrintedSubtotals(balances, test::Layout::Balances, balanceRows, problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // The grid's workbook: the rows under the captions, in the grid's columns.
    const QString gridFile = dir.filePath("grade.xlsx");
    dialogs->saveAnswers.enqueue(gridFile);
    QTest::mouseClick(w->btnExportaExcel, Qt::LeftButton);
    QVERIFY(
        dialogs->shown.last().text.startsWith(QString::fromUtf8("Exportação do grid concluída.")));
    QStringList gridFields;
    for (const grid::GridColumn& c : grid.columns())
        gridFields << c.field.toUpper();
    COMPARE_ROWS(workbookRows(gridFile, gridFields, problems), result, "grid workbook");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // finctb-report with the same filters: its CSV and its workbook hold the same rows, and
    // its PDF prints what the preview printed.
    const QString csv = dir.filePath("tool.csv");
    const QString xlsx = dir.filePath("tool.xlsx");
    QStringList arguments = toolArguments(session.database.ordinaryConninfo());
    if (onlyDif)
        arguments << "--only-dif";
    if (april)
        arguments = arguments.mid(0, 6) + QStringList{"--from",
                                                      "2025-04-01",
                                                      "--to",
                                                      "2025-04-30",
                                                      "--base",
                                                      "2025-04-30",
                                                      "--advance",
                                                      "--without-movement",
                                                      "--ledger-only-balances"};
    const ToolRun files = runTool(arguments + QStringList{"--csv", csv, "--xlsx", xlsx});
    QVERIFY2(files.exitCode == 0, files.err.constData());
    COMPARE_ROWS(toolRows(csvRecords(csv), problems), result, "tool's CSV");
    QStringList sheetFields;
    for (const balance::ShownColumn& c : balance::ComparisonColumns::shown())
        sheetFields << c.field.toUpper();
    COMPARE_ROWS(workbookRows(xlsx, sheetFields, problems), result, "tool's workbook");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    for (const auto& [layout, doc] :
         {std::pair{QStringLiteral("D"), &detailed}, std::pair{QStringLiteral("S"), &balances}}) {
        const QString pdf = dir.filePath(QStringLiteral("tool-%1.pdf").arg(layout));
        const ToolRun printed = runTool(arguments + QStringList{"--layout", layout, "--pdf", pdf});
        QVERIFY2(printed.exitCode == 0, printed.err.constData());
        if (!shots.isEmpty() && !onlyDif)
            QFile::copy(pdf, QStringLiteral("%1/relatorio-%2.pdf").arg(shots, layout));
        const QList<QStringList> lines = pdfLines(pdf);
        const QString totalLabel =
            layout == u'D' ? QStringLiteral("ppLabelTotalGeral") : QStringLiteral("ppLabelTotal");
        int compared = 0;
        for (const report::Page& page : doc->pages) {
            auto anchors = page.texts(QStringLiteral("ppDBCodigo"));
            const auto total = page.texts(totalLabel);
            anchors.insert(anchors.end(), total.begin(), total.end());
            for (const report::TextItem* anchor : anchors) {
                const QStringList words = wordsOnLine(page, *anchor);
                QStringList near;
                for (const QStringList& l : lines)
                    if (!l.isEmpty() && l[0] == words.value(0))
                        near << l.join(u' ');
                QVERIFY2(
                    lines.contains(words),
                    qPrintable(QStringLiteral("the tool's %1 PDF lacks the line: %2\nit has:\n%3")
                                   .arg(layout, words.join(u' '), near.join(u'\n'))));
                ++compared;
            }
        }
        QCOMPARE(compared, int((layout == u'D' ? result : balanceRows).size()) + 1);
    }
}

QTEST_MAIN(TestOneSearch)
#include "test_one_search.moc"
