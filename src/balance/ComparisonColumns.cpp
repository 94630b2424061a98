/*
 * Describes the comparison's columns in two ways. One table pairs each statement column with a
 * function that computes its cell from a row and the totals, so the statement's result can be
 * rebuilt from typed rows. The other lists the columns a view shows, with captions and coloured
 * bands, and names its fields as the first table does, so resultIndex links a shown column to its
 * cell function. Cells hold either a decimal or a text, and cellValue and cellText turn them into
 * what a view or file needs.
 */
#include "balance/ComparisonColumns.h"

#include <QHash>

namespace finctb::balance {

namespace {

using Row = ComparisonRow;
using Totals = ComparisonTotals;

// Turns a code into a decimal, so the numeric columns share one cell type and the conversions
// below have only two cases to handle.
ComparisonCell number(qint64 value)
{
    return core::Decimal::fromInteger(value);
}

// The statement's columns in its order. The totals and their signs are those of the rows the
// result holds, as the statement computes them after its final filter.
const QList<ResultColumn> kResult{
    {"CODIGO", true, [](const Row& r, const Totals&) { return number(r.code); }},
    {"RAZAO_SOCIAL", false, [](const Row& r, const Totals&) -> ComparisonCell { return r.name; }},
    {"VALOR_ANTERIOR_FINANCEIRO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.financial.opening; }},
    {"VALOR_CREDITO_FINANCEIRO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.financial.credits; }},
    {"VALOR_DEBITO_FINANCEIRO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.financial.debits; }},
    {"VALOR_ATUAL_FINANCEIRO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.financial.closing; }},
    {"SINAL_ANTERIOR_FINANCEIRO", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return signText(r.financial.opening); }},
    {"SINAL_ATUAL_FINANCEIRO", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return signText(r.financial.closing); }},
    {"SINAL_TOTAL_ANT_FINANCEIRO", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.financial.opening); }},
    {"SINAL_TOTAL_AT_FINANCEIRO", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.financial.closing); }},
    {"CODIGO_ANALITICO", true, [](const Row& r, const Totals&) { return number(r.analyticCode); }},
    {"VALOR_ANTERIOR_CONTABIL", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.ledger.opening; }},
    {"VALOR_CREDITO_CONTABIL", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.ledger.credits; }},
    {"VALOR_DEBITO_CONTABIL", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.ledger.debits; }},
    {"VALOR_ATUAL_CONTABIL", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.ledger.closing; }},
    {"SINAL_ANTERIOR_CONTABIL", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return signText(r.ledger.opening); }},
    {"SINAL_ATUAL_CONTABIL", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return signText(r.ledger.closing); }},
    {"SINAL_TOTAL_ANT_CONTABIL", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.ledger.opening); }},
    {"SINAL_TOTAL_AT_CONTABIL", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.ledger.closing); }},
    {"STATUS", false, [](const Row& r, const Totals&) -> ComparisonCell { return r.status; }},
    {"STATUS_SALDO", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.closingStatus; }},
    {"DIFERENCA_SALDO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.closingDifference(); }},
    {"USUARIO", false, [](const Row& r, const Totals&) -> ComparisonCell { return r.user; }},
    {"SINAL_DIFERENCA_SALDO", false,
     [](const Row& r, const Totals&) -> ComparisonCell { return signText(r.closingDifference()); }},
    {"VALOR_ATUAL_FINANCEIRO_TOTAL", true,
     [](const Row&, const Totals& t) -> ComparisonCell { return t.financial.closing; }},
    {"VALOR_ATUAL_CONTABIL_TOTAL", true,
     [](const Row&, const Totals& t) -> ComparisonCell { return t.ledger.closing; }},
    {"DIFERENCA_SALDO_TOTAL", true,
     [](const Row&, const Totals& t) -> ComparisonCell {
         // Taken from the two closing totals, so it is a net figure: differences of +10 and -10 in
         // two rows cancel to 0 here, though both rows differ.
         return t.financial.closing - t.ledger.closing;
     }},
    {"SINAL_DIF_FINANCEIRO_TOTAL", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.financial.closing); }},
    {"SINAL_DIF_CONTABIL_TOTAL", false,
     [](const Row&, const Totals& t) -> ComparisonCell { return signText(t.ledger.closing); }},
    {"SINAL_DIFERENCA_SALDO_TOTAL", false,
     [](const Row&, const Totals& t) -> ComparisonCell {
         // Repeats the subtraction of DIFERENCA_SALDO_TOTAL so that the sign belongs to that
         // amount; change both together.
         return signText(t.financial.closing - t.ledger.closing);
     }},
    {"DIFF_CREDITO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.difference().credits; }},
    {"DIFF_DEBITO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.difference().debits; }},
    {"DIFF_VALOR_INICIO", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.difference().opening; }},
    {"DIFF_VALOR_FINAL", true,
     [](const Row& r, const Totals&) -> ComparisonCell { return r.difference().closing; }},
    {"SINAL_DIFF_VALOR_INICIO", false,
     [](const Row& r, const Totals&) -> ComparisonCell {
         // The sign comes from the same difference as DIFF_VALOR_INICIO, so the two columns cannot
         // disagree.
         return signText(r.difference().opening);
     }},
    {"SINAL_DIFF_VALOR_FINAL", false,
     [](const Row& r, const Totals&) -> ComparisonCell {
         return signText(r.difference().closing);
     }},
    {"TIPO", false, [](const Row& r, const Totals&) -> ComparisonCell { return r.kind; }},
};

} // namespace

// The entries must stand in the order of the Band values, because band() uses the value as a
// position. An entry with a default QColor, which is invalid, sets no colour, and a view should
// test isValid() before painting with it.
const QList<BandStyle>& ComparisonColumns::bands()
{
    static const QList<BandStyle> bands{
        {Band::Counterpart, QString(), QColor()},
        {Band::Financial, QStringLiteral("Financeiro"), QColor(167, 243, 186)},
        {Band::Ledger, QStringLiteral("Contabil"), QColor(148, 201, 254)},
        {Band::Difference, QStringLiteral("Diferença"), QColor(231, 116, 113)},
        {Band::Cause, QStringLiteral("Causa"), QColor()},
    };
    return bands;
}

const BandStyle& ComparisonColumns::band(Band band)
{
    // The reference stays good after the call, since it leads into the static list. A Band value
    // without an entry in bands() would be out of range, so a new band needs its entry there
    // first.
    return bands().at(int(band));
}

const QList<ShownColumn>& ComparisonColumns::shown()
{
    // Built once by the lambda on the first call: four columns that identify the counterpart, then
    // twelve amounts in three groups of four.
    static const QList<ShownColumn> columns = [] {
        QList<ShownColumn> c{
            {QStringLiteral("CODIGO"), QStringLiteral("Código"), Band::Counterpart},
            {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), Band::Counterpart},
            {QStringLiteral("TIPO"), QStringLiteral("Tipo"), Band::Counterpart},
            {QStringLiteral("STATUS"), QStringLiteral("Status"), Band::Counterpart},
        };
        // One set of captions serves all three groups, so each group of amounts below must keep
        // this order: opening, debits, credits, closing.
        const QStringList captions{QStringLiteral("Inicio"), QStringLiteral("Débito"),
                                   QStringLiteral("Crédito"), QStringLiteral("Final")};
        // Debits come before credits here, while the statement's columns have credits first. Cells
        // must therefore be found by field name through resultIndex, not by position.
        const QStringList amounts{QStringLiteral("VALOR_ANTERIOR_FINANCEIRO"),
                                  QStringLiteral("VALOR_DEBITO_FINANCEIRO"),
                                  QStringLiteral("VALOR_CREDITO_FINANCEIRO"),
                                  QStringLiteral("VALOR_ATUAL_FINANCEIRO"),
                                  QStringLiteral("VALOR_ANTERIOR_CONTABIL"),
                                  QStringLiteral("VALOR_DEBITO_CONTABIL"),
                                  QStringLiteral("VALOR_CREDITO_CONTABIL"),
                                  QStringLiteral("VALOR_ATUAL_CONTABIL"),
                                  QStringLiteral("DIFF_VALOR_INICIO"),
                                  QStringLiteral("DIFF_DEBITO"),
                                  QStringLiteral("DIFF_CREDITO"),
                                  QStringLiteral("DIFF_VALOR_FINAL")};
        // The position gives both caption and band: i % 4 picks the caption and 1 + i / 4 the
        // band, the 1 skipping Counterpart. For i = 6, VALOR_CREDITO_CONTABIL, that is caption 2,
        // "Crédito", and band 2, Ledger. This relies on Financial, Ledger and Difference being 1,
        // 2 and 3, and on whole groups of four. The Cause band gets no column here.
        for (int i = 0; i < amounts.size(); ++i)
            c.append({amounts[i], captions[i % 4], Band(1 + i / 4), true});
        return c;
    }();
    return columns;
}

const QList<ResultColumn>& ComparisonColumns::result()
{
    // The table is a namespace-scope object, set up during static initialisation, so the static
    // initialisers of other source files cannot count on it being filled.
    return kResult;
}

// Upper and lower case are treated alike: "codigo" and "CODIGO" both give 0. An unknown name gives
// -1, which the caller must test before using it as an index.
int ComparisonColumns::resultIndex(const QString& field)
{
    // The hash is filled from the table itself, so a column that is added or moved there needs no
    // change here. Names must stay unique, or the later column would hide the earlier one.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int c = 0; c < kResult.size(); ++c)
            h.insert(kResult[c].field.toUpper(), c);
        return h;
    }();
    return index.value(field.toUpper(), -1);
}

// A decimal becomes a double, so the variant compares and sorts as a number rather than as text. A
// double cannot hold every decimal fraction exactly, 0.1 for one, so sums and equality checks
// belong on the Decimal.
QVariant cellValue(const ComparisonCell& cell)
{
    if (const auto* d = std::get_if<core::Decimal>(&cell))
        return d->toDouble();
    // Reached only when the cell is no decimal. std::get throws if it is not a QString either, so
    // a further alternative in ComparisonCell needs its own branch here and in cellText.
    return std::get<QString>(cell);
}

// Formats the decimal directly, without passing through a double as cellValue does, so no binary
// rounding enters the text.
QString cellText(const ComparisonCell& cell)
{
    if (const auto* d = std::get_if<core::Decimal>(&cell))
        return d->toString();
    return std::get<QString>(cell);
}

} // namespace finctb::balance
