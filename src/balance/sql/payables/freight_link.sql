-- With the freight current account, a title tied to a freight carrier's current-account
-- item is left out: the carrier branches count that item.
AND NOT EXISTS (SELECT 1
                  FROM TALOR_VEN.CONTA_CORRENTE_ENTIDADE CE, TALOR_FRO.TIPO_DESPESA TD
                 WHERE CE.SEQUENCIAL_TIPO_DESPESA = TD.SEQUENCIAL_TIPO_DESPESA
                   AND CE.TIPO = 'FV'
                   AND TD.CONTABILIZAR = 1
                   AND COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1
                   AND CE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
