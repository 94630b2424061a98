-- The favoured party stands for the supplier when the title names one and the host's switch
-- says so. The switch is read once per statement (a scalar subquery), not once per title
-- with a favoured party: the function reads a table and is never inlined.
CASE WHEN (T.CODIGO_FAVORECIDO IS NOT NULL) AND ((SELECT TALOR.VISUALIZA_FORNECEDOR_FAVORECID()) = 1)
     THEN T.CODIGO_FAVORECIDO ELSE T.CODIGO_FORNECEDOR END CODIGO_FORNECEDOR
