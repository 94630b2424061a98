#include "balance/BalanceStatement.h"
#include "layouts/ConferenceLayouts.h"
#include "platform/report/Report.h"

#include <QTest>

using namespace finctb;
using namespace finctb::report;

namespace {

// Rows of the balance comparison with the values the layouts print; unnamed columns null.
TableDataset rowsOf(const QList<QVariantMap>& rows)
{
    // The column list fixes both the dataset's shape and the order of values in each row, so the
    // map's own key order never matters.
    TableDataset data(balance::balanceColumns());
    for (const QVariantMap& row : rows) {
        QVariantList values;
        // Lookups use the upper-case column name, so keys in the maps must be upper case. A column
        // missing from the map yields an invalid QVariant, and a misspelt key is dropped without
        // any error.
        for (const QString& field : balance::balanceColumns())
            values << row.value(field.toUpper());
        data.addRow(values);
    }
    return data;
}

// Makes one comparison row in which only the closing balances can differ. Both openings take
// finOpen and both debits are 10, so the opening, debit and credit differences are 0, while the
// final difference is finClose - ledClose. With -1500 and -700 that gives -800 and the letter D.
// Callers wanting other differences overwrite the keys afterwards, as mixedSigns() does.
QVariantMap row(qint64 code, const QString& name, double finOpen, double finClose, double ledClose,
                const QString& status)
{
    // Zero gets a blank rather than an empty string, so the three cases are C for positive, D for
    // negative and a space for zero.
    auto sign = [](double v) { return v > 0 ? QString("C") : v < 0 ? QString("D") : QString(" "); };
    return {{"CODIGO", code},
            {"RAZAO_SOCIAL", name},
            {"VALOR_ANTERIOR_FINANCEIRO", finOpen},
            {"SINAL_ANTERIOR_FINANCEIRO", sign(finOpen)},
            {"VALOR_DEBITO_FINANCEIRO", 10.0},
            {"VALOR_CREDITO_FINANCEIRO", 0.0},
            {"VALOR_ATUAL_FINANCEIRO", finClose},
            {"SINAL_ATUAL_FINANCEIRO", sign(finClose)},
            {"VALOR_ANTERIOR_CONTABIL", finOpen},
            {"VALOR_ATUAL_CONTABIL", ledClose},
            {"SINAL_ATUAL_CONTABIL", sign(ledClose)},
            {"VALOR_DEBITO_CONTABIL", 10.0},
            {"VALOR_CREDITO_CONTABIL", 0.0},
            {"DIFF_VALOR_INICIO", 0.0},
            {"DIFF_DEBITO", 0.0},
            {"DIFF_CREDITO", 0.0},
            {"DIFF_VALOR_FINAL", finClose - ledClose},
            {"SINAL_DIFF_VALOR_FINAL", sign(finClose - ledClose)},
            {"STATUS", status},
            {"STATUS_SALDO", status},
            {"DIFERENCA_SALDO", finClose - ledClose},
            {"SINAL_DIFERENCA_SALDO", sign(finClose - ledClose)},
            {"SINAL_TOTAL_ANT_FINANCEIRO", "D"},
            {"SINAL_TOTAL_AT_FINANCEIRO", "D"},
            {"SINAL_DIF_FINANCEIRO_TOTAL", "D"},
            {"SINAL_DIF_CONTABIL_TOTAL", "D"},
            {"DIFERENCA_SALDO_TOTAL", -777.0}, // the statement's own total
            {"SINAL_DIFERENCA_SALDO_TOTAL", "D"},
            {"USUARIO", "ana"},
            {"TIPO", "Fornecedor"}};
}

layouts::ConferenceEchoes echoes()
{
    layouts::ConferenceEchoes e;
    e.empresa = QString::fromUtf8("01 - Talor Comércio");
    e.filiais = "0, 1";
    e.periodo = QString::fromUtf8("01/03/2025 à 31/03/2025");
    e.dataBase = "31/03/2025";
    e.contas = "<Todas>";
    e.entidade = "<Todos>";
    e.especies = "Considerada(s): < Todas >";
    e.somenteDif = true;
    return e;
}

// Returns the index-th text with this name on the page; the tests use index as the row number,
// counting from 0. Despite the name, further matches are not rejected. The reference points at an
// item of the page, so it must not outlive the Document.
const TextItem& only(const Page& page, const QString& name, int index = 0)
{
    const auto items = page.texts(name);
    // qFatal ends the whole test program instead of failing one test, because a function returning
    // a reference has nothing valid to return when the item is missing.
    if (int(items.size()) <= index)
        qFatal("no text %s", qPrintable(name));
    return *items[size_t(index)];
}

// An amount as printed ("1.234,50") with its C/D letter, in cents: "D" is negative, and an
// amount printed without a letter column counts as it stands.
qint64 signedCents(const QString& amount, const QString& letter)
{
    QString digits = amount;
    // Dropping both separators leaves the cents, so "1.234,50" becomes 123450, and -123450 with
    // the letter D. This needs exactly two printed decimals: "5" would count as 5 cents. Text that
    // is not a number converts to 0.
    digits.remove(u'.').remove(u',');
    const qint64 cents = digits.toLongLong();
    return letter == QLatin1String("D") ? -cents : cents;
}

// The printed rows of one amount column: each amount with the letter printed on its line.
qint64 printedRowsSum(const Document& doc, const QString& name)
{
    // Integer cents keep the sum exact, so it can be compared with the printed total without a
    // tolerance.
    qint64 sum = 0;
    for (const Page& page : doc.pages) {
        const auto signs = page.texts(name + QStringLiteral("Sinal"));
        // Amounts and letters are matched by height on the page and not by list index, since a
        // column may have no letters at all. An amount with no letter within 0.01 of its top keeps
        // an empty letter and is added unchanged.
        for (const TextItem* amount : page.texts(name)) {
            QString letter;
            for (const TextItem* sign : signs)
                if (qAbs(sign->box.top() - amount->box.top()) < 0.01)
                    letter = sign->text();
            sum += signedCents(amount->text(), letter);
        }
    }
    return sum;
}

// Rows whose amounts change sign from row to row in every column, and whose statement
// letters (the totals' among them) say otherwise: the layouts must not print those.
TableDataset mixedSigns()
{
    // Each line of the table holds the financial opening, a movement, the financial closing and
    // the ledger closing. The movement becomes the financial debit, and a quarter of it the ledger
    // credit.
    QList<QVariantMap> rows;
    const double values[][4] = {{-1234.5, 300.0, -1500.0, -700.0},
                                {50.0, 0.0, 60.0, 60.0},
                                {0.0, 0.0, 0.0, 800.0},
                                {-10.0, 450.0, 900.0, 925.25},
                                {75.0, 10.0, -5.0, 0.0}};
    int code = 200;
    for (const auto& v : values) {
        QVariantMap r = row(++code, "Misto", v[0], v[2], v[3], "DIF");
        // Halving the ledger opening leaves v[0] / 2 as the opening difference. The ledger debit
        // stays at 10 and the financial credit at 0, which gives the debit and credit differences
        // set below. In the first row these are -617.25, 290 and -75. All derived amounts fit in
        // two decimals, so rounding cannot separate a total from its rows.
        r["VALOR_ANTERIOR_CONTABIL"] = v[0] / 2;
        r["VALOR_DEBITO_FINANCEIRO"] = v[1];
        r["VALOR_CREDITO_CONTABIL"] = v[1] / 4;
        r["DIFF_VALOR_INICIO"] = v[0] / 2;
        r["DIFF_DEBITO"] = v[1] - 10.0;
        r["DIFF_CREDITO"] = -v[1] / 4;
        // Every letter is forced to C, even for negative amounts. A layout that printed these
        // instead of deriving letters from the amounts would turn -1234.5 into a credit, and the
        // sums would no longer agree.
        for (const char* field :
             {"SINAL_ANTERIOR_FINANCEIRO", "SINAL_ATUAL_FINANCEIRO", "SINAL_ATUAL_CONTABIL",
              "SINAL_DIFF_VALOR_FINAL", "SINAL_DIFERENCA_SALDO", "SINAL_TOTAL_ANT_FINANCEIRO",
              "SINAL_TOTAL_AT_FINANCEIRO", "SINAL_DIF_FINANCEIRO_TOTAL", "SINAL_DIF_CONTABIL_TOTAL",
              "SINAL_DIFERENCA_SALDO_TOTAL"})
            r[field] = "C";
        rows << r;
    }
    return rowsOf(rows);
}

// Tolerance for boxes that meet: positions are millimetres from sums of decimals.
constexpr double kEps = 0.01;

// Fails the test unless every box stands to the right of the one before it, without
// overlapping it.
void checkLeftToRight(const Page& page, const QStringList& names, int row = 0)
{
    // Comparing neighbours is enough to order the whole list. On failure QVERIFY2 returns from
    // this helper only: the failure is recorded, but the calling test carries on.
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QRectF before = only(page, names[i - 1], row).box;
        const QRectF after = only(page, names[i], row).box;
        QVERIFY2(before.right() <= after.left() + kEps,
                 qPrintable(names[i - 1] + " overlaps or follows " + names[i]));
    }
}

// Fails the test unless the box lies within the page's printable area.
void checkInside(const Document& doc, const QRectF& box, const QString& name)
{
    // The page rectangle starts at 0, 0 and is shrunk by each margin, with every edge then moved
    // outwards by kEps so that a box lying exactly on a margin still passes.
    const PageSetup& setup = doc.pageSetup;
    const QRectF printable = QRectF(QPointF(0, 0), setup.pageSize())
                                 .adjusted(setup.margins.left - kEps, setup.margins.top - kEps,
                                           kEps - setup.margins.right, kEps - setup.margins.bottom);
    QVERIFY2(printable.contains(box), qPrintable(name + " is outside the printable area"));
}

} // namespace

// Qt Test runs each private slot as a test, except that the slot ending in _data supplies the rows
// for the slot it is named after.
class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void detailedLayout();
    void balancesLayout();
    void printedTotalsEqualTheirRows_data();
    void printedTotalsEqualTheirRows();
};

void TestLayouts::detailedLayout()
{
    Report r;
    layouts::buildRelatorio(r);
    layouts::applyEchoes(r, false, echoes());
    TableDataset data = rowsOf({row(103, "Supermercado Central", -1234.5, -1500.0, -700.0, "DIF"),
                                row(104, "Restaurante", 50.0, 60.0, 60.0, "OK")});
    const Document doc = r.generate(data, {QDateTime(QDate(2025, 4, 2), QTime(9, 5))});
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pageSetup.pageSize(), QSizeF(297, 210));
    const Page& page = doc.pages[0];

    // Header: title at the right, echoes in their rows, the option boxes, the tag.
    const TextItem& title = only(page, "ppLabel1");
    QCOMPARE(title.text(), QString::fromUtf8("Conferência Financeiro X Contábil"));
    checkInside(doc, title.box, "ppLabel1");
    const double pageWidth = doc.pageSetup.pageSize().width();
    QVERIFY(pageWidth - title.box.right() < title.box.left());
    QVERIFY(title.box.bottom() <= page.itemsOf<LineItem>("ppLineTitulo").at(0)->from.y() + kEps);
    QCOMPARE(only(page, "ppLblEmpresa").text(), QString::fromUtf8("01 - Talor Comércio"));
    // Each echo beside its caption, one row under the other, left of the option boxes and
    // above the column groups.
    const QStringList echoRows{"ppLblEmpresa", "txtFilial", "ppLblPeriodo", "ppLabelDataBase",
                               "ppLabel23",    "ppLabel26", "LabelEspecies"};
    for (qsizetype i = 0; i < echoRows.size(); ++i) {
        const QRectF value = only(page, echoRows[i]).box;
        const QRectF caption = only(page, QStringLiteral("ppCaption%1").arg(i + 1)).box;
        QVERIFY2(qAbs(value.top() - caption.top()) < kEps, qPrintable(echoRows[i]));
        checkLeftToRight(page, {QStringLiteral("ppCaption%1").arg(i + 1), echoRows[i]});
        QVERIFY2(value.right() <= page.itemsOf<CheckBoxItem>("ppckbAdiantamento")[0]->box.left(),
                 qPrintable(echoRows[i]));
        if (i > 0)
            QVERIFY2(only(page, echoRows[i - 1]).box.bottom() <= value.top() + kEps,
                     qPrintable(echoRows[i]));
    }
    QVERIFY(only(page, "LabelEspecies").box.bottom() <= only(page, "ppLabelGrupo1").box.top());
    QCOMPARE(only(page, "ppLabel26").text(), QString("<Todos>"));
    const auto somenteDif = page.itemsOf<CheckBoxItem>("ppckbSomenteDif");
    QVERIFY(somenteDif.size() == 1 && somenteDif[0]->checked);
    QVERIFY(!page.itemsOf<CheckBoxItem>("ppckbAdiantamento")[0]->checked);
    QVERIFY(page.itemsOf<CheckBoxItem>("ppckbCliente")[0]->checked);
    QCOMPARE(only(page, "ppLabelFIN051").text(), QString("FIN051"));

    // A negative amount prints without its minus, with "D" beside it.
    const TextItem& opening = only(page, "ppDBAnteriorFinanceiro", 0);
    QCOMPARE(opening.text(), QString("1.234,50"));
    QCOMPARE(opening.align, Align::Right);
    QCOMPARE(only(page, "ppDBAnteriorFinanceiroSinal", 0).text(), QString("D"));
    // The letter sits a little apart from its amount, before the next column begins.
    const TextItem& openingSign = only(page, "ppDBAnteriorFinanceiroSinal", 0);
    QVERIFY(opening.box.right() <= openingSign.box.left() - 0.5);
    // A row reads left to right without overlaps, inside the page, each amount under its
    // column's caption.
    const QStringList rowOrder{"ppDBCodigo",
                               "ppDBRazaoSocial",
                               "ppDBTipo",
                               "ppDBAnteriorFinanceiro",
                               "ppDBAnteriorFinanceiroSinal",
                               "ppDBDebitoFinanceiro",
                               "ppDBCreditoFinanceiro",
                               "ppDBAtualFinanceiro",
                               "ppDBAtualFinanceiroSinal",
                               "ppDBAnteriorContabil",
                               "ppDBAnteriorContabilSinal",
                               "ppDBDebitoContabil",
                               "ppDBCreditoContabil",
                               "ppDBAtualContabil",
                               "ppDBAtualContabilSinal",
                               "ppDBDiffInicio",
                               "ppDBDiffInicioSinal",
                               "ppDBDiffDebito",
                               "ppDBDiffCredito",
                               "ppDBDiffFinal",
                               "ppDBDiffFinalSinal",
                               "ppTxtStatus"};
    for (int row = 0; row < 2; ++row)
        checkLeftToRight(page, rowOrder, row);
    for (const QString& name : rowOrder)
        checkInside(doc, only(page, name).box, name);
    const QStringList amounts{
        "ppDBAnteriorFinanceiro", "ppDBDebitoFinanceiro", "ppDBCreditoFinanceiro",
        "ppDBAtualFinanceiro",    "ppDBAnteriorContabil", "ppDBDebitoContabil",
        "ppDBCreditoContabil",    "ppDBAtualContabil",    "ppDBDiffInicio",
        "ppDBDiffDebito",         "ppDBDiffCredito",      "ppDBDiffFinal"};
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const QRectF amount = only(page, amounts[i]).box;
        const QRectF caption = only(page, QStringLiteral("ppTitulo%1").arg(i + 1)).box;
        QVERIFY2(amount.left() < caption.right() && caption.left() < amount.right(),
                 qPrintable(amounts[i]));
        QVERIFY2(caption.bottom() <= amount.top(), qPrintable(amounts[i]));
    }
    QCOMPARE(only(page, "ppDBAnteriorFinanceiroSinal", 1).text(), QString("C"));
    // The kind tells apart a client and a supplier of one code, under its own caption.
    QCOMPARE(only(page, "ppDBTipo", 0).text(), QString("For"));
    QVERIFY(only(page, "ppTituloRazao").box.right() <= only(page, "ppTituloTipo").box.left());
    QVERIFY(only(page, "ppTituloTipo").box.right() <= only(page, "ppTitulo1").box.left());
    // The status is red for DIF, and the next OK row is black again.
    QCOMPARE(only(page, "ppTxtStatus", 0).text(), QString("DIF"));
    QCOMPARE(only(page, "ppTxtStatus", 0).color, QColor(Qt::red));
    QCOMPARE(only(page, "ppTxtStatus", 1).text(), QString("OK"));
    QCOMPARE(only(page, "ppTxtStatus", 1).color, QColor(Qt::black));

    // Summary: sums over the printed rows, each with the letter of its own sum.
    QCOMPARE(only(page, "ppLabelTotalGeral").text(), QString("Total Geral"));
    QCOMPARE(only(page, "ppDBAnteriorFinanceiroTotal").text(), QString("1.184,50"));
    QCOMPARE(only(page, "ppDBAnteriorFinanceiroTotalSinal").text(), QString("D"));
    QCOMPARE(only(page, "ppDBDiffFinalTotal").text(), QString("800,00"));
    QCOMPARE(only(page, "ppDBDiffFinalTotalSinal").text(), QString("D"));
    QVERIFY(only(page, "ppDBAnteriorFinanceiroTotal").box.top() >
            only(page, "ppTxtStatus", 1).box.bottom());
    // What the signs mean, under the totals and inside the page.
    const TextItem& legend = only(page, "ppLabelLegenda");
    QVERIFY(legend.text().contains(QString::fromUtf8("Financeiro − Contábil")));
    QVERIFY(legend.box.top() >= only(page, "ppDBAnteriorFinanceiroTotal").box.bottom());
    checkInside(doc, legend.box, "ppLabelLegenda");

    // Footer: user, emission as dd/mm/yyyy hh:nn, page N of M at the bottom.
    QCOMPARE(only(page, "ppLabelSoftware").text(), QString("VERDUNIX Software"));
    QCOMPARE(only(page, "ppDBUsuario").text(), QString("ana"));
    QCOMPARE(only(page, "ppSystemEmissao").text(), QString("02/04/2025 09:05"));
    QCOMPARE(only(page, "ppSystemPagina").text(), QString::fromUtf8("Página 1 de 1"));
    QVERIFY(only(page, "ppSystemPagina").box.top() > 190);
}

void TestLayouts::balancesLayout()
{
    Report r;
    layouts::buildReportSaldo(r);
    layouts::applyEchoes(r, true, echoes());
    QList<QVariantMap> rows;
    for (int i = 0; i < 150; ++i)
        rows << row(1000 + i, QString("Cliente %1").arg(i), 0, i % 2 ? -10.0 : 20.0, 5.0,
                    i % 2 ? "DIF" : "OK");
    TableDataset data = rowsOf(rows);
    const Document doc = r.generate(data, {QDateTime(QDate(2025, 4, 2), QTime(9, 5))});
    QCOMPARE(doc.pageSetup.pageSize(), QSizeF(210, 297));
    QVERIFY(doc.pageCount() >= 2);
    const Page& first = doc.pages[0];
    const Page& last = doc.pages.back();
    QCOMPARE(only(first, "txtFilialSaldo").text(), QString("0, 1"));
    QCOMPARE(only(first, "ppTituloSaldoFinanceiro").text(), QString("Saldo Financeiro"));
    // The row's kind at the right end of the name column, clear of the name and the amount.
    const TextItem& kind = only(first, "ppDBTipo");
    QCOMPARE(kind.text(), QString("Fornecedor"));
    QCOMPARE(only(first, "ppTituloTipo").text(), QString("Tipo"));
    QVERIFY(only(first, "ppDBRazaoSocial").box.right() < kind.box.left());
    QVERIFY(kind.box.right() < only(first, "ppDBSaldoFinanceiro").box.left());
    QVERIFY(qAbs(only(first, "ppTituloTipo").box.left() - kind.box.left()) < 0.01);
    QVERIFY(first.texts("ppDBAnteriorFinanceiro").empty());
    QCOMPARE(only(first, "ppDBText29", 1).color, QColor(Qt::red));
    QCOMPARE(only(first, "ppDBText29", 2).color, QColor(Qt::black));
    QCOMPARE(only(first, "ppSystemPagina").text(),
             QString::fromUtf8("Página 1 de %1").arg(doc.pageCount()));
    // Sums over the printed rows, each with the letter of its own sum (not the statement's).
    QCOMPARE(only(last, "ppDBSaldoFinanceiroTotal").text(), QString("750,00"));
    QCOMPARE(only(last, "ppDBSaldoFinanceiroTotalSinal").text(), QString("C"));
    QCOMPARE(only(last, "ppDBSaldoContabilTotal").text(), QString("750,00"));
    QCOMPARE(only(last, "ppDBDiferencaTotal").text(), QString("0,00"));
}

// The column names and types declared here must match the QFETCH calls in the test. Each listed
// item also needs a counterpart on the last page whose name ends in "Total".
void TestLayouts::printedTotalsEqualTheirRows_data()
{
    QTest::addColumn<bool>("balances");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("detailed") << false
                              << QStringList{"ppDBAnteriorFinanceiro", "ppDBDebitoFinanceiro",
                                             "ppDBCreditoFinanceiro",  "ppDBAtualFinanceiro",
                                             "ppDBAnteriorContabil",   "ppDBDebitoContabil",
                                             "ppDBCreditoContabil",    "ppDBAtualContabil",
                                             "ppDBDiffInicio",         "ppDBDiffDebito",
                                             "ppDBDiffCredito",        "ppDBDiffFinal"};
    QTest::newRow("balances") << true
                              << QStringList{"ppDBSaldoFinanceiro", "ppDBSaldoContabil",
                                             "ppDBDiferenca"};
}

void TestLayouts::printedTotalsEqualTheirRows()
{
    QFETCH(bool, balances);
    QFETCH(QStringList, columns);
    Report r;
    if (balances)
        layouts::buildReportSaldo(r);
    else
        layouts::buildRelatorio(r);
    TableDataset data = mixedSigns();
    const Document doc = r.generate(data, {QDateTime(QDate(2025, 4, 2), QTime(9, 5))});
    const Page& last = doc.pages.back();
    for (const QString& column : columns) {
        const QString total = column + QStringLiteral("Total");
        const auto sign = last.texts(total + QStringLiteral("Sinal"));
        const qint64 printedTotal =
            signedCents(only(last, total).text(), sign.empty() ? QString() : sign[0]->text());
        QVERIFY2(printedRowsSum(doc, column) == printedTotal, qPrintable(column));
    }
    // A difference of debits or of credits is no balance: signed, without a C/D letter.
    if (!balances) {
        QVERIFY(doc.pages[0].texts("ppDBDiffDebitoSinal").empty());
        QCOMPARE(only(doc.pages[0], "ppDBDiffDebito", 0).text(), QString("290,00"));
        QCOMPARE(only(doc.pages[0], "ppDBDiffCredito", 0).text(), QString("-75,00"));
        QCOMPARE(only(doc.pages[0], "ppDBDiffFinalSinal", 0).text(), QString("D"));
    } else {
        // Financial 0, ledger 800 C: the difference is 800 D, as the detailed layout says.
        const auto differences = doc.pages[0].texts("ppDBDiferenca");
        const auto letters = doc.pages[0].texts("ppDBDiferencaSinal");
        QCOMPARE(differences[2]->text(), QString("800,00"));
        QCOMPARE(letters[2]->text(), QString("D"));
    }
}

// Supplies main() for the test program. The moc include after it is needed because a Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
