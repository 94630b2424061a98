-- The title's kind is posted (and listed in key set 3 when kinds are listed). An array read
-- once per statement rather than a join: the same rows, and each branch leaves the planner
-- one relation fewer to order.
T.SEQUENCIAL_ESPECIE_TITULO = ANY (ARRAY(SELECT E.SEQUENCIAL_ESPECIE_TITULO
                                           FROM TALOR_FIN.ESPECIE_TITULO E
                                          WHERE E.CONTABILIZAR = 1
                                            AND (((:ESPECIE_TITULO = 1)
                                                  AND (E.SEQUENCIAL_ESPECIE_TITULO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 3)))
                                                 OR (:ESPECIE_TITULO = 0))))
