-- The payable side per supplier as the parts returned it (open balances, then the period),
-- one array parameter per column, unnested side by side. The closing amount keeps the name
-- VALOR_ANTERIOR of the payable projection: the union with the receivable side reads it by
-- position as VALOR_ATUAL. The rows go through a materialized WITH, which PostgreSQL never
-- hands to a parallel worker (see ledger_rows).
SELECT *
  FROM (WITH PAGAR_LINHAS AS MATERIALIZED (
            SELECT UNNEST(CAST(:PAGAR_CODIGO AS NUMERIC[])) CODIGO,
                   UNNEST(CAST(:PAGAR_RAZAO_SOCIAL AS TEXT[])) RAZAO_SOCIAL,
                   UNNEST(CAST(:PAGAR_LADO AS TEXT[])) LADO,
                   UNNEST(CAST(:PAGAR_VALOR_DEBITO AS NUMERIC[])) VALOR_DEBITO,
                   UNNEST(CAST(:PAGAR_VALOR_CREDITO AS NUMERIC[])) VALOR_CREDITO,
                   UNNEST(CAST(:PAGAR_VALOR_ANTERIOR AS NUMERIC[])) VALOR_ANTERIOR
        )
        SELECT * FROM PAGAR_LINHAS) PAGAR
