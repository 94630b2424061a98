-- What the comparison's listing rules leave out although it differs, for the same search:
-- MOTIVO 'SEM_MOVIMENTO', a counterpart without movement in the period whose closing
-- balances differ, which the final filter leaves out (with :FAVORECIDO_SEM_SALDO 'N' every
-- one; with 'S' those whose financial balance is zero, the ledger's not); MOTIVO
-- 'SEM_TITULO', a ledger balance of a selected origin whose code has no financial row that
-- compares with it: the comparison starts from the financial rows, so such a balance is
-- never listed. Its financial figures are zero, so it always differs (STATUS 'DIF'), and
-- with :STATUS_DIF 1 the balances-only layout keeps it only when its closing balance is not
-- zero, as the final filter does. LINHA holds the comparison's rows before the final
-- filter, with how many rows their code has (a code's only row compares with the ledger of
-- both origins, as does a row of both kinds); CONTABIL the ledger's figures per code and
-- origin.
WITH LINHA AS MATERIALIZED (
         SELECT TMP4.*, COUNT(*) OVER (PARTITION BY TMP4.CODIGO) LINHAS_CODIGO
           FROM (
               {{comparison/side_by_side}}
           ) TMP4),
     CONTABIL AS (
         SELECT CON.*
           FROM ({{search_period}}) PERIODO
          CROSS JOIN LATERAL (
               {{comparison/accounting_figures}}
           ) CON
          WHERE CON.LADO <> 'A')
SELECT 'SEM_MOVIMENTO' "MOTIVO", M.CODIGO "CODIGO", M.RAZAO_SOCIAL "RAZAO_SOCIAL",
       CASE M.LADO WHEN 'C' THEN 'Cliente' WHEN 'F' THEN 'Fornecedor' ELSE 'Ambos' END "TIPO",
       M.CODIGO_ANALITICO "CODIGO_ANALITICO",
       M.VALOR_ANTERIOR_FINANCEIRO "VALOR_ANTERIOR_FINANCEIRO",
       M.VALOR_DEBITO_FINANCEIRO "VALOR_DEBITO_FINANCEIRO",
       M.VALOR_CREDITO_FINANCEIRO "VALOR_CREDITO_FINANCEIRO",
       M.VALOR_ATUAL_FINANCEIRO "VALOR_ATUAL_FINANCEIRO",
       M.VALOR_ANTERIOR_CONTABIL "VALOR_ANTERIOR_CONTABIL",
       M.VALOR_DEBITO_CONTABIL "VALOR_DEBITO_CONTABIL",
       M.VALOR_CREDITO_CONTABIL "VALOR_CREDITO_CONTABIL",
       M.VALOR_ATUAL_CONTABIL "VALOR_ATUAL_CONTABIL",
       M.STATUS "STATUS", M.STATUS_SALDO "STATUS_SALDO", M.USUARIO "USUARIO"
  FROM LINHA M
 WHERE M.VALOR_CREDITO_FINANCEIRO + M.VALOR_DEBITO_FINANCEIRO + M.VALOR_CREDITO_CONTABIL + M.VALOR_DEBITO_CONTABIL = 0
   AND M.STATUS_SALDO = 'DIF'
   AND (:FAVORECIDO_SEM_SALDO = 'N'
        OR COALESCE(M.VALOR_ANTERIOR_FINANCEIRO, 0) + COALESCE(M.VALOR_ATUAL_FINANCEIRO, 0) = 0)
UNION ALL
SELECT 'SEM_TITULO', C.CODIGO_ANALITICO,
       COALESCE(CASE C.LADO WHEN 'C' THEN (SELECT CL.RAZAO_SOCIAL FROM TALOR_FIN.CLIENTE CL
                                            WHERE CL.CODIGO_CLIENTE = C.CODIGO_ANALITICO)
                            ELSE (SELECT FO.RAZAO_SOCIAL FROM TALOR_MAT.FORNECEDOR FO
                                   WHERE FO.CODIGO_FORNECEDOR = C.CODIGO_ANALITICO) END, ''),
       CASE C.LADO WHEN 'C' THEN 'Cliente' ELSE 'Fornecedor' END,
       C.CODIGO_ANALITICO,
       0, 0, 0, 0,
       C.VALOR_ANTERIOR_CONTABIL, C.VALOR_DEBITO_CONTABIL, C.VALOR_CREDITO_CONTABIL,
       C.VALOR_ATUAL_CONTABIL,
       'DIF',
       CASE WHEN C.VALOR_ATUAL_CONTABIL <> 0 THEN 'DIF' ELSE 'OK' END,
       CAST(SESSION_USER AS TEXT)
  FROM CONTABIL C
 WHERE (C.VALOR_ANTERIOR_CONTABIL <> 0 OR C.VALOR_DEBITO_CONTABIL <> 0
        OR C.VALOR_CREDITO_CONTABIL <> 0 OR C.VALOR_ATUAL_CONTABIL <> 0)
   AND NOT EXISTS (SELECT 1 FROM LINHA M
                    WHERE M.CODIGO = C.CODIGO_ANALITICO
                      AND (M.LINHAS_CODIGO = 1 OR M.LADO IN ('A', C.LADO)))
   AND (:STATUS_DIF = 0 OR :LAYOUT = 'D' OR C.VALOR_ATUAL_CONTABIL <> 0)
 ORDER BY 1, 3, 2
