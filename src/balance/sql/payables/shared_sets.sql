-- The WITH entries every payable branch shares, each read once per statement.
-- The company scope, planned and read once per side instead of once per branch.
EMPRESA_ESCOPO AS MATERIALIZED (
    {{company_scope}}
),
-- What every payable branch leaves out, read once per statement instead of once per branch:
-- the entry invoices cancelled or denied, and the titles their due dates name.
NOTA_ENTRADA_CANCELADA AS MATERIALIZED (
    SELECT NE.SEQUENCIAL_NOTA_ENTRADA
      FROM TALOR_MAT.NOTA_ENTRADA NE, TALOR_NFE.NOTA_FISCAL NF
     WHERE NF.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL
       AND NF.SITUACAO IN ('C','G')
),
TITULO_PAGAR_CANCELADO AS MATERIALIZED (
    SELECT VN.SEQUENCIAL_TITULO_PAGAR
      FROM TALOR_MAT.VENCIMENTOS_NOTA VN, NOTA_ENTRADA_CANCELADA X
     WHERE VN.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA
)
