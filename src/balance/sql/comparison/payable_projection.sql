-- The payable side per supplier: CODIGO, RAZAO_SOCIAL, its kind LADO ('F'), VALOR_DEBITO,
-- VALOR_CREDITO and the closing amount, summed per supplier (SOMA) before the name is joined
-- (see the receivable side). The closing amount is aliased VALOR_ANTERIOR, as the payable
-- projection has always named it, though it holds the open amount at the end date: the
-- union with the receivable side takes its columns by position, so the financial figures
-- read it as VALOR_ATUAL.
SELECT SOMA.CODIGO, F.RAZAO_SOCIAL, 'F' LADO, SOMA.VALOR_DEBITO, SOMA.VALOR_CREDITO, SOMA.VALOR_ANTERIOR
  FROM (SELECT MOV.CODIGO_FORNECEDOR CODIGO,
               SUM({{payables/debit}}) VALOR_DEBITO,
               SUM({{payables/credit}}) VALOR_CREDITO,
               SUM({{payables/closing}}) VALOR_ANTERIOR
          FROM (
              {{payables/movements}}
          ) MOV
         WHERE {{payables/row_filters}}
         GROUP BY MOV.CODIGO_FORNECEDOR) SOMA
  LEFT JOIN TALOR_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = SOMA.CODIGO
