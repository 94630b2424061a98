-- The accounting figures per analytic code and origin as the ledger's part returned them,
-- one array parameter per column, unnested side by side. The rows go through a materialized
-- WITH: PostgreSQL never runs a WITH's scan in a parallel worker, so the outer levels, which
-- read nothing else, run in the server process alone. Planned in parallel they waited about
-- 0.3 s at 50,000 counterparts for the workers to start with the parameters' arrays in
-- their plan, and more the busier the server. The arrays are unnested in the select list,
-- side by side (a set-returning function per column, of equal lengths), which passes their
-- elements on as it goes, where UNNEST in FROM first copies them into a store of its own.
SELECT *
  FROM (WITH CONTABIL_LINHAS AS MATERIALIZED (
            SELECT UNNEST(CAST(:CONTABIL_CODIGO_ANALITICO AS NUMERIC[])) CODIGO_ANALITICO,
                   UNNEST(CAST(:CONTABIL_LADO AS TEXT[])) LADO,
                   UNNEST(CAST(:CONTABIL_VALOR_ANTERIOR_CONTABIL AS NUMERIC[])) VALOR_ANTERIOR_CONTABIL,
                   UNNEST(CAST(:CONTABIL_VALOR_CREDITO_CONTABIL AS NUMERIC[])) VALOR_CREDITO_CONTABIL,
                   UNNEST(CAST(:CONTABIL_VALOR_DEBITO_CONTABIL AS NUMERIC[])) VALOR_DEBITO_CONTABIL,
                   UNNEST(CAST(:CONTABIL_VALOR_ATUAL_CONTABIL AS NUMERIC[])) VALOR_ATUAL_CONTABIL
        )
        SELECT * FROM CONTABIL_LINHAS) CONTABIL
