-- The receivable movement rows that count: instructions whatever their sign, other rows
-- when positive. With accounts listed (key set 1), a row counts when its account is listed,
-- or when its client has an analytic balance (origin 'DAC') on a listed account of the
-- company, on a chosen branch, by the end date.
(((MOV.TIPO_LIQUIDACAO <> 'INST') AND (MOV.VALOR > 0)) OR (MOV.TIPO_LIQUIDACAO = 'INST'))
AND ((:CONTA = 0)
     OR ((:CONTA = 1)
         AND ((MOV.CONTA_CONTABIL IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1))
              OR EXISTS (SELECT 1
                           FROM TALOR_FIS.SALDO_CONTA SA, TALOR_FIS.CONTA_CONTABIL CA
                          WHERE SA.CODIGO_CONTA_CONTABIL = CA.CODIGO_CONTA_CONTABIL
                            AND CA.CODIGO_EMPRESA = :CODIGO_EMPRESA
                            AND CA.CONTA IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1)
                            AND COALESCE(SA.ID_FILIAL, 0) IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 4)
                            AND SA.ORIGEM_ANALITICA = 'DAC'
                            AND SA.CODIGO_ANALITICO = CASE WHEN PERIODO.CODIGO_FAVORECIDO = 0 THEN SA.CODIGO_ANALITICO ELSE PERIODO.CODIGO_FAVORECIDO END
                            AND SA.CODIGO_ANALITICO = MOV.CODIGO_CLIENTE
                            AND SA.DATA <= PERIODO.DATA_FINAL))))
