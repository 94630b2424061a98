-- The financial figures per counterpart (result columns 1 to 6): both sides' sums, the
-- opening balance worked back from the closing one.
SELECT FIN.CODIGO, FIN.RAZAO_SOCIAL,
       COALESCE((FIN.VALOR_SALDO_ATUAL - FIN.VALOR_CREDITO + FIN.VALOR_DEBITO), 0) VALOR_ANTERIOR_FINANCEIRO,
       FIN.VALOR_CREDITO VALOR_CREDITO_FINANCEIRO,
       FIN.VALOR_DEBITO VALOR_DEBITO_FINANCEIRO,
       COALESCE(FIN.VALOR_SALDO_ATUAL, 0) VALOR_ATUAL_FINANCEIRO
  FROM (SELECT MV.CODIGO, MV.RAZAO_SOCIAL, SUM(MV.VALOR_CREDITO) VALOR_CREDITO,
               SUM(MV.VALOR_DEBITO) VALOR_DEBITO, SUM(MV.VALOR_ATUAL) VALOR_SALDO_ATUAL
          FROM (
              {{comparison/receivable_projection}}
              UNION ALL
              {{comparison/payable_projection}}
          ) MV
         GROUP BY MV.CODIGO, MV.RAZAO_SOCIAL) FIN
