-- Each carrier's latest balance date among the companies of the scope by the end date,
-- read in one grouped pass rather than once per balance row.
SELECT SE.ID_ENTIDADE, MAX(SE.DATA) DATA
  FROM TALOR_VEN.SALDO_ENTIDADE SE
 WHERE SE.CODIGO_EMPRESA IN (SELECT SS.CODIGO_EMPRESA FROM EMPRESA_ESCOPO SS)
   AND COALESCE(SE.TIPO, 'FV') = 'FV'
   AND SE.DATA <= PERIODO.DATA_FINAL
 GROUP BY SE.ID_ENTIDADE
