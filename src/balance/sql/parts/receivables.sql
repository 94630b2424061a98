-- A receivable part of the comparison: the receivable side per client over the search's
-- period.
SELECT RECEBER.*
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{comparison/receivable_projection}}
  ) RECEBER
