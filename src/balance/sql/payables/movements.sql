-- The payable movement rows: the open balances P1 and P2 where positive, then P3 to P10.
-- Columns: ABATIMENTO, TIPO, SEQUENCIAL_TITULO_PAGAR, (for the detail DOCUMENTO,
-- ORIGEM_FINANCEIRO,) CONTA_CONTABIL, ORIGEM, CODIGO_FORNECEDOR, DATA, DATA_EMISSAO, VALOR.
--
-- A title T is split by its cost lines C, each with its share of the title's amounts.
-- Amounts in a title's or a payment's currency are multiplied by CV.FATOR, the factor to
-- the national currency at PERIODO.DATA_BASE, from a fenced lateral subquery that PostgreSQL
-- caches per currency (see the receivable movements).
WITH
{{payables/shared_sets}}
{{payables/open_balances}}
UNION ALL
{{payables/period_movements}}
