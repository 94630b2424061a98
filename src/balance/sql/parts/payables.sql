-- A payable part of the comparison: the payable side per supplier over the search's period.
SELECT PAGAR.*
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{comparison/payable_projection}}
  ) PAGAR
