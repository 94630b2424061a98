-- The receivable side per client as the parts returned it (open titles, then the period),
-- one array parameter per column, unnested side by side, through a materialized WITH (see
-- ledger_rows).
SELECT *
  FROM (WITH RECEBER_LINHAS AS MATERIALIZED (
            SELECT UNNEST(CAST(:RECEBER_CODIGO AS NUMERIC[])) CODIGO,
                   UNNEST(CAST(:RECEBER_RAZAO_SOCIAL AS TEXT[])) RAZAO_SOCIAL,
                   UNNEST(CAST(:RECEBER_LADO AS TEXT[])) LADO,
                   UNNEST(CAST(:RECEBER_VALOR_DEBITO AS NUMERIC[])) VALOR_DEBITO,
                   UNNEST(CAST(:RECEBER_VALOR_CREDITO AS NUMERIC[])) VALOR_CREDITO,
                   UNNEST(CAST(:RECEBER_VALOR_ATUAL AS NUMERIC[])) VALOR_ATUAL
        )
        SELECT * FROM RECEBER_LINHAS) RECEBER
