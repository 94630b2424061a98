-- The financial movements of PERIODO's days that move a debit or a credit of the
-- comparison, one row per movement row: the counterpart (LADO 'C' client, 'F' supplier;
-- CODIGO), its document and date, the figure it counts in (TIPO 'D' debits, 'C' credits)
-- and the amount; the title (TITULO) and the branch (ORIGEM_FINANCEIRO) it comes from, and
-- for a payable whether its title is split by cost lines (CUSTO, each line a row of its own,
-- CONTA_CONTABIL the line's account). The open balances (TIPO 'S') move neither figure: the
-- movements of the period alone are read, not the open titles.
SELECT M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA,
       CASE WHEN M.VALOR_DEBITO <> 0 THEN 'D' ELSE 'C' END TIPO,
       CASE WHEN M.VALOR_DEBITO <> 0 THEN M.VALOR_DEBITO ELSE M.VALOR_CREDITO END VALOR,
       M.TITULO, M.ORIGEM_FINANCEIRO, M.CONTA_CONTABIL, M.CUSTO
  FROM (SELECT 'C' LADO, MOV.CODIGO_CLIENTE CODIGO, CAST(MOV.DOCUMENTO AS TEXT) DOCUMENTO, MOV.DATA,
               {{receivables/debit}} VALOR_DEBITO,
               {{receivables/credit}} VALOR_CREDITO,
               MOV.SEQUENCIAL_TITULO_RECEBER TITULO, MOV.ORIGEM_FINANCEIRO,
               CAST(MOV.CONTA_CONTABIL AS NUMERIC) CONTA_CONTABIL, FALSE CUSTO
          FROM (
              {{receivables/period_only_movements}}
          ) MOV, TALOR_FIN.CLIENTE C
         WHERE MOV.CODIGO_CLIENTE = C.CODIGO_CLIENTE
           AND {{receivables/row_filters}}
        UNION ALL
        SELECT 'F', MOV.CODIGO_FORNECEDOR, CAST(MOV.DOCUMENTO AS TEXT), MOV.DATA,
               {{payables/debit}},
               {{payables/credit}},
               MOV.SEQUENCIAL_TITULO_PAGAR, MOV.ORIGEM_FINANCEIRO,
               CAST(MOV.CONTA_CONTABIL AS NUMERIC),
               EXISTS (SELECT 1 FROM TALOR_FIN.CUSTO_TITULO_PAGAR CT
                        WHERE CT.SEQUENCIAL_TITULO_PAGAR = MOV.SEQUENCIAL_TITULO_PAGAR)
          FROM (
              {{payables/period_only_movements}}
          ) MOV
         WHERE {{payables/row_filters}}) M
 WHERE M.VALOR_DEBITO <> 0 OR M.VALOR_CREDITO <> 0
