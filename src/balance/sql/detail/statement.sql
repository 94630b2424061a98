-- The divergence detail of one counterpart (:CODIGO_FAVORECIDO): one row per document and
-- date, its financial movements and its ledger postings together. The rows come unordered.
-- GRUPO holds the sums per document, origin and date that each row adds up.
SELECT GRUPO.DOCUMENTO "DOCUMENTO", GRUPO.DATA "DATA",
       MAX(GRUPO.SEQUENCIAL_TITULO_RECEBER) "SEQUENCIAL_TITULO_RECEBER",
       MAX(GRUPO.ORIGEM) "ORIGEM_CONTABIL",
       -- The label of the smallest origin code of a document. The smallest is taken over
       -- the codes as text ('10' before '2', byte by byte whatever the database's
       -- collation), the label then reads it as a number.
       CASE CAST(MIN(GRUPO.ORIGEM_FINANCEIRO COLLATE "C") AS NUMERIC)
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
       MAX(GRUPO.ORIGEM_ANALITICA) "ORIGEM_ANALITICA",
       MAX(GRUPO.CODIGO_ANALITICO) "CODIGO_ANALITICO",
       COALESCE(SUM(GRUPO.VALOR_CREDITO), 0) "VALOR_CREDITO_FIN",
       COALESCE(SUM(GRUPO.VALOR_DEBITO), 0) "VALOR_DEBITO_FIN",
       COALESCE(SUM(GRUPO.VALOR_CREDITO_CONTABIL), 0) "VALOR_CTB_CREDITO",
       COALESCE(SUM(GRUPO.VALOR_DEBITO_CONTABIL), 0) "VALOR_CTB_DEBITO",
       COALESCE(SUM(GRUPO.VALOR_CREDITO), 0) - COALESCE(SUM(GRUPO.VALOR_CREDITO_CONTABIL), 0) "DIF_CREDITO",
       COALESCE(SUM(GRUPO.VALOR_DEBITO), 0) - COALESCE(SUM(GRUPO.VALOR_DEBITO_CONTABIL), 0) "DIF_DEBITO",
       MAX(GRUPO.CODIGO_CONTA_DEBITO) "CODIGO_CONTA_DEBITO",
       MAX(GRUPO.CODIGO_CONTA_CREDITO) "CODIGO_CONTA_CREDITO"
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{detail/per_origin}}
  ) GRUPO
 GROUP BY GRUPO.DOCUMENTO, GRUPO.DATA
