-- The dating of divergence/statement for every code of key set 5 at once (the whole search,
-- :CODIGO_FAVORECIDO 0): the same rows, days and answer, read as joins on the code instead
-- of the comparison run again for each code and day. The counterpart is never a column
-- tested against 0: PERIODO's code is the constant 0 where the shared rules read it, so
-- their counterpart tests fold away, and each branch joins its rows to the codes by an
-- equality an index serves.
--
-- A day's closing balances are what the comparison's levels give for a search of that
-- day's month up to it: on the financial side the open titles at the day (R1, P1 split by
-- cost line, P2 the carriers' balances), on the ledger side each balance key's latest
-- balance before the month plus the month's rows up to the day. They are not carried from
-- day to day as a running sum: a title's open amount need not follow its movements, and
-- the answer must stay what a search ending that day shows.
WITH
{{payables/shared_sets}},
TITULO_RECEBER_CANCELADO AS MATERIALIZED (
    SELECT RT.SEQUENCIAL_TITULO_RECEBER
      FROM TALOR_FIN.RELACIONAMENTO_TITULO_RECEBER RT, TALOR_MAT.NOTA_SAIDA NS,
           TALOR_NFE.NOTA_FISCAL NF
     WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
       AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
       AND NF.SITUACAO IN ('C','G')
),
LINHA AS MATERIALIZED (
    SELECT L.CODIGO, L.LADO, L.LINHAS
      FROM (SELECT S.CODIGO, S.LADO, COUNT(*) OVER (PARTITION BY S.CODIGO) LINHAS,
                   S.VALOR_ANTERIOR_FINANCEIRO - S.VALOR_ANTERIOR_CONTABIL DIFERENCA_INICIAL
              FROM (
                  {{comparison/side_by_side}}
              ) S
             WHERE S.CODIGO IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5)) L
     WHERE L.DIFERENCA_INICIAL <> 0
),
CODIGO AS MATERIALIZED (
    SELECT DISTINCT L.CODIGO FROM LINHA L
),
JANELA AS MATERIALIZED (
    SELECT CAST(CAST(:DATA_INICIAL AS DATE) - INTERVAL '36 months' AS DATE) INICIO
),
-- The days a code's closing balances may change, as divergence/statement reads them.
DIA AS MATERIALIZED (
    SELECT DISTINCT X.CODIGO, X.DATA
      FROM (-- The financial movements of the window, every code in one read.
            SELECT M.CODIGO, M.DATA
              FROM (SELECT J.INICIO DATA_INICIAL, CAST(:DATA_INICIAL AS DATE) - 1 DATA_FINAL,
                           CAST(:DATA_BASE AS DATE) DATA_BASE, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO
                      FROM JANELA J) PERIODO
             CROSS JOIN LATERAL (
                 {{causes/movements}}
             ) M
            UNION ALL
            -- The balance rows of the window.
            SELECT S.CODIGO_ANALITICO, S.DATA
              FROM TALOR_FIS.SALDO_CONTA S, JANELA J,
                   (SELECT CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
             WHERE {{comparison/ledger_balance_rules}}
               AND S.CODIGO_ANALITICO IN (SELECT C.CODIGO FROM CODIGO C)
               AND S.DATA BETWEEN J.INICIO AND CAST(:DATA_INICIAL AS DATE) - 1
            UNION ALL
            -- The eve of the window.
            SELECT C.CODIGO, J.INICIO - 1
              FROM CODIGO C, JANELA J) X
     WHERE X.CODIGO IN (SELECT C.CODIGO FROM CODIGO C)
),
-- Each day as the period of a search of its month up to it, the code apart from the rules'.
DIA_PERIODO AS MATERIALIZED (
    SELECT D.CODIGO, CAST(DATE_TRUNC('month', D.DATA) AS DATE) DATA_INICIAL,
           D.DATA DATA_FINAL, D.DATA DATA_BASE
      FROM DIA D
),
-- The financial closing balance of each code, side (LADO 'C' receivables, 'F' payables)
-- and day.
FECHO_FINANCEIRO AS MATERIALIZED (
    -- R1: the client's titles open at the day, a debit balance.
    SELECT PERIODO.CODIGO, 'C' LADO, PERIODO.DATA_FINAL DATA, SUM(MOV.VALOR * (-1)) VALOR
      FROM (SELECT P.CODIGO, P.DATA_FINAL, P.DATA_BASE, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO
              FROM DIA_PERIODO P) PERIODO
     CROSS JOIN LATERAL (
         SELECT 'PE' TIPO_LIQUIDACAO, T.CODIGO_EMPENHO CONTA_CONTABIL, T.CODIGO_CLIENTE,
                PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, PERIODO.DATA_FINAL) VALOR
           FROM TALOR_FIN.TITULO_RECEBER T, EMPRESA_ESCOPO EMP, TALOR_FIN.CLIENTE C
          {{receivables/title_rules}}
            AND T.CODIGO_CLIENTE = PERIODO.CODIGO
            AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
            AND T.DATA_EMISSAO <= PERIODO.DATA_FINAL
            AND (T.DATA_BAIXA > PERIODO.DATA_FINAL OR T.DATA_BAIXA IS NULL)
     ) MOV
     WHERE {{receivables/row_filters}}
     GROUP BY PERIODO.CODIGO, PERIODO.DATA_FINAL
    UNION ALL
    -- P1 and P2: the supplier's titles open at the day, split by cost line, and its
    -- carrier's balance, a credit balance.
    SELECT PERIODO.CODIGO, 'F', PERIODO.DATA_FINAL, SUM(MOV.VALOR)
      FROM (SELECT P.CODIGO, P.DATA_FINAL, P.DATA_BASE, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO
              FROM DIA_PERIODO P) PERIODO
     CROSS JOIN LATERAL (
         SELECT 'N' ABATIMENTO, T.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_EMPENHO CONTA_CONTABIL,
                {{payables/supplier}},
                ROUND(T.VALOR_ABERTO_TITULO * {{payables/cost_share}}, 2) VALOR
           FROM (SELECT T.*, PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, PERIODO.DATA_FINAL) VALOR_ABERTO_TITULO
                   FROM TALOR_FIN.TITULO_PAGAR T, EMPRESA_ESCOPO EMP
                  {{payables/title_rules}}
                    -- Either of the codes the supplier may be known by, each with its index;
                    -- the favoured-party rule is applied to the rows below.
                    AND (T.CODIGO_FORNECEDOR = PERIODO.CODIGO OR T.CODIGO_FAVORECIDO = PERIODO.CODIGO)
                    AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
                    {{payables/not_cancelled}}
                    AND T.DATA_EMISSAO <= PERIODO.DATA_FINAL
                    AND (T.DATA_BAIXA > PERIODO.DATA_FINAL OR T.DATA_BAIXA IS NULL)
                    {{payables/excluded_kind}}
                 OFFSET 0) T
           LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
     ) MOV
     WHERE MOV.VALOR > 0
       AND MOV.CODIGO_FORNECEDOR = PERIODO.CODIGO
       AND {{payables/row_filters}}
     GROUP BY PERIODO.CODIGO, PERIODO.DATA_FINAL
    UNION ALL
    SELECT PERIODO.CODIGO, 'F', PERIODO.DATA_FINAL, SUM(MOV.VALOR)
      FROM (SELECT P.CODIGO, P.DATA_FINAL, P.DATA_BASE, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO
              FROM DIA_PERIODO P
             WHERE COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1
               -- Only a carrier's supplier has a carrier's balance: the other codes' days
               -- are not searched for one.
               AND EXISTS (SELECT 1 FROM TALOR_MAT.FORNECEDOR F, TALOR_VEN.SALDO_ENTIDADE S
                            WHERE F.CODIGO_FORNECEDOR = P.CODIGO
                              AND S.ID_ENTIDADE = F.ID_ENTIDADE)) PERIODO
     CROSS JOIN LATERAL (
         -- P2 names no title; its empty title is typed as the rules compare it.
         SELECT X.ABATIMENTO, CAST(X.SEQUENCIAL_TITULO_PAGAR AS NUMERIC) SEQUENCIAL_TITULO_PAGAR,
                X.CONTA_CONTABIL, X.CODIGO_FORNECEDOR, X.VALOR
           FROM (
               {{payables/p2}}
           ) X
     ) MOV
     WHERE MOV.VALOR > 0
       AND MOV.CODIGO_FORNECEDOR = PERIODO.CODIGO
       AND {{payables/row_filters}}
     GROUP BY PERIODO.CODIGO, PERIODO.DATA_FINAL
),
-- The ledger's balance rows of the codes up to the eve of the period, by the rules of the
-- accounting figures.
SALDO AS MATERIALIZED (
    SELECT S.CODIGO_ANALITICO, S.ORIGEM_ANALITICA, S.DATA, S.SALDO_ATUAL,
           S.TOTAL_CREDITO - S.TOTAL_DEBITO MOVIMENTO,
           -- The key's next balance date: a row is the key's latest before a month that
           -- begins after it and not after that next date.
           MIN(S.DATA) OVER (PARTITION BY S.CODIGO_CONTA_CONTABIL, COALESCE(S.ID_FILIAL, -1),
                                          COALESCE(S.CODIGO_OBJETO_CUSTO, -1),
                                          COALESCE(S.ORIGEM_ANALITICA, '.'),
                                          COALESCE(S.CODIGO_ANALITICO, -1)
                             ORDER BY S.DATA
                             RANGE BETWEEN INTERVAL '1 day' FOLLOWING AND UNBOUNDED FOLLOWING) PROXIMA
      FROM TALOR_FIS.SALDO_CONTA S, (SELECT CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     WHERE {{comparison/ledger_balance_rules}}
       AND S.CODIGO_ANALITICO IN (SELECT C.CODIGO FROM CODIGO C)
       AND S.DATA < CAST(:DATA_INICIAL AS DATE)
),
-- The ledger closing balance of each code, origin and day: the keys' opening balances of
-- the day's month and the month's rows up to the day.
FECHO_CONTABIL AS MATERIALIZED (
    SELECT X.CODIGO, X.ORIGEM_ANALITICA, X.DATA, SUM(X.VALOR) VALOR
      FROM (SELECT P.CODIGO, S.ORIGEM_ANALITICA, P.DATA_FINAL DATA, S.SALDO_ATUAL * (-1) VALOR
              FROM DIA_PERIODO P, SALDO S
             WHERE S.CODIGO_ANALITICO = P.CODIGO
               AND S.DATA < P.DATA_INICIAL
               AND (S.PROXIMA IS NULL OR S.PROXIMA >= P.DATA_INICIAL)
            UNION ALL
            SELECT P.CODIGO, S.ORIGEM_ANALITICA, P.DATA_FINAL, S.MOVIMENTO
              FROM DIA_PERIODO P, SALDO S
             WHERE S.CODIGO_ANALITICO = P.CODIGO
               AND S.DATA BETWEEN P.DATA_INICIAL AND P.DATA_FINAL) X
     GROUP BY X.CODIGO, X.ORIGEM_ANALITICA, X.DATA
),
-- Each code's closing differences on each such day: the receivables against the clients'
-- origin (C), the payables against the suppliers' (F); a code's only row compares both
-- sides with both origins, their sum. Summed per code and day (every day of the code, a day
-- with neither balance differing by 0), so that no relation of codes is joined to another.
DIFERENCA AS MATERIALIZED (
    SELECT X.CODIGO, X.DATA, SUM(X.CLIENTE) DIFERENCA_C, SUM(X.FORNECEDOR) DIFERENCA_F
      FROM (SELECT D.CODIGO, D.DATA, 0 CLIENTE, 0 FORNECEDOR
              FROM DIA D
            UNION ALL
            SELECT F.CODIGO, F.DATA, CASE WHEN F.LADO = 'C' THEN F.VALOR ELSE 0 END,
                   CASE WHEN F.LADO = 'F' THEN F.VALOR ELSE 0 END
              FROM FECHO_FINANCEIRO F
            UNION ALL
            SELECT C.CODIGO, C.DATA, CASE WHEN C.ORIGEM_ANALITICA = 'DAC' THEN C.VALOR * (-1) ELSE 0 END,
                   CASE WHEN C.ORIGEM_ANALITICA = 'DAF' THEN C.VALOR * (-1) ELSE 0 END
              FROM FECHO_CONTABIL C) X
     GROUP BY X.CODIGO, X.DATA
),
-- The last day each difference was zero: A both sides, C the client's, F the supplier's.
ZERO AS (
    SELECT D.CODIGO, D.DATA,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_C + D.DIFERENCA_F = 0) OVER CODIGO ZERO_A,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_C = 0) OVER CODIGO ZERO_C,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_F = 0) OVER CODIGO ZERO_F
      FROM DIFERENCA D
    WINDOW CODIGO AS (PARTITION BY D.CODIGO)
),
-- Per code, its rows' count and kind and, for each difference, the last day it was zero and
-- the first day after it.
INICIO AS (
    SELECT Y.CODIGO, MAX(Y.LINHAS) LINHAS, MIN(Y.LADO) LADO,
           MAX(Y.ZERO_A) ZERO_A, MIN(Y.DATA) FILTER (WHERE Y.DATA > Y.ZERO_A) DEPOIS_A,
           MAX(Y.ZERO_C) ZERO_C, MIN(Y.DATA) FILTER (WHERE Y.DATA > Y.ZERO_C) DEPOIS_C,
           MAX(Y.ZERO_F) ZERO_F, MIN(Y.DATA) FILTER (WHERE Y.DATA > Y.ZERO_F) DEPOIS_F
      FROM (SELECT Z.CODIGO, Z.DATA, Z.ZERO_A, Z.ZERO_C, Z.ZERO_F,
                   CAST(NULL AS BIGINT) LINHAS, CAST(NULL AS TEXT) LADO
              FROM ZERO Z
            UNION ALL
            SELECT L.CODIGO, NULL, NULL, NULL, NULL, L.LINHAS, L.LADO
              FROM LINHA L) Y
     GROUP BY Y.CODIGO
)
SELECT I.CODIGO "CODIGO", R.LADO "LADO",
       -- The first day after the last one they agreed; the period's first when they agreed
       -- on its eve.
       CASE WHEN R.ZERO IS NOT NULL THEN COALESCE(R.DEPOIS, CAST(:DATA_INICIAL AS DATE)) END "DIVERGE_DESDE",
       CASE WHEN R.ZERO IS NULL THEN (SELECT J.INICIO FROM JANELA J) END "ANTES_DE"
  FROM INICIO I
 CROSS JOIN LATERAL (VALUES (I.LADO, I.ZERO_A, I.DEPOIS_A, I.LINHAS = 1),
                            ('C', I.ZERO_C, I.DEPOIS_C, I.LINHAS = 2),
                            ('F', I.ZERO_F, I.DEPOIS_F, I.LINHAS = 2)) R (LADO, ZERO, DEPOIS, LINHA)
 WHERE R.LINHA
