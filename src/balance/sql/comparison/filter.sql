-- The final filter and the totals after it (result columns 24 to 27); the difference's
-- sign is the difference's own. A counterpart without
-- financial or ledger movement in the period is kept only with :FAVORECIDO_SEM_SALDO 'S',
-- and then when its financial opening and closing balances do not add up to zero. With
-- :STATUS_DIF 1 only rows whose status says 'DIF' are kept: STATUS in the detailed layout
-- ('D'), STATUS_SALDO in the balances-only one. TMP4 holds the rows of the comparison
-- before the filter (the figures side by side), the name the filter is known by.
SELECT TMP4.*,
       CASE WHEN TMP4.DIFERENCA_SALDO > 0 THEN 'C' WHEN TMP4.DIFERENCA_SALDO < 0 THEN 'D' ELSE ' ' END SINAL_DIFERENCA_SALDO,
       SUM(TMP4.VALOR_ATUAL_FINANCEIRO) OVER () VALOR_ATUAL_FINANCEIRO_TOTAL,
       SUM(TMP4.VALOR_ATUAL_CONTABIL) OVER () VALOR_ATUAL_CONTABIL_TOTAL,
       SUM(TMP4.VALOR_ATUAL_FINANCEIRO) OVER () - SUM(TMP4.VALOR_ATUAL_CONTABIL) OVER () DIFERENCA_SALDO_TOTAL
  FROM (
      {{comparison/side_by_side}}
  ) TMP4
 WHERE ((:FAVORECIDO_SEM_SALDO = 'N'
         AND (TMP4.VALOR_CREDITO_FINANCEIRO + TMP4.VALOR_DEBITO_FINANCEIRO + TMP4.VALOR_CREDITO_CONTABIL + TMP4.VALOR_DEBITO_CONTABIL > 0))
        OR (:FAVORECIDO_SEM_SALDO = 'S'
            AND ((TMP4.VALOR_CREDITO_FINANCEIRO + TMP4.VALOR_DEBITO_FINANCEIRO + TMP4.VALOR_CREDITO_CONTABIL + TMP4.VALOR_DEBITO_CONTABIL > 0)
                 OR (COALESCE(TMP4.VALOR_ANTERIOR_FINANCEIRO, 0) + COALESCE(TMP4.VALOR_ATUAL_FINANCEIRO, 0) <> 0)
                 OR (COALESCE(TMP4.VALOR_CREDITO_FINANCEIRO, 0) + COALESCE(TMP4.VALOR_DEBITO_FINANCEIRO, 0) <> 0))))
   AND ((:STATUS_DIF = 0) OR ((:STATUS_DIF = 1) AND (CASE :LAYOUT WHEN 'D' THEN TMP4.STATUS ELSE TMP4.STATUS_SALDO END) = 'DIF'))
