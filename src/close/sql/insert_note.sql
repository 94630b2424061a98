-- A note on a close the user can see (none inserted otherwise); the server stamps its user
-- and time, and its trigger refuses it after the reviewer's sign-off.
INSERT INTO FINCTB.FECHAMENTO_NOTA AS N (FECHAMENTO, CODIGO_EMPRESA, CODIGO, TIPO, SITUACAO, TEXTO)
SELECT F.ID, F.CODIGO_EMPRESA, CAST(:CODIGO AS BIGINT), CAST(:TIPO AS TEXT),
       CAST(:SITUACAO AS TEXT), CAST(:TEXTO AS TEXT)
  FROM FINCTB.FECHAMENTO F
 WHERE F.ID = CAST(:FECHAMENTO AS BIGINT)
RETURNING {{note_columns}}
