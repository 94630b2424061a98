-- The search's period and counterpart as the one row of PERIODO: the rules shared by the
-- comparison, its parts, the detail, the causes, the history and the dating of an opening
-- difference read them from PERIODO's columns, so that the history and the dating run the
-- same rules over a PERIODO of one row per month or per day. Joined laterally, this row's
-- columns are the parameters themselves to the planner: the plans are those of the
-- parameters written in place.
SELECT CAST(:DATA_INICIAL AS DATE) DATA_INICIAL, CAST(:DATA_FINAL AS DATE) DATA_FINAL,
       CAST(:DATA_BASE AS DATE) DATA_BASE, CAST(:CODIGO_FAVORECIDO AS NUMERIC) CODIGO_FAVORECIDO
