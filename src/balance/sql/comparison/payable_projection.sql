-- The payable side per supplier: CODIGO, RAZAO_SOCIAL, its kind LADO ('F'), VALOR_DEBITO,
-- VALOR_CREDITO and the closing amount, summed before the name is joined (see the
-- receivable side).
SELECT AG.CODIGO, F.RAZAO_SOCIAL, 'F' LADO, AG.VALOR_DEBITO, AG.VALOR_CREDITO, AG.VALOR_ANTERIOR
  FROM (SELECT MOV.CODIGO_FORNECEDOR CODIGO,
               SUM({{payables/debit}}) VALOR_DEBITO,
               SUM({{payables/credit}}) VALOR_CREDITO,
               SUM({{payables/closing}}) VALOR_ANTERIOR
          FROM (
              {{payables/movements}}
          ) MOV
         WHERE {{payables/row_filters}}
         GROUP BY MOV.CODIGO_FORNECEDOR) AG
  LEFT JOIN TALOR_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = AG.CODIGO
