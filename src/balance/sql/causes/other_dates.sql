-- The selected items outside the period whose document is that of a movement of the period
-- still without its pair, or of a movement outside it (whose own posting it may be), for the
-- pairing by date. Only the 31 days before and after the
-- period are read: the host keeps no index on the document, and a posting date that slipped
-- does so across a month's end; one further away leaves its movement without a posting and
-- its amount in the opening balance's own difference.
SELECT ILC.ID_ITEM_LANCAMENTO_CONTABIL ID, CC.ORIGEM_ANALITICA LADO, ILC.CODIGO_ANALITICO CODIGO,
       LC.DOCUMENTO, LC.DATA, ILC.TIPO, ILC.VALOR, CC.CONTA, TRUE SELECIONADA, FALSE NO_PERIODO
  FROM TALOR_FIS.LANCAMENTO_CONTABIL LC
  JOIN TALOR_FIS.ITEM_LANCAMENTO_CONTABIL ILC ON ILC.ID_LANCAMENTO_CONTABIL = LC.ID_LANCAMENTO_CONTABIL
  JOIN TALOR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = ILC.CODIGO_CONTA_CONTABIL
 WHERE LC.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (LC.DATA BETWEEN :DATA_INICIAL - 31 AND :DATA_INICIAL - 1
        OR LC.DATA BETWEEN :DATA_FINAL + 1 AND :DATA_FINAL + 31)
   AND LC.DOCUMENTO IN (SELECT M.DOCUMENTO FROM MOVIMENTO M
                         WHERE NOT M.NO_PERIODO
                            OR M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_VALOR A WHERE A.ELEMENTO = 'M'))
   AND ((:CLIENTE = 1 AND CC.ORIGEM_ANALITICA = 'C') OR (:FORNECEDOR = 1 AND CC.ORIGEM_ANALITICA = 'F'))
   AND {{causes/selected}}
