-- The ledger items of the period on the company's client ('C') and supplier ('F')
-- accounts that a movement could have been posted as. SELECIONADA: the item counts in the
-- ledger figures of its counterpart (an analytic code, an account of the company, listed
-- when accounts are, on a chosen branch), as comparison/ledger_balance_rules reads the
-- balances. NO_PERIODO: its date is in the period (always, here; see other_dates).
-- For one counterpart (:CODIGO_FAVORECIDO, the detail of a row) only its own items (first
-- branch, by the index on the analytic code) and the other items of its movements' documents
-- (second branch) can pair with its movements or be left over on it: the others are not
-- read. The code is a bound value, so for the whole search (0) the first branch reads every
-- item and the second none.
SELECT ILC.ID_ITEM_LANCAMENTO_CONTABIL ID, CC.ORIGEM_ANALITICA LADO, ILC.CODIGO_ANALITICO CODIGO,
       LC.DOCUMENTO, LC.DATA, ILC.TIPO, ILC.VALOR, CC.CONTA,
       {{causes/selected}} SELECIONADA,
       TRUE NO_PERIODO
  FROM TALOR_FIS.LANCAMENTO_CONTABIL LC
  JOIN TALOR_FIS.ITEM_LANCAMENTO_CONTABIL ILC ON ILC.ID_LANCAMENTO_CONTABIL = LC.ID_LANCAMENTO_CONTABIL
  JOIN TALOR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = ILC.CODIGO_CONTA_CONTABIL
 WHERE LC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND LC.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL
   AND ((:CLIENTE = 1 AND CC.ORIGEM_ANALITICA = 'C') OR (:FORNECEDOR = 1 AND CC.ORIGEM_ANALITICA = 'F'))
   AND (CAST(:CODIGO_FAVORECIDO AS NUMERIC) = 0
        OR ILC.CODIGO_ANALITICO = CAST(:CODIGO_FAVORECIDO AS NUMERIC))
UNION ALL
SELECT ILC.ID_ITEM_LANCAMENTO_CONTABIL ID, CC.ORIGEM_ANALITICA LADO, ILC.CODIGO_ANALITICO CODIGO,
       LC.DOCUMENTO, LC.DATA, ILC.TIPO, ILC.VALOR, CC.CONTA,
       {{causes/selected}} SELECIONADA,
       TRUE NO_PERIODO
  FROM TALOR_FIS.LANCAMENTO_CONTABIL LC
  JOIN TALOR_FIS.ITEM_LANCAMENTO_CONTABIL ILC ON ILC.ID_LANCAMENTO_CONTABIL = LC.ID_LANCAMENTO_CONTABIL
  JOIN TALOR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = ILC.CODIGO_CONTA_CONTABIL
 WHERE CAST(:CODIGO_FAVORECIDO AS NUMERIC) <> 0
   AND LC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND LC.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL
   AND LC.DOCUMENTO IN (SELECT M.DOCUMENTO FROM MOVIMENTO_PROPRIO M)
   AND ((:CLIENTE = 1 AND CC.ORIGEM_ANALITICA = 'C') OR (:FORNECEDOR = 1 AND CC.ORIGEM_ANALITICA = 'F'))
   AND ILC.CODIGO_ANALITICO IS DISTINCT FROM CAST(:CODIGO_FAVORECIDO AS NUMERIC)
