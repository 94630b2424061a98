-- The open payables of suppliers of an odd code, the other half (see even_payables): "<> 0",
-- not "= 1", so that a negative code is in one half too.
AND COALESCE(MOD(T.CODIGO_FORNECEDOR, 2), 0) <> 0
