-- The kinds (LADO) of the financial rows the comparison has for one code
-- (:CODIGO_FAVORECIDO): 'C' and 'F' when the code names a client and a different supplier,
-- one row otherwise ('C', 'F', or 'A' for a client and a supplier of the same name), none
-- when the code has no financial movement.
SELECT FIN.LADO
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{comparison/financial_figures}}
  ) FIN
 WHERE FIN.CODIGO = :CODIGO_FAVORECIDO
 ORDER BY FIN.LADO
