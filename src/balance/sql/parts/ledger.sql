-- The ledger's part of the comparison: the accounting figures over the search's period.
SELECT CONTABIL.*
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{comparison/accounting_figures}}
  ) CONTABIL
