-- The kind the accounting parameter names is left out.
AND NOT EXISTS (SELECT 1
                  FROM TALOR_FIN.ESPECIE_TITULO ES
                 WHERE ES.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
                   AND ES.SEQUENCIAL_ESPECIE_TITULO IN (COALESCE(CAST((SELECT PC.VALOR_C
                                                                         FROM TALOR_FIS.PARAMETRO_CONTABIL PC
                                                                        WHERE PC.NOME LIKE 'v$especie_nao_contabiliza_entrada_titulo_avulso#%'
                                                                          AND PC.VALOR_C IS NOT NULL) AS NUMERIC), 0)))
