#include "balance/BalanceStatement.h"

#include "balance/BalanceFragments.h"

namespace finctb::balance {

namespace {

using fragments::sign;

// Step 11: financial and accounting figures side by side, with signs, totals before the
// final filter and the status columns (result columns 1 to 23).
QString comparison()
{
    return QStringList{
        QStringLiteral("SELECT TMP3.CODIGO, TMP3.RAZAO_SOCIAL, TMP3.VALOR_ANTERIOR_FINANCEIRO,"),
        QStringLiteral("       TMP3.VALOR_CREDITO_FINANCEIRO, TMP3.VALOR_DEBITO_FINANCEIRO, "
                       "TMP3.VALOR_ATUAL_FINANCEIRO,"),
        QStringLiteral("       ") + sign(QStringLiteral("TMP3.VALOR_ANTERIOR_FINANCEIRO")) +
            QStringLiteral(" SINAL_ANTERIOR_FINANCEIRO,"),
        QStringLiteral("       ") + sign(QStringLiteral("TMP3.VALOR_ATUAL_FINANCEIRO")) +
            QStringLiteral(" SINAL_ATUAL_FINANCEIRO,"),
        QStringLiteral("       ") +
            sign(QStringLiteral("SUM(TMP3.VALOR_ANTERIOR_FINANCEIRO) OVER ()")) +
            QStringLiteral(" SINAL_TOTAL_ANT_FINANCEIRO,"),
        QStringLiteral("       ") +
            sign(QStringLiteral("SUM(TMP3.VALOR_ATUAL_FINANCEIRO) OVER ()")) +
            QStringLiteral(" SINAL_TOTAL_AT_FINANCEIRO,"),
        QStringLiteral("       COALESCE(CON.CODIGO_ANALITICO, TMP3.CODIGO) CODIGO_ANALITICO,"),
        QStringLiteral("       COALESCE(CON.VALOR_ANTERIOR_CONTABIL, 0) VALOR_ANTERIOR_CONTABIL,"),
        QStringLiteral("       COALESCE(CON.VALOR_CREDITO_CONTABIL, 0) VALOR_CREDITO_CONTABIL,"),
        QStringLiteral("       COALESCE(CON.VALOR_DEBITO_CONTABIL, 0) VALOR_DEBITO_CONTABIL,"),
        QStringLiteral("       COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) VALOR_ATUAL_CONTABIL,"),
        QStringLiteral("       ") + sign(QStringLiteral("CON.VALOR_ANTERIOR_CONTABIL")) +
            QStringLiteral(" SINAL_ANTERIOR_CONTABIL,"),
        QStringLiteral("       ") + sign(QStringLiteral("CON.VALOR_ATUAL_CONTABIL")) +
            QStringLiteral(" SINAL_ATUAL_CONTABIL,"),
        QStringLiteral("       ") +
            sign(QStringLiteral("SUM(CON.VALOR_ANTERIOR_CONTABIL) OVER ()")) +
            QStringLiteral(" SINAL_TOTAL_ANT_CONTABIL,"),
        QStringLiteral("       ") + sign(QStringLiteral("SUM(CON.VALOR_ATUAL_CONTABIL) OVER ()")) +
            QStringLiteral(" SINAL_TOTAL_AT_CONTABIL,"),
        QStringLiteral("       CASE WHEN COALESCE(TMP3.VALOR_ANTERIOR_FINANCEIRO, 0) <> "
                       "COALESCE(CON.VALOR_ANTERIOR_CONTABIL, 0) THEN 'DIF'"),
        QStringLiteral("            WHEN COALESCE(TMP3.VALOR_DEBITO_FINANCEIRO, 0) <> "
                       "COALESCE(CON.VALOR_DEBITO_CONTABIL, 0) THEN 'DIF'"),
        QStringLiteral("            WHEN COALESCE(TMP3.VALOR_CREDITO_FINANCEIRO, 0) <> "
                       "COALESCE(CON.VALOR_CREDITO_CONTABIL, 0) THEN 'DIF'"),
        QStringLiteral("            WHEN COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) <> "
                       "COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) THEN 'DIF'"),
        QStringLiteral("            ELSE 'OK' END STATUS,"),
        QStringLiteral("       CASE WHEN COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) <> "
                       "COALESCE(CON.VALOR_ATUAL_CONTABIL, 0)"),
        QStringLiteral("            THEN 'DIF' ELSE 'OK' END STATUS_SALDO,"),
        QStringLiteral("       COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) - "
                       "COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) DIFERENCA_SALDO,"),
        // The connected (login) user, as the host's USER gives it, also under SET ROLE.
        QStringLiteral("       CAST(SESSION_USER AS TEXT) USUARIO"),
        QStringLiteral("  FROM (") + fragments::financialFigures() + QStringLiteral(") TMP3"),
        QStringLiteral("  LEFT JOIN (") + fragments::accountingFigures() +
            QStringLiteral(") CON ON TMP3.CODIGO = CON.CODIGO_ANALITICO"),
    }
        .join(u'\n');
}

// Step 12: the final filter and the totals after it (result columns 24 to 27).
QString filtered()
{
    const QString movement =
        QStringLiteral("TMP4.VALOR_CREDITO_FINANCEIRO + TMP4.VALOR_DEBITO_FINANCEIRO + "
                       "TMP4.VALOR_CREDITO_CONTABIL + TMP4.VALOR_DEBITO_CONTABIL > 0");
    return QStringList{
        QStringLiteral("SELECT TMP4.*,"),
        QStringLiteral(
            "       CASE WHEN TMP4.VALOR_ATUAL_FINANCEIRO = 0 THEN TMP4.SINAL_ATUAL_CONTABIL"),
        QStringLiteral("            ELSE ") + sign(QStringLiteral("TMP4.DIFERENCA_SALDO")) +
            QStringLiteral(" END SINAL_DIFERENCA_SALDO,"),
        QStringLiteral(
            "       SUM(TMP4.VALOR_ATUAL_FINANCEIRO) OVER () VALOR_ATUAL_FINANCEIRO_TOTAL,"),
        QStringLiteral("       SUM(TMP4.VALOR_ATUAL_CONTABIL) OVER () VALOR_ATUAL_CONTABIL_TOTAL,"),
        QStringLiteral("       SUM(TMP4.VALOR_ATUAL_FINANCEIRO) OVER () - "
                       "SUM(TMP4.VALOR_ATUAL_CONTABIL) OVER () "
                       "DIFERENCA_SALDO_TOTAL"),
        QStringLiteral("  FROM (") + comparison() + QStringLiteral(") TMP4"),
        QStringLiteral(" WHERE ((:FAVORECIDO_SEM_SALDO = 'N' AND (") + movement +
            QStringLiteral("))"),
        QStringLiteral("        OR (:FAVORECIDO_SEM_SALDO = 'S' AND ((") + movement +
            QStringLiteral(")"),
        QStringLiteral("            OR (COALESCE(TMP4.VALOR_ANTERIOR_FINANCEIRO, 0) + "
                       "COALESCE(TMP4.VALOR_ATUAL_FINANCEIRO, 0) <> 0)"),
        QStringLiteral("            OR (COALESCE(TMP4.VALOR_CREDITO_FINANCEIRO, 0) + "
                       "COALESCE(TMP4.VALOR_DEBITO_FINANCEIRO, 0) <> 0))))"),
        QStringLiteral(
            "   AND ((:STATUS_DIF = 0) OR ((:STATUS_DIF = 1) AND "
            "(CASE :LAYOUT WHEN 'D' THEN TMP4.STATUS ELSE TMP4.STATUS_SALDO END) = 'DIF'))"),
    }
        .join(u'\n');
}

// Steps 9 to 12 wrapped by the outermost level: result columns 28 to 36, the names as the
// windows read them, and the display order.
QStringList compose()
{
    const QStringList passThrough = balanceColumns().mid(0, 27);
    QStringList columns;
    for (const QString& name : passThrough)
        columns << QStringLiteral("TMP5.%1 \"%1\"").arg(name);
    columns << sign(QStringLiteral("TMP5.VALOR_ATUAL_FINANCEIRO_TOTAL")) +
                   QStringLiteral(" \"SINAL_DIF_FINANCEIRO_TOTAL\"")
            << sign(QStringLiteral("TMP5.VALOR_ATUAL_CONTABIL_TOTAL")) +
                   QStringLiteral(" \"SINAL_DIF_CONTABIL_TOTAL\"")
            << QStringLiteral("CASE WHEN TMP5.VALOR_ATUAL_FINANCEIRO_TOTAL = 0 THEN ") +
                   sign(QStringLiteral("TMP5.VALOR_ATUAL_CONTABIL_TOTAL")) +
                   QStringLiteral(" ELSE ") + sign(QStringLiteral("TMP5.DIFERENCA_SALDO_TOTAL")) +
                   QStringLiteral(" END \"SINAL_DIFERENCA_SALDO_TOTAL\"")
            << QStringLiteral(
                   "(TMP5.VALOR_CREDITO_FINANCEIRO - TMP5.VALOR_CREDITO_CONTABIL) \"DIFF_CREDITO\"")
            << QStringLiteral(
                   "(TMP5.VALOR_DEBITO_FINANCEIRO - TMP5.VALOR_DEBITO_CONTABIL) \"DIFF_DEBITO\"")
            << QStringLiteral("(TMP5.VALOR_ANTERIOR_FINANCEIRO - TMP5.VALOR_ANTERIOR_CONTABIL) "
                              "\"DIFF_VALOR_INICIO\"")
            << QStringLiteral(
                   "(TMP5.VALOR_ATUAL_FINANCEIRO - TMP5.VALOR_ATUAL_CONTABIL) \"DIFF_VALOR_FINAL\"")
            << sign(QStringLiteral(
                   "(TMP5.VALOR_ANTERIOR_FINANCEIRO - TMP5.VALOR_ANTERIOR_CONTABIL)")) +
                   QStringLiteral(" \"SINAL_DIFF_VALOR_INICIO\"")
            << sign(QStringLiteral("(TMP5.VALOR_ATUAL_FINANCEIRO - TMP5.VALOR_ATUAL_CONTABIL)")) +
                   QStringLiteral(" \"SINAL_DIFF_VALOR_FINAL\"");
    const QString text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(",\n       ")) +
                         QStringLiteral("\n  FROM (") + filtered() +
                         QStringLiteral(") TMP5\n ORDER BY TMP5.RAZAO_SOCIAL, TMP5.CODIGO");
    return text.split(u'\n');
}

} // namespace

const QStringList& balanceColumns()
{
    static const QStringList columns{
        QStringLiteral("CODIGO"),
        QStringLiteral("RAZAO_SOCIAL"),
        QStringLiteral("VALOR_ANTERIOR_FINANCEIRO"),
        QStringLiteral("VALOR_CREDITO_FINANCEIRO"),
        QStringLiteral("VALOR_DEBITO_FINANCEIRO"),
        QStringLiteral("VALOR_ATUAL_FINANCEIRO"),
        QStringLiteral("SINAL_ANTERIOR_FINANCEIRO"),
        QStringLiteral("SINAL_ATUAL_FINANCEIRO"),
        QStringLiteral("SINAL_TOTAL_ANT_FINANCEIRO"),
        QStringLiteral("SINAL_TOTAL_AT_FINANCEIRO"),
        QStringLiteral("CODIGO_ANALITICO"),
        QStringLiteral("VALOR_ANTERIOR_CONTABIL"),
        QStringLiteral("VALOR_CREDITO_CONTABIL"),
        QStringLiteral("VALOR_DEBITO_CONTABIL"),
        QStringLiteral("VALOR_ATUAL_CONTABIL"),
        QStringLiteral("SINAL_ANTERIOR_CONTABIL"),
        QStringLiteral("SINAL_ATUAL_CONTABIL"),
        QStringLiteral("SINAL_TOTAL_ANT_CONTABIL"),
        QStringLiteral("SINAL_TOTAL_AT_CONTABIL"),
        QStringLiteral("STATUS"),
        QStringLiteral("STATUS_SALDO"),
        QStringLiteral("DIFERENCA_SALDO"),
        QStringLiteral("USUARIO"),
        QStringLiteral("SINAL_DIFERENCA_SALDO"),
        QStringLiteral("VALOR_ATUAL_FINANCEIRO_TOTAL"),
        QStringLiteral("VALOR_ATUAL_CONTABIL_TOTAL"),
        QStringLiteral("DIFERENCA_SALDO_TOTAL"),
        QStringLiteral("SINAL_DIF_FINANCEIRO_TOTAL"),
        QStringLiteral("SINAL_DIF_CONTABIL_TOTAL"),
        QStringLiteral("SINAL_DIFERENCA_SALDO_TOTAL"),
        QStringLiteral("DIFF_CREDITO"),
        QStringLiteral("DIFF_DEBITO"),
        QStringLiteral("DIFF_VALOR_INICIO"),
        QStringLiteral("DIFF_VALOR_FINAL"),
        QStringLiteral("SINAL_DIFF_VALOR_INICIO"),
        QStringLiteral("SINAL_DIFF_VALOR_FINAL"),
    };
    return columns;
}

const QStringList& balanceStatement()
{
    static const QStringList lines = compose();
    return lines;
}

} // namespace finctb::balance
