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
             WHERE COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1) PERIODO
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
-- Each such day's closing difference of each row: a code's only row against both sides and
-- both origins, a client and a different supplier each against its own.
DIFERENCA AS MATERIALIZED (
    SELECT L.CODIGO, L.LADO, D.DATA,
           COALESCE((SELECT SUM(F.VALOR) FROM FECHO_FINANCEIRO F
                      WHERE F.CODIGO = L.CODIGO AND F.DATA = D.DATA
                        AND (L.LINHAS = 1 OR F.LADO = L.LADO)), 0)
           - COALESCE((SELECT SUM(C.VALOR) FROM FECHO_CONTABIL C
                        WHERE C.CODIGO = L.CODIGO AND C.DATA = D.DATA
                          AND (L.LINHAS = 1 OR C.ORIGEM_ANALITICA = CASE L.LADO WHEN 'C' THEN 'DAC' ELSE 'DAF' END)), 0) DIFERENCA
      FROM LINHA L
      JOIN DIA D ON D.CODIGO = L.CODIGO
),
ULTIMO_ZERO AS (
    SELECT L.CODIGO, L.LADO, MAX(D.DATA) FILTER (WHERE D.DIFERENCA = 0) DATA
      FROM LINHA L
      LEFT JOIN DIFERENCA D ON D.CODIGO = L.CODIGO AND D.LADO = L.LADO
     GROUP BY L.CODIGO, L.LADO
)
SELECT Z.CODIGO "CODIGO", Z.LADO "LADO",
       -- The first day after the last one they agreed; the period's first when they agreed
       -- on its eve.
       CASE WHEN Z.DATA IS NOT NULL
            THEN COALESCE((SELECT MIN(D.DATA) FROM DIFERENCA D
                            WHERE D.CODIGO = Z.CODIGO AND D.LADO = Z.LADO AND D.DATA > Z.DATA),
                          CAST(:DATA_INICIAL AS DATE))
       END "DIVERGE_DESDE",
       CASE WHEN Z.DATA IS NULL THEN (SELECT J.INICIO FROM JANELA J) END "ANTES_DE"
  FROM ULTIMO_ZERO Z
