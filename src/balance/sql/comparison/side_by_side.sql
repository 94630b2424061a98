-- The financial and accounting figures side by side (result columns 1 to 23, but the four
-- totals' signs, which the outermost level gives after the final filter), with their signs,
-- the status columns and the row's kind (LADO). A sign is 'C' for a positive amount, 'D'
-- for a negative one, a blank otherwise. TMP3 holds the financial figures per counterpart and
-- CON the accounting figures per analytic code, the names the status formulas are known by;
-- both read the search's period from PERIODO. A row compares with the ledger of both origins (LADO 'A' of the accounting
-- figures) when it is its code's only financial row; a client and a different supplier
-- sharing a code each compare with their own origin ('C' with 'DAC', 'F' with 'DAF').
SELECT TMP3.CODIGO, TMP3.RAZAO_SOCIAL, TMP3.VALOR_ANTERIOR_FINANCEIRO,
       TMP3.VALOR_CREDITO_FINANCEIRO, TMP3.VALOR_DEBITO_FINANCEIRO, TMP3.VALOR_ATUAL_FINANCEIRO,
       CASE WHEN TMP3.VALOR_ANTERIOR_FINANCEIRO > 0 THEN 'C' WHEN TMP3.VALOR_ANTERIOR_FINANCEIRO < 0 THEN 'D' ELSE ' ' END SINAL_ANTERIOR_FINANCEIRO,
       CASE WHEN TMP3.VALOR_ATUAL_FINANCEIRO > 0 THEN 'C' WHEN TMP3.VALOR_ATUAL_FINANCEIRO < 0 THEN 'D' ELSE ' ' END SINAL_ATUAL_FINANCEIRO,
       COALESCE(CON.CODIGO_ANALITICO, TMP3.CODIGO) CODIGO_ANALITICO,
       COALESCE(CON.VALOR_ANTERIOR_CONTABIL, 0) VALOR_ANTERIOR_CONTABIL,
       COALESCE(CON.VALOR_CREDITO_CONTABIL, 0) VALOR_CREDITO_CONTABIL,
       COALESCE(CON.VALOR_DEBITO_CONTABIL, 0) VALOR_DEBITO_CONTABIL,
       COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) VALOR_ATUAL_CONTABIL,
       CASE WHEN CON.VALOR_ANTERIOR_CONTABIL > 0 THEN 'C' WHEN CON.VALOR_ANTERIOR_CONTABIL < 0 THEN 'D' ELSE ' ' END SINAL_ANTERIOR_CONTABIL,
       CASE WHEN CON.VALOR_ATUAL_CONTABIL > 0 THEN 'C' WHEN CON.VALOR_ATUAL_CONTABIL < 0 THEN 'D' ELSE ' ' END SINAL_ATUAL_CONTABIL,
       CASE WHEN COALESCE(TMP3.VALOR_ANTERIOR_FINANCEIRO, 0) <> COALESCE(CON.VALOR_ANTERIOR_CONTABIL, 0) THEN 'DIF'
            WHEN COALESCE(TMP3.VALOR_DEBITO_FINANCEIRO, 0) <> COALESCE(CON.VALOR_DEBITO_CONTABIL, 0) THEN 'DIF'
            WHEN COALESCE(TMP3.VALOR_CREDITO_FINANCEIRO, 0) <> COALESCE(CON.VALOR_CREDITO_CONTABIL, 0) THEN 'DIF'
            WHEN COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) <> COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) THEN 'DIF'
            ELSE 'OK' END STATUS,
       CASE WHEN COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) <> COALESCE(CON.VALOR_ATUAL_CONTABIL, 0)
            THEN 'DIF' ELSE 'OK' END STATUS_SALDO,
       COALESCE(TMP3.VALOR_ATUAL_FINANCEIRO, 0) - COALESCE(CON.VALOR_ATUAL_CONTABIL, 0) DIFERENCA_SALDO,
       -- The connected (login) user, as the host's USER gives it, also under SET ROLE.
       CAST(SESSION_USER AS TEXT) USUARIO,
       TMP3.LADO
  FROM ({{search_period}}) PERIODO
 CROSS JOIN LATERAL (
      {{comparison/financial_figures}}
  ) TMP3
  LEFT JOIN LATERAL (
      {{comparison/accounting_figures}}
  ) CON ON TMP3.CODIGO = CON.CODIGO_ANALITICO
        AND CON.LADO = CASE WHEN TMP3.LINHAS_CODIGO = 1 THEN 'A' ELSE TMP3.LADO END
