-- The receivable movement rows, R1 to R7. Columns: TIPO, TIPO_LIQUIDACAO,
-- SEQUENCIAL_TITULO_RECEBER, (for the detail DOCUMENTO, ORIGEM_FINANCEIRO,) CONTA_CONTABIL,
-- ORIGEM, ID_INTEGRACAO_CONTABIL, CODIGO_CLIENTE, DATA, DATA_EMISSAO, VALOR.
--
-- Amounts in a title's or a receipt's currency are multiplied by CV.FATOR, the factor to
-- the national currency at PERIODO.DATA_BASE. CV is a fenced lateral subquery rather than the call
-- in the amount: PostgreSQL then caches the factor per currency (a memoized nested loop)
-- and calls the host function once per distinct currency instead of once per movement row
-- and again in pushed-down filters.
WITH
{{receivables/shared_sets}}
{{receivables/r1}}
UNION ALL
{{receivables/period_movements}}
