-- The open balances P1 and P2 at the end date, where positive.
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
