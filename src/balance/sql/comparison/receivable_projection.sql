-- The receivable side per client: CODIGO, RAZAO_SOCIAL, its kind LADO ('C'), VALOR_DEBITO,
-- VALOR_CREDITO and the closing amount. Each client's rows are summed here, before its name
-- is joined, so that the outer grouping meets one row per counterpart and side instead of
-- every movement. SOMA holds those sums per client.
SELECT SOMA.CODIGO, C.RAZAO_SOCIAL, 'C' LADO, SOMA.VALOR_DEBITO, SOMA.VALOR_CREDITO, SOMA.VALOR_ATUAL
  FROM (SELECT MOV.CODIGO_CLIENTE CODIGO,
               SUM({{receivables/debit}}) VALOR_DEBITO,
               SUM({{receivables/credit}}) VALOR_CREDITO,
               SUM({{receivables/closing}}) VALOR_ATUAL
          FROM (
              {{receivables/movements}}
          ) MOV
         WHERE {{receivables/row_filters}}
         GROUP BY MOV.CODIGO_CLIENTE) SOMA
  JOIN TALOR_FIN.CLIENTE C ON C.CODIGO_CLIENTE = SOMA.CODIGO
