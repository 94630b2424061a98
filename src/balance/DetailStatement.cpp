#include "balance/DetailStatement.h"

#include "balance/BalanceFragments.h"

namespace finctb::balance {

namespace {

using fragments::Purpose;

// The counterpart's ledger postings of the period: one row per entry item on an analytic
// account of the chosen kinds, in the shape of the detail's financial rows.
QString ledgerRows()
{
    return QStringList{
        QStringLiteral("SELECT CAST(NULL AS NUMERIC) SEQUENCIAL_TITULO_RECEBER, MOV.DOCUMENTO, "
                       "MOV.ORIGEM,"),
        QStringLiteral("       CAST(NULL AS TEXT) ORIGEM_FINANCEIRO, MOV.DATA, "
                       "ILC.CODIGO_CONTA_CONTABIL,"),
        QStringLiteral("       CAST(NULL AS NUMERIC) VALOR_DEBITO, CAST(NULL AS NUMERIC) "
                       "VALOR_CREDITO, CAST(NULL AS NUMERIC) VALOR_ATUAL,"),
        QStringLiteral("       CASE ILC.TIPO WHEN 'D' THEN ILC.VALOR ELSE 0 END "
                       "VALOR_DEBITO_CONTABIL,"),
        QStringLiteral("       CASE ILC.TIPO WHEN 'C' THEN ILC.VALOR ELSE 0 END "
                       "VALOR_CREDITO_CONTABIL,"),
        QStringLiteral("       CC.ORIGEM_ANALITICA, ILC.CODIGO_ANALITICO,"),
        QStringLiteral("       CASE WHEN ILC.TIPO = 'D' THEN ILC.CODIGO_CONTA_CONTABIL END "
                       "CODIGO_CONTA_DEBITO,"),
        QStringLiteral("       CASE WHEN ILC.TIPO = 'C' THEN ILC.CODIGO_CONTA_CONTABIL END "
                       "CODIGO_CONTA_CREDITO"),
        QStringLiteral("  FROM TALOR_FIS.LANCAMENTO_CONTABIL MOV, "
                       "TALOR_FIS.ITEM_LANCAMENTO_CONTABIL ILC, TALOR_FIS.CONTA_CONTABIL CC"),
        QStringLiteral(" WHERE MOV.ID_LANCAMENTO_CONTABIL = ILC.ID_LANCAMENTO_CONTABIL"),
        QStringLiteral("   AND ILC.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL"),
        QStringLiteral("   AND ILC.CODIGO_ANALITICO = :CODIGO_FAVORECIDO"),
        QStringLiteral("   AND MOV.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
        QStringLiteral("   AND ((:CLIENTE = 1 AND CC.ORIGEM_ANALITICA = 'C') OR "
                       "(:FORNECEDOR = 1 AND CC.ORIGEM_ANALITICA = 'F'))"),
        QStringLiteral("   AND COALESCE(ILC.ID_FILIAL, 0) IN ") + fragments::keySet(4),
        QStringLiteral("   AND MOV.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    }
        .join(u'\n');
}

// Financial rows (receivables, then payables) and ledger rows, made distinct as a whole:
// identical rows count once. Summed per document, ledger origin, financial origin and
// date, so that financial and ledger rows form groups of their own.
QString perOrigin()
{
    return QStringList{
        QStringLiteral("SELECT MAX(COALESCE(TMP.SEQUENCIAL_TITULO_RECEBER, 0)) "
                       "SEQUENCIAL_TITULO_RECEBER,"),
        QStringLiteral("       TMP.DOCUMENTO, TMP.ORIGEM, TMP.ORIGEM_FINANCEIRO, TMP.DATA,"),
        QStringLiteral("       SUM(TMP.VALOR_CREDITO) VALOR_CREDITO, SUM(TMP.VALOR_DEBITO) "
                       "VALOR_DEBITO, SUM(TMP.VALOR_ATUAL) VALOR_ATUAL,"),
        QStringLiteral("       SUM(COALESCE(TMP.VALOR_DEBITO_CONTABIL, 0)) VALOR_DEBITO_CONTABIL,"),
        QStringLiteral(
            "       SUM(COALESCE(TMP.VALOR_CREDITO_CONTABIL, 0)) VALOR_CREDITO_CONTABIL,"),
        QStringLiteral(
            "       MAX(TMP.ORIGEM_ANALITICA) ORIGEM_ANALITICA, MAX(TMP.CODIGO_ANALITICO) "
            "CODIGO_ANALITICO,"),
        QStringLiteral("       MAX(TMP.CODIGO_CONTA_DEBITO) CODIGO_CONTA_DEBITO, "
                       "MAX(TMP.CODIGO_CONTA_CREDITO) CODIGO_CONTA_CREDITO"),
        QStringLiteral("  FROM (") + fragments::receivableProjection(Purpose::Detail),
        QStringLiteral("UNION ALL"),
        fragments::payableProjection(Purpose::Detail),
        QStringLiteral("UNION"),
        ledgerRows() + QStringLiteral(") TMP"),
        QStringLiteral(" GROUP BY TMP.DOCUMENTO, TMP.ORIGEM, TMP.ORIGEM_FINANCEIRO, TMP.DATA"),
    }
        .join(u'\n');
}

// The label of the smallest origin code of a document. The smallest is taken over the
// codes as text ('10' before '2', byte by byte whatever the database's collation), the
// label then reads it as a number.
QString originLabel()
{
    return QStringList{
        QStringLiteral("CASE CAST(MIN(TMP2.ORIGEM_FINANCEIRO COLLATE \"C\") AS NUMERIC)"),
        QStringLiteral("            WHEN 1 THEN 'Títulos a Receber'"),
        QStringLiteral("            WHEN 2 THEN 'Recebimento de Títulos'"),
        QStringLiteral("            WHEN 3 THEN 'Recebimento de Cheques'"),
        QStringLiteral("            WHEN 4 THEN 'Recebimento de Fatura'"),
        QStringLiteral("            WHEN 5 THEN 'Instrução de Cobrança'"),
        QStringLiteral("            WHEN 6 THEN 'Títulos a Pagar'"),
        QStringLiteral("            WHEN 7 THEN 'Conta Corrente Entidade'"),
        QStringLiteral("            WHEN 8 THEN 'Pagamento Titulo'"),
        QStringLiteral("            WHEN 9 THEN 'Pagamento Titulo'"),
        QStringLiteral("            WHEN 10 THEN 'Pagamento Titulo'"),
        QStringLiteral("       END"),
    }
        .join(u'\n');
}

// One row per document and date: its financial movements and its ledger postings together.
QStringList compose()
{
    const QString financialCredit = QStringLiteral("COALESCE(SUM(TMP2.VALOR_CREDITO), 0)");
    const QString financialDebit = QStringLiteral("COALESCE(SUM(TMP2.VALOR_DEBITO), 0)");
    const QString ledgerCredit = QStringLiteral("COALESCE(SUM(TMP2.VALOR_CREDITO_CONTABIL), 0)");
    const QString ledgerDebit = QStringLiteral("COALESCE(SUM(TMP2.VALOR_DEBITO_CONTABIL), 0)");
    const QString text =
        QStringList{
            QStringLiteral("SELECT TMP2.DOCUMENTO \"DOCUMENTO\", TMP2.DATA \"DATA\","),
            QStringLiteral("       MAX(TMP2.SEQUENCIAL_TITULO_RECEBER) "
                           "\"SEQUENCIAL_TITULO_RECEBER\","),
            QStringLiteral("       MAX(TMP2.ORIGEM) \"ORIGEM_CONTABIL\","),
            QStringLiteral("       ") + originLabel() + QStringLiteral(" \"ORIGEM_FINANCEIRO\","),
            QStringLiteral("       MAX(TMP2.ORIGEM_ANALITICA) \"ORIGEM_ANALITICA\","),
            QStringLiteral("       MAX(TMP2.CODIGO_ANALITICO) \"CODIGO_ANALITICO\","),
            QStringLiteral("       %1 \"VALOR_CREDITO_FIN\",").arg(financialCredit),
            QStringLiteral("       %1 \"VALOR_DEBITO_FIN\",").arg(financialDebit),
            QStringLiteral("       %1 \"VALOR_CTB_CREDITO\",").arg(ledgerCredit),
            QStringLiteral("       %1 \"VALOR_CTB_DEBITO\",").arg(ledgerDebit),
            QStringLiteral("       %1 - %2 \"DIF_CREDITO\",").arg(financialCredit, ledgerCredit),
            QStringLiteral("       %1 - %2 \"DIF_DEBITO\",").arg(financialDebit, ledgerDebit),
            QStringLiteral("       MAX(TMP2.CODIGO_CONTA_DEBITO) \"CODIGO_CONTA_DEBITO\","),
            QStringLiteral("       MAX(TMP2.CODIGO_CONTA_CREDITO) \"CODIGO_CONTA_CREDITO\""),
            QStringLiteral("  FROM (") + perOrigin() + QStringLiteral(") TMP2"),
            QStringLiteral(" GROUP BY TMP2.DOCUMENTO, TMP2.DATA"),
        }
            .join(u'\n');
    return text.split(u'\n');
}

} // namespace

const QStringList& detailColumns()
{
    static const QStringList columns{
        QStringLiteral("DOCUMENTO"),
        QStringLiteral("DATA"),
        QStringLiteral("SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("ORIGEM_CONTABIL"),
        QStringLiteral("ORIGEM_FINANCEIRO"),
        QStringLiteral("ORIGEM_ANALITICA"),
        QStringLiteral("CODIGO_ANALITICO"),
        QStringLiteral("VALOR_CREDITO_FIN"),
        QStringLiteral("VALOR_DEBITO_FIN"),
        QStringLiteral("VALOR_CTB_CREDITO"),
        QStringLiteral("VALOR_CTB_DEBITO"),
        QStringLiteral("DIF_CREDITO"),
        QStringLiteral("DIF_DEBITO"),
        QStringLiteral("CODIGO_CONTA_DEBITO"),
        QStringLiteral("CODIGO_CONTA_CREDITO"),
    };
    return columns;
}

const QStringList& detailStatement()
{
    static const QStringList lines = compose();
    return lines;
}

} // namespace finctb::balance
