-- The receivable side per client: CODIGO, RAZAO_SOCIAL, its kind LADO ('C'), VALOR_DEBITO,
-- VALOR_CREDITO and the closing amount. Each client's rows are summed here, before its name
-- is joined, so that the outer grouping meets one row per counterpart and side instead of
-- every movement.
SELECT AG.CODIGO, C.RAZAO_SOCIAL, 'C' LADO, AG.VALOR_DEBITO, AG.VALOR_CREDITO, AG.VALOR_ATUAL
  FROM (SELECT MOV.CODIGO_CLIENTE CODIGO,
               SUM({{receivables/debit}}) VALOR_DEBITO,
               SUM({{receivables/credit}}) VALOR_CREDITO,
               SUM({{receivables/closing}}) VALOR_ATUAL
          FROM (
              {{receivables/movements}}
          ) MOV
         WHERE {{receivables/row_filters}}
         GROUP BY MOV.CODIGO_CLIENTE) AG
  JOIN TALOR_FIN.CLIENTE C ON C.CODIGO_CLIENTE = AG.CODIGO
