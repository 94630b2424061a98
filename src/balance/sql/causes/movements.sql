-- The financial movements of the period that move a debit or a credit of the comparison,
-- one row per movement: the counterpart (LADO 'C' client, 'F' supplier; CODIGO), its
-- document and date, the figure it counts in (TIPO 'D' debits, 'C' credits) and the
-- amount. The rows of the open balances (TIPO 'S') move neither and are left out.
SELECT M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA,
       CASE WHEN M.VALOR_DEBITO <> 0 THEN 'D' ELSE 'C' END TIPO,
       CASE WHEN M.VALOR_DEBITO <> 0 THEN M.VALOR_DEBITO ELSE M.VALOR_CREDITO END VALOR
  FROM (SELECT 'C' LADO, MOV.CODIGO_CLIENTE CODIGO, CAST(MOV.DOCUMENTO AS TEXT) DOCUMENTO, MOV.DATA,
               {{receivables/debit}} VALOR_DEBITO,
               {{receivables/credit}} VALOR_CREDITO
          FROM (
              {{receivables/movements}}
          ) MOV, TALOR_FIN.CLIENTE C
         WHERE MOV.CODIGO_CLIENTE = C.CODIGO_CLIENTE
           AND {{receivables/row_filters}}
        UNION ALL
        SELECT 'F', MOV.CODIGO_FORNECEDOR, CAST(MOV.DOCUMENTO AS TEXT), MOV.DATA,
               {{payables/debit}},
               {{payables/credit}}
          FROM (
              {{payables/movements}}
          ) MOV
         WHERE {{payables/row_filters}}) M
 WHERE M.VALOR_DEBITO <> 0 OR M.VALOR_CREDITO <> 0
