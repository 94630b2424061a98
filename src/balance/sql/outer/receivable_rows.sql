-- The receivable side per client as the parts returned it (open titles, then the period),
-- one array parameter per column, unnested side by side, through a materialized WITH (see
-- ledger_rows).
SELECT *
  FROM (WITH RECEBER_LINHAS AS MATERIALIZED (
            SELECT *
              FROM UNNEST(CAST(:RECEBER_CODIGO AS NUMERIC[]), CAST(:RECEBER_RAZAO_SOCIAL AS TEXT[]),
                          CAST(:RECEBER_LADO AS TEXT[]), CAST(:RECEBER_VALOR_DEBITO AS NUMERIC[]),
                          CAST(:RECEBER_VALOR_CREDITO AS NUMERIC[]),
                          CAST(:RECEBER_VALOR_ATUAL AS NUMERIC[]))
                   AS RECEBER(CODIGO, RAZAO_SOCIAL, LADO, VALOR_DEBITO, VALOR_CREDITO, VALOR_ATUAL)
        )
        SELECT * FROM RECEBER_LINHAS) RECEBER
