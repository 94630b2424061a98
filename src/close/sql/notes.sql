-- Every note of a close, the oldest first.
SELECT {{note_columns}}
  FROM FINCTB.FECHAMENTO_NOTA N
 WHERE N.FECHAMENTO = CAST(:FECHAMENTO AS BIGINT)
 ORDER BY N.ID
