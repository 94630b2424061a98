/*
 * Supplies the fixed layout of the comparison sheet as two constant lists, built on first use and
 * shared by later calls. The lists are tied by position: a column's band number is an index into
 * the band list, so reordering or inserting a band moves columns under another title and colour.
 */
#include "balance/ComparisonSheet.h"

namespace finctb::balance {

const QList<sheet::TableBand>& comparisonSheetBands()
{
    // Entry 0 is the untitled, uncoloured band that the four identifying columns point to; the
    // amount columns use 1 to 3.
    static const QList<sheet::TableBand> bands{
        {QString(), QColor()},
        {QStringLiteral("Financeiro"), QColor(167, 243, 186)},
        {QStringLiteral("Contabil"), QColor(148, 201, 254)},
        {QStringLiteral("Diferença"), QColor(231, 116, 113)},
    };
    return bands;
}

const QList<ComparisonSheetColumn>& comparisonSheetColumns()
{
    static const QList<ComparisonSheetColumn> columns = [] {
        QList<ComparisonSheetColumn> c{
            {QStringLiteral("CODIGO"), QStringLiteral("Código"), 0, false},
            {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 0, false},
            {QStringLiteral("TIPO"), QStringLiteral("Tipo"), 0, false},
            {QStringLiteral("STATUS"), QStringLiteral("Status"), 0, false},
        };
        const QStringList captions{QStringLiteral("Inicio"), QStringLiteral("Débito"),
                                   QStringLiteral("Crédito"), QStringLiteral("Final")};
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
        // The amounts come in runs of four, in caption order, so the position gives both caption
        // and band. For i = 6, VALOR_CREDITO_CONTABIL, 6 % 4 = 2 picks "Crédito" and 1 + 6 / 4 = 2
        // picks "Contabil". An amount added out of this pattern would shift those after it.
        for (int i = 0; i < amounts.size(); ++i)
            c.append({amounts[i], captions[i % 4], 1 + i / 4, true});
        return c;
    }();
    return columns;
}

} // namespace finctb::balance
