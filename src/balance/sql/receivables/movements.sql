-- The receivable movement rows, R1 to R7. Columns: TIPO, TIPO_LIQUIDACAO,
-- SEQUENCIAL_TITULO_RECEBER, (for the detail DOCUMENTO, ORIGEM_FINANCEIRO,) CONTA_CONTABIL,
-- ORIGEM, ID_INTEGRACAO_CONTABIL, CODIGO_CLIENTE, DATA, DATA_EMISSAO, VALOR.
--
-- Amounts in a title's or a receipt's currency are multiplied by CV.FATOR, the factor to
-- the national currency at :DATA_BASE. CV is a fenced lateral subquery rather than the call
-- in the amount: PostgreSQL then caches the factor per currency (a memoized nested loop)
-- and calls the host function once per distinct currency instead of once per movement row
-- and again in pushed-down filters.
WITH
-- The company scope, planned and read once per side instead of once per branch.
EMPRESA_ESCOPO AS MATERIALIZED (
    {{company_scope}}
),
-- The titles every receivable branch leaves out, read once per statement instead of once
-- per branch: those tied to a cancelled or denied sales invoice.
TITULO_RECEBER_CANCELADO AS MATERIALIZED (
    SELECT RT.SEQUENCIAL_TITULO_RECEBER
      FROM TALOR_FIN.RELACIONAMENTO_TITULO_RECEBER RT, TALOR_MAT.NOTA_SAIDA NS,
           TALOR_NFE.NOTA_FISCAL NF
     WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
       AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
       AND NF.SITUACAO IN ('C','G')
)
{{receivables/r1}}
UNION ALL
{{receivables/r2}}
UNION ALL
{{receivables/r3}}
UNION ALL
{{receivables/r4}}
UNION ALL
{{receivables/r5}}
UNION ALL
{{receivables/r6}}
UNION ALL
{{receivables/r7}}
