-- Where an opening balance does not follow from the previous close. For the codes of
-- CODIGOS (a numeric array literal), each side's opening balance in the search is compared
-- with that side's closing balance on the eve of the period, as a search of the eve's month
-- up to it shows it (the chart's and the dating's point of that day). Only what differed at
-- that close is the opening balance's own difference; the rest is a break of continuity
-- inside one side, and
-- these are its parts (QUEBRA, of the opening difference, financial minus ledger):
-- - ELEMENTO 'T', a title of the financial side (or a carrier's current account, without
--   a title): its part of the closing balance at the period's end, less the credits, plus
--   the debits it has in the period (what the search works the opening back to), less its
--   part of the closing balance at the eve: its open amount does not follow its movements
--   (DOCUMENTO and DATA those of its title's row, as the detail shows it; NUMERO_TITULO);
-- - ELEMENTO 'S', an analytic balance row of the eve's month, up to the eve: its running
--   balance less the previous row's of its key (account, branch, cost object, origin and
--   code; none: zero), less its debits, plus its credits. The search reads the latest
--   running balance before the period as the ledger's opening, the eve's search the one
--   before its month plus the month's credits and debits.
-- Parts of zero are left out. With accounts listed, a counterpart without a balance on them
-- by the eve is one the eve's search leaves out whole (the account rule): it has no close
-- to follow from, and its financial side no break; its opening is the opening balance's own.
-- The eve's close counts the titles of the eve's own search (its base date the eve).
-- Amounts in another currency are converted at each search's base date: their difference
-- of rate is a break of the title too.
WITH
-- The codes asked for, once each: a bound array rather than a key set, whose filling and
-- emptying cost a round trip and a trigger call per code.
CODIGO AS MATERIALIZED (
    SELECT DISTINCT C.CODIGO FROM UNNEST(CAST(:CODIGOS AS NUMERIC[])) C(CODIGO)
),
VESPERA AS MATERIALIZED (
    SELECT CAST(DATE_TRUNC('month', CAST(:DATA_INICIAL AS DATE) - 1) AS DATE) INICIO,
           CAST(:DATA_INICIAL AS DATE) - 1 DIA
),
TITULO_FIM AS MATERIALIZED (
    SELECT R.*
      FROM ({{search_period}}) PERIODO
     CROSS JOIN LATERAL (
          WITH MOV_RECEBER AS ({{receivables/counterpart_movements}}),
               MOV_PAGAR AS ({{payables/movements}})
          {{continuity/title_rows}}
      ) R
     WHERE R.CODIGO IN (SELECT C.CODIGO FROM CODIGO C)
),
TITULO_VESPERA AS MATERIALIZED (
    SELECT R.*
      FROM (SELECT CAST(DATE_TRUNC('month', CAST(:DATA_INICIAL AS DATE) - 1) AS DATE) DATA_INICIAL,
                   CAST(:DATA_INICIAL AS DATE) - 1 DATA_FINAL, CAST(:DATA_INICIAL AS DATE) - 1 DATA_BASE,
                   CAST(:CODIGO_FAVORECIDO AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     CROSS JOIN LATERAL (
          WITH MOV_RECEBER AS ({{receivables/counterpart_open_movements}}),
               MOV_PAGAR AS ({{payables/open_movements}})
          {{continuity/title_rows}}
      ) R
     WHERE R.CODIGO IN (SELECT C.CODIGO FROM CODIGO C)
),
QUEBRA_TITULO AS (
    SELECT 'T' ELEMENTO, X.LADO, X.CODIGO,
           COALESCE(MIN(CASE WHEN X.TIPO IN ('S', 'P') THEN X.DOCUMENTO END), MIN(X.DOCUMENTO)) DOCUMENTO,
           MIN(X.DATA_EMISSAO) DATA, CAST(NULL AS NUMERIC) CONTA,
           CASE X.LADO WHEN 'C' THEN (SELECT T.NUMERO_TITULO FROM TALOR_FIN.TITULO_RECEBER T
                                       WHERE T.SEQUENCIAL_TITULO_RECEBER = X.TITULO)
                       ELSE (SELECT T.NUMERO_TITULO FROM TALOR_FIN.TITULO_PAGAR T
                              WHERE T.SEQUENCIAL_TITULO_PAGAR = X.TITULO) END NUMERO_TITULO,
           SUM(X.QUEBRA) QUEBRA
      FROM (SELECT F.LADO, F.CODIGO, F.TITULO, F.DOCUMENTO, F.TIPO, F.DATA_EMISSAO,
                   F.VALOR_ATUAL - F.VALOR_CREDITO + F.VALOR_DEBITO QUEBRA
              FROM TITULO_FIM F
            UNION ALL
            SELECT V.LADO, V.CODIGO, V.TITULO, V.DOCUMENTO, V.TIPO, V.DATA_EMISSAO, -V.VALOR_ATUAL
              FROM TITULO_VESPERA V) X
     WHERE NOT (:CONTA = 1
                AND NOT EXISTS (SELECT 1
                                  FROM TALOR_FIS.SALDO_CONTA SA, TALOR_FIS.CONTA_CONTABIL CA, VESPERA V
                                 WHERE SA.CODIGO_CONTA_CONTABIL = CA.CODIGO_CONTA_CONTABIL
                                   AND CA.CODIGO_EMPRESA = :CODIGO_EMPRESA
                                   AND CA.CONTA IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1)
                                   AND COALESCE(SA.ID_FILIAL, 0) IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 4)
                                   AND SA.ORIGEM_ANALITICA = CASE X.LADO WHEN 'C' THEN 'DAC' ELSE 'DAF' END
                                   AND SA.CODIGO_ANALITICO = X.CODIGO
                                   AND SA.DATA <= V.DIA))
     GROUP BY X.LADO, X.CODIGO, X.TITULO
),
-- The balance rows of the eve's month up to the eve, each with the running balance of its
-- key's row before it (account, branch, cost object, origin and code; the balance key's
-- index). Every row of a key passes the rules alike, so the row before is the key's latest
-- one of an earlier date: looked up per row, rather than every row since the first one
-- sorted by key for a window.
SALDO AS MATERIALIZED (
    SELECT S.CODIGO_ANALITICO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.DATA,
           S.SALDO_ATUAL - S.TOTAL_DEBITO + S.TOTAL_CREDITO - COALESCE(A.SALDO_ATUAL, 0) QUEBRA
      FROM TALOR_FIS.SALDO_CONTA S
     CROSS JOIN ({{search_period}}) PERIODO
     CROSS JOIN VESPERA V
      LEFT JOIN LATERAL (
          SELECT P.SALDO_ATUAL
            FROM TALOR_FIS.SALDO_CONTA P
           WHERE P.CODIGO_CONTA_CONTABIL = S.CODIGO_CONTA_CONTABIL
             AND COALESCE(P.ID_FILIAL, -1) = COALESCE(S.ID_FILIAL, -1)
             AND COALESCE(P.CODIGO_OBJETO_CUSTO, -1) = COALESCE(S.CODIGO_OBJETO_CUSTO, -1)
             AND COALESCE(P.ORIGEM_ANALITICA, '.') = COALESCE(S.ORIGEM_ANALITICA, '.')
             AND COALESCE(P.CODIGO_ANALITICO, -1) = COALESCE(S.CODIGO_ANALITICO, -1)
             AND P.DATA < S.DATA
           ORDER BY COALESCE(P.ID_FILIAL, -1), COALESCE(P.CODIGO_OBJETO_CUSTO, -1),
                    COALESCE(P.ORIGEM_ANALITICA, '.'), COALESCE(P.CODIGO_ANALITICO, -1), P.DATA DESC
           LIMIT 1) A ON TRUE
     WHERE {{comparison/ledger_balance_rules}}
       AND S.DATA BETWEEN V.INICIO AND V.DIA
       AND S.CODIGO_ANALITICO IN (SELECT C.CODIGO FROM CODIGO C)
)
SELECT Q.ELEMENTO "ELEMENTO", Q.LADO "LADO", Q.CODIGO "CODIGO", Q.DOCUMENTO "DOCUMENTO",
       Q.DATA "DATA", Q.CONTA "CONTA", Q.NUMERO_TITULO "NUMERO_TITULO", Q.QUEBRA "QUEBRA"
  FROM (SELECT * FROM QUEBRA_TITULO
        UNION ALL
        SELECT 'S', CASE S.ORIGEM_ANALITICA WHEN 'DAC' THEN 'C' ELSE 'F' END, S.CODIGO_ANALITICO,
               CAST(NULL AS TEXT), S.DATA, CC.CONTA, CAST(NULL AS TEXT), S.QUEBRA
          FROM SALDO S
          JOIN TALOR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = S.CODIGO_CONTA_CONTABIL) Q
 WHERE Q.QUEBRA <> 0
-- In an order of their own, the titles of a code by number: the order their notes list them
-- in, whether the sides are read apart or together.
 ORDER BY Q.LADO, Q.CODIGO, Q.ELEMENTO DESC, Q.NUMERO_TITULO, Q.DOCUMENTO, Q.DATA, Q.CONTA, Q.QUEBRA
