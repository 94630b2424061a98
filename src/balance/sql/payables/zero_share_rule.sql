-- A cost line whose share of the title rounds to nothing counts only while the title was
-- not settled before the period.
AND ((ROUND(T.VALOR * {{payables/cost_share}}, 2) > 0)
     OR ((ROUND(T.VALOR * {{payables/cost_share}}, 2) = 0)
         AND ((T.DATA_BAIXA > (PERIODO.DATA_INICIAL - 1)) OR (T.DATA_BAIXA IS NULL))))
