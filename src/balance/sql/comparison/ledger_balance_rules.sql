-- An analytic balance row S of the company's accounts (those of key set 1 when accounts are
-- listed), on a chosen branch (key set 4; 0 for none), of the clients' ('DAC') or the
-- suppliers' ('DAF') origin as asked, of the counterpart asked for (0: all). The accounts
-- and the branches are arrays rather than joins: the scan then keeps the balance key's
-- index order, which the opening balances read in one pass.
S.CODIGO_CONTA_CONTABIL = ANY (ARRAY(SELECT CC.CODIGO_CONTA_CONTABIL
                                       FROM TALOR_FIS.CONTA_CONTABIL CC
                                      WHERE CC.CODIGO_EMPRESA = :CODIGO_EMPRESA
                                        AND ((:CONTA = 0) OR ((:CONTA = 1) AND (CC.CONTA IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1))))))
AND COALESCE(S.ID_FILIAL, 0) = ANY (ARRAY(SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 4))
AND ((:CLIENTE = 1 AND S.ORIGEM_ANALITICA = 'DAC') OR (:FORNECEDOR = 1 AND S.ORIGEM_ANALITICA = 'DAF'))
AND S.CODIGO_ANALITICO = CASE WHEN PERIODO.CODIGO_FAVORECIDO = 0 THEN S.CODIGO_ANALITICO ELSE PERIODO.CODIGO_FAVORECIDO END
