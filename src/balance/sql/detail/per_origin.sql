-- Financial rows (receivables, then payables) and ledger rows, every one of them: two
-- identical receipts are two receipts. Summed per document, ledger origin, financial origin
-- and date, so that financial and ledger rows form groups of their own. TMP holds the rows
-- before the sums, the name the title number's formula reads.
SELECT MAX(COALESCE(TMP.SEQUENCIAL_TITULO_RECEBER, 0)) SEQUENCIAL_TITULO_RECEBER,
       TMP.DOCUMENTO, TMP.ORIGEM, TMP.ORIGEM_FINANCEIRO, TMP.DATA,
       SUM(TMP.VALOR_CREDITO) VALOR_CREDITO, SUM(TMP.VALOR_DEBITO) VALOR_DEBITO, SUM(TMP.VALOR_ATUAL) VALOR_ATUAL,
       SUM(COALESCE(TMP.VALOR_DEBITO_CONTABIL, 0)) VALOR_DEBITO_CONTABIL,
       SUM(COALESCE(TMP.VALOR_CREDITO_CONTABIL, 0)) VALOR_CREDITO_CONTABIL,
       MAX(TMP.ORIGEM_ANALITICA) ORIGEM_ANALITICA, MAX(TMP.CODIGO_ANALITICO) CODIGO_ANALITICO,
       MAX(TMP.CODIGO_CONTA_DEBITO) CODIGO_CONTA_DEBITO, MAX(TMP.CODIGO_CONTA_CREDITO) CODIGO_CONTA_CREDITO
  FROM (
      {{detail/receivable_projection}}
      UNION ALL
      {{detail/payable_projection}}
      UNION ALL
      {{detail/ledger_rows}}
  ) TMP
 GROUP BY TMP.DOCUMENTO, TMP.ORIGEM, TMP.ORIGEM_FINANCEIRO, TMP.DATA
