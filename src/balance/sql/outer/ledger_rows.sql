-- The accounting figures per analytic code and origin as the ledger's part returned them,
-- one array parameter per column, unnested side by side. The rows go through a materialized
-- WITH: PostgreSQL never runs a WITH's scan in a parallel worker, so the outer levels, which
-- read nothing else, run in the server process alone. Planned in parallel they waited about
-- 0.3 s at 50,000 counterparts for the workers to start with the parameters' arrays in
-- their plan, and more the busier the server.
SELECT *
  FROM (WITH CONTABIL_LINHAS AS MATERIALIZED (
            SELECT *
              FROM UNNEST(CAST(:CONTABIL_CODIGO_ANALITICO AS NUMERIC[]),
                          CAST(:CONTABIL_LADO AS TEXT[]),
                          CAST(:CONTABIL_VALOR_ANTERIOR_CONTABIL AS NUMERIC[]),
                          CAST(:CONTABIL_VALOR_CREDITO_CONTABIL AS NUMERIC[]),
                          CAST(:CONTABIL_VALOR_DEBITO_CONTABIL AS NUMERIC[]),
                          CAST(:CONTABIL_VALOR_ATUAL_CONTABIL AS NUMERIC[]))
                   AS CONTABIL(CODIGO_ANALITICO, LADO, VALOR_ANTERIOR_CONTABIL,
                               VALOR_CREDITO_CONTABIL, VALOR_DEBITO_CONTABIL,
                               VALOR_ATUAL_CONTABIL)
        )
        SELECT * FROM CONTABIL_LINHAS) CONTABIL
