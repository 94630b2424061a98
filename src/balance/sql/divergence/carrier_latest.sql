-- payables/carrier_latest for the one carrier PERIODO names (CODIGO_FAVORECIDO), as the
-- dating reads a carrier's balance on each of its days: its own rows by their index instead
-- of every carrier's on each day.
SELECT SE.ID_ENTIDADE, MAX(SE.DATA) DATA
  FROM TALOR_VEN.SALDO_ENTIDADE SE
 WHERE SE.ID_ENTIDADE IN (SELECT FE.ID_ENTIDADE FROM TALOR_MAT.FORNECEDOR FE
                           WHERE FE.CODIGO_FORNECEDOR = PERIODO.CODIGO_FAVORECIDO)
   AND SE.CODIGO_EMPRESA IN (SELECT SS.CODIGO_EMPRESA FROM EMPRESA_ESCOPO SS)
   AND COALESCE(SE.TIPO, 'FV') = 'FV'
   AND SE.DATA <= PERIODO.DATA_FINAL
 GROUP BY SE.ID_ENTIDADE
