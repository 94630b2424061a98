-- The payable movement rows of the open titles alone (P1), without the carriers' balances
-- (P2): the comparison in parts reads them in halves, P2 with one of them.
WITH
{{payables/shared_sets}}
SELECT T2.ABATIMENTO, T2.TIPO, T2.SEQUENCIAL_TITULO_PAGAR,
       T2.CONTA_CONTABIL, T2.ORIGEM, T2.CODIGO_FORNECEDOR,
       T2.DATA, T2.DATA_EMISSAO, T2.VALOR
  FROM (
      {{payables/p1}}
  ) T2
 WHERE T2.VALOR > 0
