-- The accounting figures per counterpart (CODIGO_ANALITICO): the ledger's opening balance,
-- credits, debits and closing balance over its analytic balances, once per origin (LADO 'C'
-- for the clients' 'DAC', 'F' for the suppliers' 'DAF') and once over both (LADO 'A'). The
-- movements of the period are the balance rows dated in it; the opening balance of a key
-- (account, branch, cost object, origin, counterpart) is its balance rows on the latest date
-- before the period. Read in the key's index order, the latest date is a window over each
-- key's rows: one pass, no sort, no second read. SALDO holds the balance rows (the period's,
-- then the opening ones), A their sums per analytic code, origin, account and branch, the
-- level the closing balance's formula is known by.
SELECT A.CODIGO_ANALITICO,
       CASE WHEN GROUPING(A.ORIGEM_ANALITICA) = 1 THEN 'A'
            WHEN A.ORIGEM_ANALITICA = 'DAC' THEN 'C' ELSE 'F' END LADO,
       SUM(A.VALOR_ANTERIOR_CONTABIL) VALOR_ANTERIOR_CONTABIL,
       SUM(A.VALOR_CREDITO_CONTABIL) VALOR_CREDITO_CONTABIL,
       SUM(A.VALOR_DEBITO_CONTABIL) VALOR_DEBITO_CONTABIL,
       SUM(A.VALOR_ANTERIOR_CONTABIL + A.VALOR_CREDITO_CONTABIL - A.VALOR_DEBITO_CONTABIL) VALOR_ATUAL_CONTABIL
  FROM (SELECT SALDO.CODIGO_ANALITICO, SALDO.ORIGEM_ANALITICA, SALDO.CODIGO_CONTA_CONTABIL, SALDO.ID_FILIAL,
               SUM(SALDO.VALOR_ANTERIOR_CONTABIL) VALOR_ANTERIOR_CONTABIL,
               SUM(SALDO.VALOR_CREDITO_CONTABIL) VALOR_CREDITO_CONTABIL,
               SUM(SALDO.VALOR_DEBITO_CONTABIL) VALOR_DEBITO_CONTABIL
          FROM (SELECT S.CODIGO_ANALITICO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL,
                       0 VALOR_ANTERIOR_CONTABIL, S.TOTAL_CREDITO VALOR_CREDITO_CONTABIL,
                       S.TOTAL_DEBITO VALOR_DEBITO_CONTABIL
                  FROM TALOR_FIS.SALDO_CONTA S
                 WHERE {{comparison/ledger_balance_rules}}
                   AND S.DATA BETWEEN PERIODO.DATA_INICIAL AND PERIODO.DATA_FINAL
                UNION ALL
                SELECT S.CODIGO_ANALITICO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL,
                       S.SALDO_ATUAL * (-1), 0, 0
                  FROM (SELECT S.CODIGO_ANALITICO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL,
                               S.SALDO_ATUAL, S.DATA,
                               MAX(S.DATA) OVER (PARTITION BY S.CODIGO_CONTA_CONTABIL, COALESCE(S.ID_FILIAL, -1),
                                                              COALESCE(S.CODIGO_OBJETO_CUSTO, -1),
                                                              COALESCE(S.ORIGEM_ANALITICA, '.'),
                                                              COALESCE(S.CODIGO_ANALITICO, -1)) ULTIMA
                          FROM TALOR_FIS.SALDO_CONTA S
                         WHERE {{comparison/ledger_balance_rules}}
                           AND S.DATA < PERIODO.DATA_INICIAL) S
                 WHERE S.DATA = S.ULTIMA) SALDO
         GROUP BY SALDO.CODIGO_ANALITICO, SALDO.ORIGEM_ANALITICA, SALDO.CODIGO_CONTA_CONTABIL, SALDO.ID_FILIAL) A
 GROUP BY GROUPING SETS ((A.CODIGO_ANALITICO, A.ORIGEM_ANALITICA), (A.CODIGO_ANALITICO))
