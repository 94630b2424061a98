-- The company's last close ending before a period: the latest period, of those the latest
-- closed, in its current version (one no later version reopens).
SELECT {{header_columns}}
  FROM FINCTB.FECHAMENTO F
 WHERE F.CODIGO_EMPRESA = CAST(:EMPRESA AS NUMERIC)
   AND F.DATA_FINAL < CAST(:DATA_INICIAL AS DATE)
   AND NOT EXISTS (SELECT 1 FROM FINCTB.FECHAMENTO R WHERE R.REABRE = F.ID)
 ORDER BY F.DATA_FINAL DESC, F.FECHADO_EM DESC, F.ID DESC
 LIMIT 1
