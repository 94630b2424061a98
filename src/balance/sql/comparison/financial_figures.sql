-- The financial figures per counterpart (result columns 1 to 6): both sides' sums, the
-- opening balance worked back from the closing one. A client and a supplier that share the
-- code and the name are one counterpart, of kind LADO 'A' (both); a client and a different
-- supplier sharing the code are two rows, 'C' and 'F'. LINHAS_CODIGO counts the rows of the
-- code, so that the accounting figures know which of their origins each row compares with.
-- PROJECAO holds both projections' rows, receivables first; FIN their sums per counterpart,
-- under the name the opening balance's formula reads.
SELECT FIN.CODIGO, FIN.RAZAO_SOCIAL, FIN.LADO,
       COUNT(*) OVER (PARTITION BY FIN.CODIGO) LINHAS_CODIGO,
       COALESCE((FIN.VALOR_SALDO_ATUAL - FIN.VALOR_CREDITO + FIN.VALOR_DEBITO), 0) VALOR_ANTERIOR_FINANCEIRO,
       FIN.VALOR_CREDITO VALOR_CREDITO_FINANCEIRO,
       FIN.VALOR_DEBITO VALOR_DEBITO_FINANCEIRO,
       COALESCE(FIN.VALOR_SALDO_ATUAL, 0) VALOR_ATUAL_FINANCEIRO
  FROM (SELECT PROJECAO.CODIGO, PROJECAO.RAZAO_SOCIAL,
               CASE WHEN MIN(PROJECAO.LADO) = MAX(PROJECAO.LADO) THEN MIN(PROJECAO.LADO) ELSE 'A' END LADO,
               SUM(PROJECAO.VALOR_CREDITO) VALOR_CREDITO,
               SUM(PROJECAO.VALOR_DEBITO) VALOR_DEBITO, SUM(PROJECAO.VALOR_ATUAL) VALOR_SALDO_ATUAL
          FROM (
              {{comparison/receivable_projection}}
              UNION ALL
              {{comparison/payable_projection}}
          ) PROJECAO
         GROUP BY PROJECAO.CODIGO, PROJECAO.RAZAO_SOCIAL) FIN
