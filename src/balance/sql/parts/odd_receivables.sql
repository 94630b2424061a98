-- The open receivables of clients of an odd code, the other half (see even_receivables):
-- "<> 0", not "= 1", so that a negative code is in one half too.
AND COALESCE(MOD(T.CODIGO_CLIENTE, 2), 0) <> 0
