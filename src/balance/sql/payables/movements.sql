-- The payable movement rows: the open balances P1 and P2 where positive, then P3 to P10.
-- Columns: ABATIMENTO, TIPO, SEQUENCIAL_TITULO_PAGAR, (for the detail DOCUMENTO,
-- ORIGEM_FINANCEIRO,) CONTA_CONTABIL, ORIGEM, CODIGO_FORNECEDOR, DATA, DATA_EMISSAO, VALOR.
--
-- A title T is split by its cost lines C, each with its share of the title's amounts.
-- Amounts in a title's or a payment's currency are multiplied by CV.FATOR, the factor to
-- the national currency at :DATA_BASE, from a fenced lateral subquery that PostgreSQL
-- caches per currency (see the receivable movements).
WITH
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
SELECT T2.ABATIMENTO, T2.TIPO, T2.SEQUENCIAL_TITULO_PAGAR,
       {{detail/open_payables}}
       T2.CONTA_CONTABIL, T2.ORIGEM, T2.CODIGO_FORNECEDOR,
       T2.DATA, T2.DATA_EMISSAO, T2.VALOR
  FROM (
      {{payables/p1}}
      UNION ALL
      {{payables/p2}}
  ) T2
 WHERE T2.VALOR > 0
UNION ALL
{{payables/p3}}
UNION ALL
{{payables/p4}}
UNION ALL
{{payables/p5}}
UNION ALL
{{payables/p6_title}}
UNION ALL
{{payables/p6_undated}}
UNION ALL
{{payables/p6_dated}}
UNION ALL
{{payables/p7}}
UNION ALL
{{payables/p8}}
UNION ALL
{{payables/p9}}
UNION ALL
{{payables/p10}}
