-- The divergence detail of one counterpart (:CODIGO_FAVORECIDO): one row per document and
-- date, its financial movements and its ledger postings together. The rows come unordered.
SELECT TMP2.DOCUMENTO "DOCUMENTO", TMP2.DATA "DATA",
       MAX(TMP2.SEQUENCIAL_TITULO_RECEBER) "SEQUENCIAL_TITULO_RECEBER",
       MAX(TMP2.ORIGEM) "ORIGEM_CONTABIL",
       -- The label of the smallest origin code of a document. The smallest is taken over
       -- the codes as text ('10' before '2', byte by byte whatever the database's
       -- collation), the label then reads it as a number.
       CASE CAST(MIN(TMP2.ORIGEM_FINANCEIRO COLLATE "C") AS NUMERIC)
            WHEN 1 THEN 'Títulos a Receber'
            WHEN 2 THEN 'Recebimento de Títulos'
            WHEN 3 THEN 'Recebimento de Cheques'
            WHEN 4 THEN 'Recebimento de Fatura'
            WHEN 5 THEN 'Instrução de Cobrança'
            WHEN 6 THEN 'Títulos a Pagar'
            WHEN 7 THEN 'Conta Corrente Entidade'
            WHEN 8 THEN 'Pagamento Titulo'
            WHEN 9 THEN 'Pagamento Titulo'
            WHEN 10 THEN 'Pagamento Titulo'
       END "ORIGEM_FINANCEIRO",
       MAX(TMP2.ORIGEM_ANALITICA) "ORIGEM_ANALITICA",
       MAX(TMP2.CODIGO_ANALITICO) "CODIGO_ANALITICO",
       COALESCE(SUM(TMP2.VALOR_CREDITO), 0) "VALOR_CREDITO_FIN",
       COALESCE(SUM(TMP2.VALOR_DEBITO), 0) "VALOR_DEBITO_FIN",
       COALESCE(SUM(TMP2.VALOR_CREDITO_CONTABIL), 0) "VALOR_CTB_CREDITO",
       COALESCE(SUM(TMP2.VALOR_DEBITO_CONTABIL), 0) "VALOR_CTB_DEBITO",
       COALESCE(SUM(TMP2.VALOR_CREDITO), 0) - COALESCE(SUM(TMP2.VALOR_CREDITO_CONTABIL), 0) "DIF_CREDITO",
       COALESCE(SUM(TMP2.VALOR_DEBITO), 0) - COALESCE(SUM(TMP2.VALOR_DEBITO_CONTABIL), 0) "DIF_DEBITO",
       MAX(TMP2.CODIGO_CONTA_DEBITO) "CODIGO_CONTA_DEBITO",
       MAX(TMP2.CODIGO_CONTA_CREDITO) "CODIGO_CONTA_CREDITO"
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{detail/per_origin}}
  ) TMP2
 GROUP BY TMP2.DOCUMENTO, TMP2.DATA
