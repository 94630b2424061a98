-- The WITH entries every receivable branch shares, each read once per statement.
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
