#include "layouts/ConferenceLayouts.h"

#include "balance/ComparisonColumns.h"
#include "platform/report/Report.h"

#include <vector>

namespace finctb::layouts {

using namespace report;

namespace {

const QString kAmount = QStringLiteral("#,0.00;#,0.00");
// A difference of debits or of credits is no balance: a C/D letter beside it would read as
// one. It prints as the financial figure minus the ledger's, with a minus when the ledger's
// is the larger.
const QString kSignedAmount = QStringLiteral("#,0.00;-#,0.00");
constexpr double kSignWidth = 1.6;
// Room between an amount and its C/D letter, taken from the amount's box; the letter (or an
// amount without one) stops a little left of its column's end, so the rule after it stays clear.
constexpr double kSignGap = 0.6;
constexpr double kSignShift = 0.3;

// "C" for a credit (positive), "D" for a debit, a blank for zero (to the cent).
QString signLetter(const core::Decimal& amount)
{
    switch (amount.rounded(2).sign()) {
    case 1:
        return QStringLiteral("C");
    case -1:
        return QStringLiteral("D");
    }
    return {};
}

// The C/D letter of a running sum printed beside it: a total's letter follows from the
// rows printed above it, whatever the statement computed before its filters.
class CalcSign : public TextElement
{
public:
    CalcSign(QString name, const QRectF& box, const CalcField& source, const TextStyle& style)
        : TextElement(std::move(name), box, style), source_(source)
    {
    }
    QString text(RenderContext&) const override { return signLetter(source_.total()); }

private:
    const CalcField& source_;
};

// The C/D letter of the amount printed beside it in the row: read from the amount itself,
// so every row reads the same in both layouts and adds up to its total's letter.
class FieldSign : public TextElement
{
public:
    FieldSign(QString name, const QRectF& box, QString field, const TextStyle& style)
        : TextElement(std::move(name), box, style), field_(std::move(field))
    {
    }
    void prepare(RenderContext& ctx) override { index_ = ctx.fieldIndex(field_); }
    QString text(RenderContext& ctx) const override
    {
        const std::optional<core::Decimal> v = core::Decimal::parse(ctx.exactText(index_));
        return v ? signLetter(*v) : QString();
    }

private:
    QString field_;
    int index_ = -1;
};

// The row's kind in the few millimetres the detailed layout has for it.
class KindAbbreviation : public TextElement
{
public:
    KindAbbreviation(QString name, const QRectF& box, const TextStyle& style)
        : TextElement(std::move(name), box, style)
    {
    }
    void prepare(RenderContext& ctx) override { index_ = ctx.fieldIndex(QStringLiteral("TIPO")); }
    QString text(RenderContext& ctx) const override
    {
        return abbreviatedKind(ctx.value(index_).toString());
    }

private:
    int index_ = -1;
};

struct Geometry
{
    double width;      // printable width
    double titleRight; // right edge of the title
    double optionBox;  // x of the option check boxes
    double clientBox;
    double supplierBox;
    double tagLeft;
    double tagTop;
};

// The FIN051 tag stands a little higher than drawn in the original layouts, clear of the
// rules under it.
const Geometry kDetailed{284.3, 280.8, 185.3, 242.9, 260.4, 265.4, 37.8};
const Geometry kBalances{197.3, 196.6, 100.8, 158.5, 175.9, 181.0, 38.2};

void rule(Band& band, const QString& name, double y, double from, double to)
{
    band.add<LineElement>(name, QRectF(from, y, to - from, 0), LineElement::Edge::Top, 0.75);
}

void verticalRule(Band& band, const QString& name, double x, double top, double bottom)
{
    band.add<LineElement>(name, QRectF(x, top, 0, bottom - top), LineElement::Edge::Left, 0.5);
}

// Logo, title, rule, the seven echo captions and values, the option and counterpart
// check boxes and the program tag: the same on both layouts but for the places.
void headerTop(Band& header, const Geometry& g, const char* image, const char* title,
               const QStringList& valueNames, const QStringList& optionNames,
               const QString& clientName, const QString& supplierName)
{
    const TextStyle caption(Font::arial(7).withItalic(), Align::Right);
    const TextStyle value(Font::arial(7).withItalic());
    header.add<ImageElement>(QString::fromLatin1(image), QRectF(0, 0, 42.3, 16.4));
    header.add<Label>(QString::fromLatin1(title), QRectF(g.titleRight - 150, 11.0, 150, 5.6),
                      QString::fromUtf8("Conferência Financeiro X Contábil"),
                      TextStyle(Font::arial(14).withBold().withItalic(), Align::Right));
    rule(header, QStringLiteral("ppLineTitulo"), 16.9, 0, g.width);

    static const char* const captions[] = {"Empresa:",        "Filial:",   "Período:", "Data Base:",
                                           "Conta Contábil:", "Entidade:", "Espécies:"};
    static const double rows[] = {18.0, 21.7, 25.1, 28.6, 32.3, 35.7, 39.2};
    const double valueWidth = g.optionBox - 19.3 - 1.0;
    for (int i = 0; i < 7; ++i) {
        header.add<Label>(QStringLiteral("ppCaption%1").arg(i + 1), QRectF(0, rows[i], 18.3, 3.2),
                          QString::fromUtf8(captions[i]), caption);
        header.add<Label>(valueNames[i], QRectF(19.3, rows[i], valueWidth, 3.2), QString(), value);
    }

    static const char* const options[] = {"Incluir Títulos de Origem Adiantamento",
                                          "Somente com Status DIF (Com diferença)",
                                          "Incluir Entidade sem Movimentação no Período"};
    static const double optionRows[] = {17.5, 21.4, 25.1};
    const double labelGap = 5.3;
    for (int i = 0; i < 3; ++i) {
        header.add<CheckBoxElement>(optionNames[i],
                                    QRectF(g.optionBox, optionRows[i] + 0.3, 2.6, 2.6));
        header.add<Label>(optionNames[i] + QStringLiteral("Label"),
                          QRectF(g.optionBox + labelGap, optionRows[i], 55, 3.2),
                          QString::fromUtf8(options[i]), value);
    }
    header.add<CheckBoxElement>(clientName, QRectF(g.clientBox, 17.8, 2.6, 2.6));
    header.add<Label>(clientName + QStringLiteral("Label"),
                      QRectF(g.clientBox + 3.5, 17.5, g.supplierBox - g.clientBox - 4, 3.2),
                      QStringLiteral("Clientes"), value);
    header.add<CheckBoxElement>(supplierName, QRectF(g.supplierBox, 17.8, 2.6, 2.6));
    header.add<Label>(supplierName + QStringLiteral("Label"),
                      QRectF(g.supplierBox + 3.5, 17.5, g.width - g.supplierBox - 3.5, 3.2),
                      QStringLiteral("Fornecedores"), value);

    header.add<ShapeElement>(QStringLiteral("ppShapeFIN051"),
                             QRectF(g.tagLeft, g.tagTop, 15.9, 5.0), QColor(0xEE, 0xEE, 0xEE));
    header.add<Label>(QStringLiteral("ppLabelFIN051"), QRectF(g.tagLeft, g.tagTop + 0.6, 15.2, 3.9),
                      QStringLiteral("FIN051"),
                      TextStyle(Font::arial(10).withBold(), Align::Right));
}

void footer(Band& band, double width, double userAt, double printAt)
{
    const TextStyle plain(Font::arial(8));
    band.setHeight(6.6);
    rule(band, QStringLiteral("ppLineRodape"), 0, 0, width);
    band.add<Label>(QStringLiteral("ppLabelSoftware"), QRectF(0, 1.3, 45, 3.6),
                    QStringLiteral("VERDUNIX Software"), plain);
    band.add<Label>(QStringLiteral("ppLabelUsuario"), QRectF(userAt, 1.3, 13, 3.6),
                    QString::fromUtf8("Usuário:"), plain);
    band.add<DataText>(QStringLiteral("ppDBUsuario"), QRectF(userAt + 13, 1.3, 45, 3.6),
                       QStringLiteral("USUARIO"), QString(), plain);
    band.add<Label>(QStringLiteral("ppLabelEmissao"), QRectF(printAt, 1.3, 13, 3.6),
                    QString::fromUtf8("Emissão:"), plain);
    auto& when =
        band.add<SystemText>(QStringLiteral("ppSystemEmissao"), QRectF(printAt + 13, 1.3, 26, 3.6),
                             SystemValue::PrintDateTime, plain);
    when.setFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    band.add<SystemText>(QStringLiteral("ppSystemPagina"), QRectF(width - 40, 1.3, 40, 3.6),
                         SystemValue::PageNofM, TextStyle(Font::arial(8), Align::Right));
}

// The status cell is red for "DIF" and black otherwise, set on every row so a red row
// does not colour the next.
void colourStatus(Report& r, const QString& element, const QString& field)
{
    auto& status = r.element<DataText>(element);
    r.detail().setBeforePrint([&status, field](const Dataset& row) {
        const bool dif = row.value(field).toString() == QLatin1String("DIF");
        status.setColor(dif ? QColor(Qt::red) : QColor(Qt::black));
    });
}

struct AmountColumn
{
    const char* name;
    const char* field;
    bool signed_; // with its C/D letter, in the row and in the total
    double left;
    double width;
    bool minus = false; // a difference of debits or credits: with its minus sign, no letter
};

// What the signs of a layout mean, under its totals.
void signLegend(Band& summary, const QString& text, double top, double width)
{
    TextStyle legend(Font::arial(5.5).withItalic());
    legend.wordWrap = legend.stretch = true;
    summary.add<Label>(QStringLiteral("ppLabelLegenda"), QRectF(0, top, width, 2.4), text, legend);
}
// The detailed layout's amounts, left to right.
const AmountColumn kDetailedAmounts[] = {
    {"ppDBAnteriorFinanceiro", "VALOR_ANTERIOR_FINANCEIRO", true, 43.1, 15.9},
    {"ppDBDebitoFinanceiro", "VALOR_DEBITO_FINANCEIRO", false, 61.1, 17.5},
    {"ppDBCreditoFinanceiro", "VALOR_CREDITO_FINANCEIRO", false, 79.4, 19.7},
    {"ppDBAtualFinanceiro", "VALOR_ATUAL_FINANCEIRO", true, 99.3, 18.7},
    {"ppDBAnteriorContabil", "VALOR_ANTERIOR_CONTABIL", true, 119.7, 17.5},
    {"ppDBDebitoContabil", "VALOR_DEBITO_CONTABIL", false, 139.8, 22.0},
    {"ppDBCreditoContabil", "VALOR_CREDITO_CONTABIL", false, 162.4, 18.1},
    {"ppDBAtualContabil", "VALOR_ATUAL_CONTABIL", true, 181.1, 17.9},
    {"ppDBDiffInicio", "diff_valor_inicio", true, 201.9, 16.0},
    {"ppDBDiffDebito", "diff_debito", false, 220.8, 18.8, true},
    {"ppDBDiffCredito", "diff_credito", false, 241.2, 15.5, true},
    {"ppDBDiffFinal", "diff_valor_final", true, 258.3, 15.5},
};

// The balances-only layout's amounts, each with its letter.
const char* const kBalanceAmounts[] = {"VALOR_ATUAL_FINANCEIRO", "VALOR_ATUAL_CONTABIL",
                                       "DIFERENCA_SALDO"};

// The subtotal rows under a layout's total, one per kind, and the notices under them.
constexpr int kSubtotalRows = 3;
constexpr double kSubtotalHeight = 3.2;
const char* const kKindCaptions[kSubtotalRows] = {"Subtotal Clientes", "Subtotal Fornecedores",
                                                  "Subtotal Ambos"};

QString subtotalName(int row, const char* field)
{
    return QStringLiteral("ppSubtotal%1_%2").arg(row + 1).arg(QString::fromLatin1(field));
}

// Below `top` of the summary band: a caption and the amounts of each column (with their
// letter where signed) for every kind, the legend of the signs, then one wrapped line for the
// notices.
void addSubtotals(Band& summary, double top, double width, const std::vector<AmountColumn>& columns,
                  const QString& legend)
{
    const TextStyle caption(Font::arial(6).withBold());
    const TextStyle amount(Font::arial(6).withBold(), Align::Right);
    for (int k = 0; k < kSubtotalRows; ++k) {
        const double y = top + k * kSubtotalHeight;
        summary.add<Label>(QStringLiteral("ppSubtotal%1").arg(k + 1), QRectF(0, y, 40, 2.8),
                           QString::fromUtf8(kKindCaptions[k]), caption);
        for (const AmountColumn& c : columns) {
            summary.add<Label>(
                subtotalName(k, c.field),
                QRectF(c.left - 4, y,
                       c.width + 4 - (c.signed_ ? kSignShift + kSignGap : kSignShift), 2.8),
                QString(), amount);
            if (c.signed_)
                summary.add<Label>(subtotalName(k, c.field) + QStringLiteral("Sinal"),
                                   QRectF(c.left + c.width - kSignShift, y, kSignWidth, 2.8),
                                   QString(), TextStyle(Font::arial(6).withBold()));
        }
    }
    // What the signs mean, then the search's notices.
    const double below = top + kSubtotalRows * kSubtotalHeight;
    signLegend(summary, legend, below + 0.2, width);
    summary.add<Label>(QStringLiteral("ppNaoListado"), QRectF(0, below + 2.8, width, 3.0),
                       QString(), TextStyle(Font::arial(7).withItalic()).withWrap());
}

} // namespace

void buildRelatorio(Report& r)
{
    r.pageSetup().paper = QSizeF(210, 297);
    r.pageSetup().orientation = Orientation::Landscape;
    r.pageSetup().margins = Margins{6.35, 6.35, 6.35, 6.35};
    const Geometry& g = kDetailed;

    Band& header = r.header();
    header.setHeight(53.2);
    headerTop(header, g, "ppImage2", "ppLabel1",
              {QStringLiteral("ppLblEmpresa"), QStringLiteral("txtFilial"),
               QStringLiteral("ppLblPeriodo"), QStringLiteral("ppLabelDataBase"),
               QStringLiteral("ppLabel23"), QStringLiteral("ppLabel26"),
               QStringLiteral("LabelEspecies")},
              {QStringLiteral("ppckbAdiantamento"), QStringLiteral("ppckbSomenteDif"),
               QStringLiteral("ppckbFacorecidoSemSaldo")},
              QStringLiteral("ppckbCliente"), QStringLiteral("ppCkbFornecedor"));

    // Debits and credits are amounts without sign; balances and the differences of balances
    // carry their C/D letter, the differences of debits and of credits their minus, so a
    // printed total always equals the signed sum of the rows above it.
    const auto& columns = kDetailedAmounts;

    // Group captions over their columns, then the column captions between two rules.
    const TextStyle group(Font::arial(7).withItalic(), Align::Center);
    rule(header, QStringLiteral("ppLineGrupos"), 44.6, 43.1, g.width);
    const struct
    {
        const char* text;
        double from;
        double to;
    } groups[] = {
        {"Financeiro", 43.1, 118.0}, {"Contabilidade", 119.7, 199.0}, {"Diferenças", 201.9, 275.4}};
    int n = 0;
    std::vector<double> rulesX; // the vertical rules, repeated down every row
    double previousEnd = 0;     // where the previous group's last amount ends
    for (const auto& grp : groups) {
        header.add<Label>(QStringLiteral("ppLabelGrupo%1").arg(++n),
                          QRectF(grp.from, 45.2, grp.to - grp.from, 3.2),
                          QString::fromUtf8(grp.text), group);
        // Between groups, midway between the last C/D letter and the next amount.
        const double x =
            n == 1 ? grp.from - 0.5 : (previousEnd - kSignShift + kSignWidth + grp.from) / 2;
        previousEnd = grp.to;
        verticalRule(header, QStringLiteral("ppLineGrupo%1").arg(n), x, 44.6, 52.7);
        rulesX.push_back(x);
    }
    verticalRule(header, QStringLiteral("ppLineGrupoFim"), 276.5, 44.6, 52.7);
    rulesX.push_back(276.5);
    rule(header, QStringLiteral("ppLineTituloTopo"), 48.7, 0, g.width);
    rule(header, QStringLiteral("ppLineTituloBase"), 52.7, 0, g.width);
    const TextStyle title(Font::arial(7), Align::Right);
    // The code gives up a few millimetres (six digits still fit) to the row's kind.
    header.add<Label>(QStringLiteral("ppTituloCodigo"), QRectF(0, 49.2, 7.6, 3.2),
                      QString::fromUtf8("Código"), title);
    header.add<Label>(QStringLiteral("ppTituloRazao"), QRectF(8.2, 49.2, 29, 3.2),
                      QString::fromUtf8("Razão Social"), TextStyle(Font::arial(7)));
    header.add<Label>(QStringLiteral("ppTituloTipo"), QRectF(38.1, 49.2, 4.7, 3.2),
                      QStringLiteral("Tipo"), TextStyle(Font::arial(6)));
    static const char* const titles[] = {"Anterior", "Débitos", "Créditos", "Atual"};
    for (int i = 0; i < 12; ++i) {
        const AmountColumn& c = columns[i];
        // Captions stop short of the C/D column, so the rules between columns stay clear.
        header.add<Label>(QStringLiteral("ppTitulo%1").arg(i + 1),
                          QRectF(c.left, 49.2, c.width - 0.6, 3.2),
                          QString::fromUtf8(titles[i % 4]), title);
        if (i % 4 != 0) {
            const AmountColumn& before = columns[i - 1];
            const double end =
                before.left + before.width + (before.signed_ ? kSignWidth - kSignShift : 0);
            verticalRule(header, QStringLiteral("ppLineColuna%1").arg(i + 1), (end + c.left) / 2,
                         48.7, 52.7);
            rulesX.push_back((end + c.left) / 2);
        }
    }
    header.add<Label>(QStringLiteral("ppTituloStatus"), QRectF(277.0, 49.4, 6.8, 3.0),
                      QStringLiteral("Status"), TextStyle(Font::arial(6), Align::Center));

    Band& detail = r.detail();
    detail.setHeight(2.9);
    detail.setDynamicHeight(true);
    const TextStyle text6(Font::arial(6));
    const TextStyle right6(Font::arial(6), Align::Right);
    detail.add<DataText>(QStringLiteral("ppDBCodigo"), QRectF(0, 0.2, 7.6, 2.6),
                         QStringLiteral("CODIGO"), QString(), right6);
    // A client and a different supplier may share a code: the kind, abbreviated, tells
    // their rows apart at the right end of the name's column.
    detail.add<DataText>(QStringLiteral("ppDBRazaoSocial"), QRectF(8.2, 0.2, 29.7, 2.6),
                         QStringLiteral("RAZAO_SOCIAL"), QString(), text6);
    detail.add<KindAbbreviation>(QStringLiteral("ppDBTipo"), QRectF(38.1, 0.2, 4.7, 2.6), text6);
    for (const AmountColumn& c : columns) {
        detail.add<DataText>(
            QString::fromLatin1(c.name),
            QRectF(c.left, 0.2, c.width - (c.signed_ ? kSignShift + kSignGap : kSignShift), 2.6),
            QString::fromLatin1(c.field), c.minus ? kSignedAmount : kAmount, right6);
        if (c.signed_)
            detail.add<FieldSign>(QString::fromLatin1(c.name) + QStringLiteral("Sinal"),
                                  QRectF(c.left + c.width - kSignShift, 0.2, kSignWidth, 2.6),
                                  QString::fromLatin1(c.field), text6);
    }
    detail.add<DataText>(QStringLiteral("ppTxtStatus"), QRectF(277.0, 0.2, 6.1, 2.6),
                         QStringLiteral("STATUS"), QString(),
                         TextStyle(Font::arial(6), Align::Center));
    for (size_t i = 0; i < rulesX.size(); ++i)
        verticalRule(detail, QStringLiteral("ppLineDetalhe%1").arg(i + 1), rulesX[i], 0, 2.9);

    Band& summary = r.summary();
    summary.setHeight(4.8);
    summary.setDynamicHeight(true);
    rule(summary, QStringLiteral("ppLineTotalTopo"), 0.3, 0, g.width);
    rule(summary, QStringLiteral("ppLineTotalBase"), 4.5, 0, g.width);
    summary.add<Label>(QStringLiteral("ppLabelTotalGeral"), QRectF(0, 0.9, 30, 3.2),
                       QStringLiteral("Total Geral"), TextStyle(Font::arial(7).withBold()));
    const TextStyle bold6(Font::arial(6).withBold(), Align::Right);
    const TextStyle boldSign(Font::arial(6).withBold());
    for (const AmountColumn& c : columns) {
        auto& sum = summary.add<CalcField>(
            QString::fromLatin1(c.name) + QStringLiteral("Total"),
            QRectF(c.left - 4, 1.0, c.width + 4 - (c.signed_ ? kSignShift + kSignGap : kSignShift),
                   2.8),
            CalcField::Kind::Sum, QString::fromLatin1(c.field), c.minus ? kSignedAmount : kAmount,
            bold6);
        if (c.signed_)
            summary.add<CalcSign>(QString::fromLatin1(c.name) + QStringLiteral("TotalSinal"),
                                  QRectF(c.left + c.width - kSignShift, 1.0, kSignWidth, 2.8), sum,
                                  boldSign);
    }
    summary.add<Label>(QStringLiteral("ppLabelTotalLiquido"), QRectF(15.5, 1.1, 20, 3.0),
                       QString::fromUtf8("(líquido)"), TextStyle(Font::arial(6).withItalic()));
    addSubtotals(summary, 5.0, g.width,
                 std::vector<AmountColumn>(std::begin(columns), std::end(columns)),
                 QString::fromUtf8(kDetailedLegend));

    footer(r.footer(), g.width, 100, 190);
    colourStatus(r, QStringLiteral("ppTxtStatus"), QStringLiteral("STATUS"));
}

void addCauseLines(Report& r)
{
    TextStyle italic(Font::arial(6));
    italic.font.italic = true;
    italic.wordWrap = italic.stretch = true;
    auto& lines =
        r.detail().add<DataText>(QStringLiteral("ppDBCausas"), QRectF(8.2, 2.9, 265.4, 2.6),
                                 QString::fromLatin1(kCauseLinesField), QString(), italic);
    lines.setVisible(false);
    // Shown, and the row grown, only under a row that has causes.
    const BandHandler before = r.detail().beforePrint();
    r.detail().setBeforePrint([before, &lines](const Dataset& row) {
        if (before)
            before(row);
        lines.setVisible(!row.value(QString::fromLatin1(kCauseLinesField)).isNull());
    });
}

void buildReportSaldo(Report& r)
{
    r.pageSetup().paper = QSizeF(210, 297);
    r.pageSetup().orientation = Orientation::Portrait;
    r.pageSetup().margins = Margins{6.35, 6.35, 6.35, 6.35};
    const Geometry& g = kBalances;

    Band& header = r.header();
    header.setHeight(48.9);
    headerTop(header, g, "ppImage1", "ppLabel31",
              {QStringLiteral("txtEmpresa"), QStringLiteral("txtFilialSaldo"),
               QStringLiteral("txtPeriodo"), QStringLiteral("txtDataBase"),
               QStringLiteral("txtContaContabil"), QStringLiteral("txtEntidadeSaldo"),
               QStringLiteral("txtEspecie")},
              {QStringLiteral("chkIncluirTitulosSaldo"), QStringLiteral("chkStatusDifSaldo"),
               QStringLiteral("chkIncluirEntidadeSaldo")},
              QStringLiteral("chkClienteSaldo"), QStringLiteral("chkFornecedorSaldo"));

    rule(header, QStringLiteral("ppLineTituloTopo"), 44.5, 0, g.width);
    rule(header, QStringLiteral("ppLineTituloBase"), 48.4, 0, g.width);
    const TextStyle title(Font::arial(7));
    const TextStyle titleRight(Font::arial(7), Align::Right);
    header.add<Label>(QStringLiteral("ppTituloCodigo"), QRectF(0, 45.0, 10.8, 3.2),
                      QString::fromUtf8("Código"), titleRight);
    header.add<Label>(QStringLiteral("ppTituloRazao"), QRectF(11.6, 45.0, 60, 3.2),
                      QString::fromUtf8("Razão Social"), title);
    header.add<Label>(QStringLiteral("ppTituloTipo"), QRectF(98.0, 45.0, 13.5, 3.2),
                      QStringLiteral("Tipo"), title);
    header.add<Label>(QStringLiteral("ppTituloSaldoFinanceiro"), QRectF(112.7, 45.0, 22.2, 3.2),
                      QStringLiteral("Saldo Financeiro"), titleRight);
    header.add<Label>(QStringLiteral("ppTituloSaldoContabil"), QRectF(137.1, 45.0, 23.3, 3.2),
                      QString::fromUtf8("Saldo Contábil"), titleRight);
    header.add<Label>(QStringLiteral("ppTituloDiferenca"), QRectF(162.5, 45.0, 20.9, 3.2),
                      QString::fromUtf8("Diferença"), titleRight);
    header.add<Label>(QStringLiteral("ppTituloStatus"), QRectF(186.3, 45.0, 11.0, 3.2),
                      QStringLiteral("Status"), title);

    Band& detail = r.detail();
    detail.setHeight(2.8);
    detail.setDynamicHeight(true);
    const TextStyle text6(Font::arial(6));
    const TextStyle right6(Font::arial(6), Align::Right);
    detail.add<DataText>(QStringLiteral("ppDBCodigo"), QRectF(0, 0.15, 10.8, 2.6),
                         QStringLiteral("CODIGO"), QString(), right6);
    // The row's kind (Cliente, Fornecedor, Ambos) takes the right end of the name's column:
    // a client and a different supplier may share a code.
    detail.add<DataText>(QStringLiteral("ppDBRazaoSocial"), QRectF(11.6, 0.15, 85.8, 2.6),
                         QStringLiteral("RAZAO_SOCIAL"), QString(), text6);
    detail.add<DataText>(QStringLiteral("ppDBTipo"), QRectF(98.0, 0.15, 13.5, 2.6),
                         QStringLiteral("TIPO"), QString(), text6);
    const struct
    {
        const char* name;
        const char* field;
        double left;
        double width;
    } amounts[] = {
        {"ppDBSaldoFinanceiro", "VALOR_ATUAL_FINANCEIRO", 112.7, 22.2},
        {"ppDBSaldoContabil", "VALOR_ATUAL_CONTABIL", 137.1, 23.3},
        {"ppDBDiferenca", "DIFERENCA_SALDO", 162.5, 20.9},
    };
    for (const auto& a : amounts) {
        detail.add<DataText>(QString::fromLatin1(a.name),
                             QRectF(a.left, 0.15, a.width - kSignGap, 2.6),
                             QString::fromLatin1(a.field), kAmount, right6);
        detail.add<FieldSign>(QString::fromLatin1(a.name) + QStringLiteral("Sinal"),
                              QRectF(a.left + a.width, 0.15, kSignWidth, 2.6),
                              QString::fromLatin1(a.field), text6);
    }
    detail.add<DataText>(QStringLiteral("ppDBText29"), QRectF(186.3, 0.15, 11.0, 2.6),
                         QStringLiteral("STATUS_SALDO"), QString(), text6);

    Band& summary = r.summary();
    summary.setHeight(4.2);
    summary.setDynamicHeight(true);
    rule(summary, QStringLiteral("ppLineTotalTopo"), 0.2, 0, g.width);
    rule(summary, QStringLiteral("ppLineTotalBase"), 3.9, 0, g.width);
    summary.add<Label>(QStringLiteral("ppLabelTotal"), QRectF(0, 0.6, 30, 3.2),
                       QStringLiteral("TOTAL"), TextStyle(Font::arial(7).withBold()));
    const TextStyle bold6(Font::arial(6).withBold(), Align::Right);
    const TextStyle boldSign(Font::arial(6).withBold());
    // Each total is the sum of the rows printed above it, with the letter of that sum.
    const struct
    {
        const char* name;
        const char* field;
        double left;
        double width;
    } totals[] = {
        {"ppDBSaldoFinanceiroTotal", "VALOR_ATUAL_FINANCEIRO", 108.7, 26.2},
        {"ppDBSaldoContabilTotal", "VALOR_ATUAL_CONTABIL", 133.1, 27.3},
        {"ppDBDiferencaTotal", "DIFERENCA_SALDO", 158.5, 24.9},
    };
    for (const auto& t : totals) {
        auto& sum = summary.add<CalcField>(
            QString::fromLatin1(t.name), QRectF(t.left, 0.7, t.width - kSignGap, 2.8),
            CalcField::Kind::Sum, QString::fromLatin1(t.field), kAmount, bold6);
        summary.add<CalcSign>(QString::fromLatin1(t.name) + QStringLiteral("Sinal"),
                              QRectF(t.left + t.width, 0.7, kSignWidth, 2.8), sum, boldSign);
    }

    summary.add<Label>(QStringLiteral("ppLabelTotalLiquido"), QRectF(10.5, 0.8, 40, 3.0),
                       QString::fromUtf8("(líquido de clientes e fornecedores)"),
                       TextStyle(Font::arial(6).withItalic()));
    std::vector<AmountColumn> subtotalColumns;
    for (const auto& t : totals)
        subtotalColumns.push_back({t.name, t.field, true, t.left + 4, t.width - 4});
    addSubtotals(summary, 4.4, g.width, subtotalColumns, QString::fromUtf8(kBalancesLegend));

    footer(r.footer(), g.width, 62, 118);
    colourStatus(r, QStringLiteral("ppDBText29"), QStringLiteral("STATUS_SALDO"));
}

QString printedBalance(const core::Decimal& amount)
{
    const QString letter = signLetter(amount);
    const QString text = formatNumber(kAmount, amount.rounded(2), FormatSettings::brazilian());
    return letter.isEmpty() ? text : text + u' ' + letter;
}

QString printedDifference(const core::Decimal& amount)
{
    return formatNumber(kSignedAmount, amount.rounded(2), FormatSettings::brazilian());
}

QString abbreviatedKind(const QString& kind)
{
    if (kind == QLatin1String("Cliente"))
        return QStringLiteral("Cli");
    if (kind == QLatin1String("Fornecedor"))
        return QStringLiteral("For");
    if (kind == QLatin1String("Ambos"))
        return QStringLiteral("Amb");
    return kind;
}

void applyTotals(Report& r, bool balances, const balance::ComparisonTotals& totals,
                 const QStringList& notices)
{
    // Each amount's field, and whether it prints with its minus (as its column does).
    std::vector<std::pair<const char*, bool>> fields;
    if (balances)
        for (const char* field : kBalanceAmounts)
            fields.emplace_back(field, false);
    else
        for (const AmountColumn& c : kDetailedAmounts)
            fields.emplace_back(c.field, c.minus);
    for (int k = 0; k < kSubtotalRows; ++k) {
        const bool shown = k < totals.byKind.size();
        r.element<Label>(QStringLiteral("ppSubtotal%1").arg(k + 1)).setVisible(shown);
        if (shown)
            r.element<Label>(QStringLiteral("ppSubtotal%1").arg(k + 1))
                .setText(QStringLiteral("Subtotal ") + totals.byKind[k].caption);
        const balance::ComparisonRow row =
            shown ? totals.byKind[k].asRow() : balance::ComparisonRow{};
        for (const auto& [field, minus] : fields) {
            auto& amount = r.element<Label>(subtotalName(k, field));
            amount.setVisible(shown);
            const int column = balance::ComparisonColumns::resultIndex(QString::fromLatin1(field));
            const balance::ComparisonCell cell =
                balance::ComparisonColumns::result().at(column).cell(row, totals);
            const core::Decimal value = std::get<core::Decimal>(cell);
            const bool isSigned =
                r.findElement(subtotalName(k, field) + QStringLiteral("Sinal")) != nullptr;
            amount.setText(minus ? formatNumber(kSignedAmount, value, FormatSettings::brazilian())
                                 : formatNumber(kAmount, isSigned ? value : value.abs(),
                                                FormatSettings::brazilian()));
            if (isSigned) {
                auto& sign = r.element<Label>(subtotalName(k, field) + QStringLiteral("Sinal"));
                sign.setVisible(shown);
                sign.setText(signLetter(value));
            }
        }
    }
    auto& leftOut = r.element<Label>(QStringLiteral("ppNaoListado"));
    leftOut.setText(notices.join(u'\n'));
    leftOut.setVisible(!notices.isEmpty());
}

QString logoElement(bool balancesLayout)
{
    return balancesLayout ? QStringLiteral("ppImage1") : QStringLiteral("ppImage2");
}

void applyEchoes(Report& r, bool balances, const ConferenceEchoes& e)
{
    auto label = [&r](const char* name) -> Label& {
        return r.element<Label>(QString::fromLatin1(name));
    };
    auto box = [&r](const char* name) -> CheckBoxElement& {
        return r.element<CheckBoxElement>(QString::fromLatin1(name));
    };
    // A saved file names the report, its layout, the company and the period.
    r.info().title =
        QStringLiteral("FIN051 - Conferência Financeiro X Contábil (%1) - %2 - %3")
            .arg(balances ? QStringLiteral("Somente Saldos") : QStringLiteral("Detalhado"),
                 e.empresa, e.periodo);
    label(balances ? "txtEmpresa" : "ppLblEmpresa").setText(e.empresa);
    label(balances ? "txtFilialSaldo" : "txtFilial").setText(e.filiais);
    label(balances ? "txtPeriodo" : "ppLblPeriodo").setText(e.periodo);
    label(balances ? "txtContaContabil" : "ppLabel23").setText(e.contas);
    label(balances ? "txtEntidadeSaldo" : "ppLabel26").setText(e.entidade);
    label(balances ? "txtDataBase" : "ppLabelDataBase").setText(e.dataBase);
    label(balances ? "txtEspecie" : "LabelEspecies").setText(e.especies);
    box(balances ? "chkClienteSaldo" : "ppckbCliente").setChecked(e.clientes);
    box(balances ? "chkFornecedorSaldo" : "ppCkbFornecedor").setChecked(e.fornecedores);
    box(balances ? "chkIncluirTitulosSaldo" : "ppckbAdiantamento").setChecked(e.adiantamento);
    box(balances ? "chkStatusDifSaldo" : "ppckbSomenteDif").setChecked(e.somenteDif);
    box(balances ? "chkIncluirEntidadeSaldo" : "ppckbFacorecidoSemSaldo")
        .setChecked(e.favorecidoSemSaldo);
}

} // namespace finctb::layouts
