-- The latest version of the close of one search.
SELECT {{header_columns}}
  FROM FINCTB.FECHAMENTO F
 WHERE {{key_match}}
 ORDER BY F.VERSAO DESC
 LIMIT 1
