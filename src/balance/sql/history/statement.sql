-- The financial and the ledger closing balance of one counterpart (:CODIGO_FAVORECIDO) at
-- the end of each month from the month of :MES_INICIAL to that of :DATA_FINAL, the last one
-- at :DATA_FINAL itself. Each point (PERIODO) is what the comparison gives as the closing
-- balances of a search of that month: from its first day to the point, the point also its
-- base date. The figures are the comparison's own levels, which read the period and the
-- counterpart from PERIODO, so that a point and that search agree to the cent. As in the comparison, the ledger side is that of
-- every origin searched (LADO 'A'); the detail of a row searches only the origins the row
-- was compared with.
SELECT PERIODO.DATA_FINAL "DATA",
       COALESCE(FIN.VALOR_ATUAL_FINANCEIRO, 0) "VALOR_ATUAL_FINANCEIRO",
       COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) "VALOR_ATUAL_CONTABIL"
  FROM (SELECT CAST(M.INICIO AS DATE) DATA_INICIAL,
               LEAST(CAST(M.INICIO + INTERVAL '1 month' - INTERVAL '1 day' AS DATE),
                     CAST(:DATA_FINAL AS DATE)) DATA_FINAL,
               LEAST(CAST(M.INICIO + INTERVAL '1 month' - INTERVAL '1 day' AS DATE),
                     CAST(:DATA_FINAL AS DATE)) DATA_BASE,
               :CODIGO_FAVORECIDO CODIGO_FAVORECIDO
          FROM GENERATE_SERIES(DATE_TRUNC('month', CAST(:MES_INICIAL AS DATE)),
                               CAST(:DATA_FINAL AS DATE), INTERVAL '1 month') M(INICIO)) PERIODO
  LEFT JOIN LATERAL (
      SELECT SUM(F.VALOR_ATUAL_FINANCEIRO) VALOR_ATUAL_FINANCEIRO
        FROM (
            {{comparison/financial_figures}}
        ) F
       WHERE F.CODIGO = :CODIGO_FAVORECIDO
  ) FIN ON TRUE
  LEFT JOIN LATERAL (
      SELECT C.VALOR_ATUAL_CONTABIL
        FROM (
            {{comparison/accounting_figures}}
        ) C
       WHERE C.CODIGO_ANALITICO = :CODIGO_FAVORECIDO
         AND C.LADO = 'A'
  ) CON ON TRUE
 ORDER BY PERIODO.DATA_FINAL
