-- Since when the opening difference (financial minus ledger) of each row of the comparison
-- whose code is in key set 5 has not been zero: DIVERGE_DESDE, the first day of the run of
-- days before the period on which the difference never came back to zero; NULL when it was
-- not zero at any day of the records. Rows whose opening balances agree are left out.
--
-- The difference is worked back from the opening difference the comparison shows: at the
-- end of a day it is the opening difference less every change after that day, so it agrees
-- with what the comparison shows whatever the records before. A day changes the financial
-- balance by its movements' credits less their debits (the causes' movements, composed
-- under period/ for every day before the period), and the ledger balance by minus the
-- change of each balance row's running balance (the comparison reads an opening balance as
-- minus the latest balance row of each key). As in the comparison, a code's only row
-- compares with every origin searched (LADO 'A'), a client and a different supplier sharing
-- the code each with their own.
WITH
LINHA AS MATERIALIZED (
    SELECT L.CODIGO, L.LADO, L.DIFERENCA_INICIAL, L.LADO_VARIACAO
      FROM (SELECT S.CODIGO, S.LADO,
                   S.VALOR_ANTERIOR_FINANCEIRO - S.VALOR_ANTERIOR_CONTABIL DIFERENCA_INICIAL,
                   CASE WHEN COUNT(*) OVER (PARTITION BY S.CODIGO) = 1 THEN 'A' ELSE S.LADO END LADO_VARIACAO
              FROM (
                  {{comparison/side_by_side}}
              ) S
             WHERE S.CODIGO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5)) L
     WHERE L.DIFERENCA_INICIAL <> 0
),
VARIACAO AS MATERIALIZED (
    -- The financial balance's changes: the movements of every day before the period.
    SELECT M.CODIGO, M.LADO, M.DATA, CASE M.TIPO WHEN 'C' THEN M.VALOR ELSE -M.VALOR END VALOR
      FROM (SELECT CAST('-infinity' AS DATE) DATA_INICIAL, CAST(:DATA_INICIAL AS DATE) - 1 DATA_FINAL,
                   CAST(:DATA_BASE AS DATE) DATA_BASE) PERIODO
     CROSS JOIN LATERAL (
         {{period/causes/movements}}
     ) M
     WHERE M.CODIGO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5)
    UNION ALL
    -- The ledger balance's changes, negated: the change of each key's running balance.
    SELECT B.CODIGO_ANALITICO, CASE B.ORIGEM_ANALITICA WHEN 'DAC' THEN 'C' ELSE 'F' END, B.DATA,
           B.SALDO_ATUAL - COALESCE(LAG(B.SALDO_ATUAL) OVER (PARTITION BY B.CODIGO_CONTA_CONTABIL, B.ID_FILIAL,
                                                                          B.CODIGO_OBJETO_CUSTO, B.ORIGEM_ANALITICA,
                                                                          B.CODIGO_ANALITICO
                                                             ORDER BY B.DATA), 0)
      FROM (SELECT S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL, S.CODIGO_OBJETO_CUSTO, S.ORIGEM_ANALITICA,
                   S.CODIGO_ANALITICO, S.DATA, SUM(S.SALDO_ATUAL) SALDO_ATUAL
              FROM TALOR_FIS.SALDO_CONTA S
             WHERE {{comparison/ledger_balance_rules}}
               AND S.DATA < :DATA_INICIAL
               AND S.CODIGO_ANALITICO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5)
             GROUP BY S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL, S.CODIGO_OBJETO_CUSTO, S.ORIGEM_ANALITICA,
                      S.CODIGO_ANALITICO, S.DATA) B
),
-- Each day's change of the difference, per side and over both (LADO 'A'); days without
-- one do not end a run.
VARIACAO_DIA AS MATERIALIZED (
    SELECT V.CODIGO, CASE WHEN GROUPING(V.LADO) = 1 THEN 'A' ELSE V.LADO END LADO, V.DATA,
           SUM(V.VALOR) VALOR
      FROM VARIACAO V
     GROUP BY GROUPING SETS ((V.CODIGO, V.LADO, V.DATA), (V.CODIGO, V.DATA))
    HAVING SUM(V.VALOR) <> 0
)
SELECT L.CODIGO "CODIGO", L.LADO "LADO",
       -- The latest day before which the difference was zero.
       MAX(D.DATA) FILTER (WHERE D.DIFERENCA_ANTES = 0) "DIVERGE_DESDE"
  FROM LINHA L
  LEFT JOIN (SELECT L.CODIGO, L.LADO, V.DATA,
                    L.DIFERENCA_INICIAL - SUM(V.VALOR) OVER (PARTITION BY L.CODIGO, L.LADO ORDER BY V.DATA DESC) DIFERENCA_ANTES
               FROM LINHA L
               JOIN VARIACAO_DIA V ON V.CODIGO = L.CODIGO AND V.LADO = L.LADO_VARIACAO) D
    ON D.CODIGO = L.CODIGO AND D.LADO = L.LADO
 GROUP BY L.CODIGO, L.LADO
