-- The detail's receivable rows, one per movement: the title, DOCUMENTO, ORIGEM (null),
-- ORIGEM_FINANCEIRO, DATA, CONTA_CONTABIL, the three amounts, and the ledger's columns as
-- nulls, typed so that the union with the ledger rows needs no guessing.
SELECT MOV.SEQUENCIAL_TITULO_RECEBER SEQUENCIAL_TITULO_RECEBER, MOV.DOCUMENTO, CAST(NULL AS TEXT) ORIGEM,
       MOV.ORIGEM_FINANCEIRO, MOV.DATA, MOV.CONTA_CONTABIL,
       {{receivables/debit}} VALOR_DEBITO,
       {{receivables/credit}} VALOR_CREDITO,
       {{receivables/closing}} VALOR_ATUAL,
       CAST(NULL AS NUMERIC) VALOR_DEBITO_CONTABIL, CAST(NULL AS NUMERIC) VALOR_CREDITO_CONTABIL,
       CAST(NULL AS TEXT) ORIGEM_ANALITICA, CAST(NULL AS NUMERIC) CODIGO_ANALITICO,
       CAST(NULL AS NUMERIC) CODIGO_CONTA_DEBITO, CAST(NULL AS NUMERIC) CODIGO_CONTA_CREDITO
  FROM (
      {{receivables/movements}}
  ) MOV, TALOR_FIN.CLIENTE C
 WHERE MOV.CODIGO_CLIENTE = C.CODIGO_CLIENTE
   AND {{receivables/row_filters}}
