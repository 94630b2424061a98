-- Since when the opening difference (financial minus ledger) of each row of the comparison
-- whose code is in key set 5 has not been zero: DIVERGE_DESDE, the first day of the run of
-- days before the period on which the closing balances differed, each day's as a search
-- ending that day shows them. Only the 36 months before the period are looked at; when the
-- balances differed on every day of them, DIVERGE_DESDE is NULL and ANTES_DE is the first
-- of those days. Rows whose opening balances agree are left out.
--
-- The closing balances change only on a day something of the code moves: a financial
-- movement or a balance row (DIA), so the balances are worked out on those days and on the
-- eve of the window. Each is the comparison's own levels, which read the day and the code
-- from PERIODO; the rows of the comparison itself read the search's (search_period). Dating
-- one counterpart (:CODIGO_FAVORECIDO, the detail of a row), PERIODO's code is that bound
-- value, not a column: the rules' counterpart tests then fold to plain equalities on it and
-- read that counterpart's rows alone by their indexes. As in the comparison, a code's only
-- row compares with every origin searched (LADO 'A'), a client and a different supplier
-- sharing the code each with their own.
WITH
LINHA AS MATERIALIZED (
    SELECT L.CODIGO, L.LADO, L.LINHAS
      FROM (SELECT S.CODIGO, S.LADO, COUNT(*) OVER (PARTITION BY S.CODIGO) LINHAS,
                   S.VALOR_ANTERIOR_FINANCEIRO - S.VALOR_ANTERIOR_CONTABIL DIFERENCA_INICIAL
              FROM (
                  {{comparison/side_by_side}}
              ) S
             WHERE S.CODIGO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5)) L
     WHERE L.DIFERENCA_INICIAL <> 0
),
JANELA AS MATERIALIZED (
    SELECT CAST(CAST(:DATA_INICIAL AS DATE) - INTERVAL '36 months' AS DATE) INICIO
),
DIA AS MATERIALIZED (
    SELECT DISTINCT X.CODIGO, X.DATA
      FROM (-- The financial movements of the window, read code by code.
            SELECT M.CODIGO, M.DATA
              FROM (SELECT J.INICIO DATA_INICIAL, CAST(:DATA_INICIAL AS DATE) - 1 DATA_FINAL,
                           CAST(:DATA_BASE AS DATE) DATA_BASE,
                           CASE WHEN CAST(:CODIGO_FAVORECIDO AS NUMERIC) = 0 THEN L.CODIGO
                                ELSE CAST(:CODIGO_FAVORECIDO AS NUMERIC) END CODIGO_FAVORECIDO
                      FROM JANELA J, (SELECT DISTINCT L.CODIGO FROM LINHA L) L) PERIODO
             CROSS JOIN LATERAL (
                 {{causes/movements}}
             ) M
            UNION ALL
            -- The balance rows of the window.
            SELECT S.CODIGO_ANALITICO, S.DATA
              FROM TALOR_FIS.SALDO_CONTA S, JANELA J, ({{search_period}}) PERIODO
             WHERE {{comparison/ledger_balance_rules}}
               AND S.DATA BETWEEN J.INICIO AND CAST(:DATA_INICIAL AS DATE) - 1
            UNION ALL
            -- The eve of the window.
            SELECT L.CODIGO, J.INICIO - 1
              FROM LINHA L, JANELA J) X
     WHERE X.CODIGO IN (SELECT L.CODIGO FROM LINHA L)
),
-- Each such day's closing balances of each row, as a search of that day's month up to it
-- shows them.
DIFERENCA AS MATERIALIZED (
    SELECT L.CODIGO, L.LADO, PERIODO.DATA_FINAL DATA,
           COALESCE(FIN.VALOR_ATUAL_FINANCEIRO, 0) - COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) DIFERENCA
      FROM (SELECT CASE WHEN CAST(:CODIGO_FAVORECIDO AS NUMERIC) = 0 THEN D.CODIGO
                        ELSE CAST(:CODIGO_FAVORECIDO AS NUMERIC) END CODIGO_FAVORECIDO,
                   CAST(DATE_TRUNC('month', D.DATA) AS DATE) DATA_INICIAL,
                   D.DATA DATA_FINAL, D.DATA DATA_BASE
              FROM DIA D) PERIODO
      JOIN LINHA L ON L.CODIGO = PERIODO.CODIGO_FAVORECIDO
      LEFT JOIN LATERAL (
          SELECT SUM(F.VALOR_ATUAL_FINANCEIRO) VALOR_ATUAL_FINANCEIRO
            FROM (
                {{comparison/financial_figures}}
            ) F
           WHERE F.CODIGO = L.CODIGO
             AND (L.LINHAS = 1 OR F.LADO = L.LADO)
      ) FIN ON TRUE
      LEFT JOIN LATERAL (
          SELECT C.VALOR_ATUAL_CONTABIL
            FROM (
                {{comparison/accounting_figures}}
            ) C
           WHERE C.CODIGO_ANALITICO = L.CODIGO
             AND C.LADO = CASE WHEN L.LINHAS = 1 THEN 'A' ELSE L.LADO END
      ) CON ON TRUE
),
ULTIMO_ZERO AS (
    SELECT L.CODIGO, L.LADO, MAX(D.DATA) FILTER (WHERE D.DIFERENCA = 0) DATA
      FROM LINHA L
      LEFT JOIN DIFERENCA D ON D.CODIGO = L.CODIGO AND D.LADO = L.LADO
     GROUP BY L.CODIGO, L.LADO
)
SELECT Z.CODIGO "CODIGO", Z.LADO "LADO",
       -- The first day after the last one they agreed; the period's first when they agreed
       -- on its eve.
       CASE WHEN Z.DATA IS NOT NULL
            THEN COALESCE((SELECT MIN(D.DATA) FROM DIFERENCA D
                            WHERE D.CODIGO = Z.CODIGO AND D.LADO = Z.LADO AND D.DATA > Z.DATA),
                          CAST(:DATA_INICIAL AS DATE))
       END "DIVERGE_DESDE",
       CASE WHEN Z.DATA IS NULL THEN (SELECT J.INICIO FROM JANELA J) END "ANTES_DE"
  FROM ULTIMO_ZERO Z
