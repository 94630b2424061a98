-- The payable movement rows that count: abatements whatever their sign, other rows when
-- positive; of the counterpart asked for (0: all). With accounts listed (key set 1), a row
-- counts when its account is listed, or when its supplier has an analytic balance (origin
-- 'DAF') on a listed account of the company, on a chosen branch, by the end date. A title
-- converted into others by the base date does not count.
((MOV.ABATIMENTO = 'N') AND (MOV.VALOR > 0) OR (MOV.ABATIMENTO = 'S'))
AND MOV.CODIGO_FORNECEDOR = CASE WHEN PERIODO.CODIGO_FAVORECIDO = 0 THEN MOV.CODIGO_FORNECEDOR ELSE PERIODO.CODIGO_FAVORECIDO END
AND ((:CONTA = 0)
     OR ((:CONTA = 1)
         AND ((MOV.CONTA_CONTABIL IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1))
              OR EXISTS (SELECT 1
                           FROM TALOR_FIS.SALDO_CONTA SA, TALOR_FIS.CONTA_CONTABIL CA
                          WHERE SA.CODIGO_CONTA_CONTABIL = CA.CODIGO_CONTA_CONTABIL
                            AND CA.CODIGO_EMPRESA = :CODIGO_EMPRESA
                            AND CA.CONTA IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1)
                            AND COALESCE(SA.ID_FILIAL, 0) IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 4)
                            AND SA.ORIGEM_ANALITICA = 'DAF'
                            AND SA.CODIGO_ANALITICO = CASE WHEN PERIODO.CODIGO_FAVORECIDO = 0 THEN SA.CODIGO_ANALITICO ELSE PERIODO.CODIGO_FAVORECIDO END
                            AND SA.CODIGO_ANALITICO = MOV.CODIGO_FORNECEDOR
                            AND SA.DATA <= PERIODO.DATA_FINAL))))
AND NOT EXISTS (SELECT 1
                  FROM TALOR_FIN.ITEM_CONVERSAO_PAGAR IC, TALOR_FIN.CONVERSAO_TITULO_PAGAR CV
                 WHERE CV.SEQUENCIAL_CONVERSAO = IC.SEQUENCIAL_CONVERSAO
                   AND CV.DATA <= PERIODO.DATA_BASE
                   AND IC.SEQUENCIAL_TITULO_ORIGEM = MOV.SEQUENCIAL_TITULO_PAGAR)
