-- The share of the cost line C in its title T; 1 for a title without cost lines. A title of
-- amount 0 shares nothing, instead of failing the whole statement with a division by zero.
(CASE WHEN C.VALOR IS NULL THEN 1 WHEN T.VALOR = 0 THEN 0 ELSE (((C.VALOR * 100) / T.VALOR) / 100) END)
