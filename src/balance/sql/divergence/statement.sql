-- Since when the opening difference (financial minus ledger) of each row to date has not
-- been zero: DIVERGE_DESDE, the first day of the run of days before the period on which the
-- closing balances differed, each day's as a search ending that day shows them. Only the 36
-- months before the period are looked at; when the balances differed on every day of them,
-- DIVERGE_DESDE is NULL and ANTES_DE is the first of those days.
--
-- The rows come bound, one array element each (:DATAR_CODIGO, :DATAR_LADO, :DATAR_LINHAS):
-- the code, its side (C the client's, F the supplier's; a code's only row compares both
-- sides with both origins, their sum) and how many rows its code has in the search. One code
-- or every divergent code of a search: the same statement, the codes joined by equality.
--
-- A day's closing balances are the comparison's levels for a search of that day's month up
-- to it: on the financial side the titles open at the day, each at the host's open amount on
-- that day (R1; P1 split by cost line; P2 the carriers' balances), on the ledger side each
-- balance key's latest balance before the month plus the month's rows up to the day. Neither
-- is carried from day to day by the movements (an open amount need not follow them): each
-- is a sum of steps, taken on the days it can change, and the difference on a day is the
-- running sum of its code's steps up to it.
--   A title counts from its issue (or the eve of the window) until its write-off, at an open
--   amount that changes on the days it is settled; the rules that read the day change on
--   their own dates (a conversion by the base date, a listed-account balance by the end
--   date). A carrier's balance changes on its balance dates. A ledger key steps by each
--   row's movement and, on the first day of the month after one with rows, by what its
--   stored balance says beyond them.
-- The host's open-amount function is called once per title and such day, not once per day
-- of the window.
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
      FROM UNNEST(CAST(:DATAR_CODIGO AS NUMERIC[]), CAST(:DATAR_LADO AS TEXT[]),
                  CAST(:DATAR_LINHAS AS INTEGER[])) L (CODIGO, LADO, LINHAS)
),
CODIGO AS MATERIALIZED (
    SELECT DISTINCT L.CODIGO FROM LINHA L
),
-- The first day looked at and its eve, and the eve of the period, the last.
JANELA AS MATERIALIZED (
    SELECT CAST(CAST(:DATA_INICIAL AS DATE) - INTERVAL '36 months' AS DATE) INICIO,
           CAST(CAST(:DATA_INICIAL AS DATE) - INTERVAL '36 months' AS DATE) - 1 VESPERA,
           CAST(:DATA_INICIAL AS DATE) - 1 FIM
),
-- With accounts listed, a movement on an account outside them counts once its counterpart
-- has a balance on a listed account by the day: the first such day of each code and origin.
PRIMEIRO_SALDO_LISTADO AS MATERIALIZED (
    SELECT SA.CODIGO_ANALITICO CODIGO, SA.ORIGEM_ANALITICA, MIN(SA.DATA) DATA
      FROM TALOR_FIS.SALDO_CONTA SA, TALOR_FIS.CONTA_CONTABIL CA, JANELA J
     WHERE :CONTA = 1
       AND SA.CODIGO_CONTA_CONTABIL = CA.CODIGO_CONTA_CONTABIL
       AND CA.CODIGO_EMPRESA = :CODIGO_EMPRESA
       AND CA.CONTA IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 1)
       AND COALESCE(SA.ID_FILIAL, 0) IN (SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = 4)
       AND SA.ORIGEM_ANALITICA IN ('DAC', 'DAF')
       AND SA.CODIGO_ANALITICO IN (SELECT C.CODIGO FROM CODIGO C)
       AND SA.DATA <= J.FIM
     GROUP BY SA.CODIGO_ANALITICO, SA.ORIGEM_ANALITICA
),
-- R1: the clients' titles that count on some day of the window, from DESDE until ATE.
TITULO_RECEBER_JANELA AS MATERIALIZED (
    SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_CLIENTE CODIGO, T.CODIGO_EMPENHO CONTA_CONTABIL,
           GREATEST(T.DATA_EMISSAO, J.VESPERA) DESDE, T.DATA_BAIXA ATE
      FROM TALOR_FIN.TITULO_RECEBER T, EMPRESA_ESCOPO EMP, TALOR_FIN.CLIENTE C, JANELA J,
           (SELECT CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     {{receivables/title_rules}}
       AND T.CODIGO_CLIENTE IN (SELECT X.CODIGO FROM CODIGO X)
       AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
       AND T.DATA_EMISSAO <= J.FIM
       AND (T.DATA_BAIXA > J.VESPERA OR T.DATA_BAIXA IS NULL)
),
-- The days each of them can change while it counts, and its open amount on each, by the
-- rules of the movement rows (a day's rules read that day).
VALOR_RECEBER AS MATERIALIZED (
    SELECT T.SEQUENCIAL_TITULO_RECEBER TITULO, T.CODIGO, T.ATE, PERIODO.DATA_FINAL DATA,
           CASE WHEN {{receivables/row_filters}} THEN MOV.VALOR ELSE 0 END VALOR
      FROM (SELECT DISTINCT X.SEQUENCIAL_TITULO_RECEBER, X.DATA
              FROM (SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DESDE DATA
                      FROM TITULO_RECEBER_JANELA T
                    UNION ALL
                    SELECT R.SEQUENCIAL_TITULO_RECEBER, R.DATA
                      FROM TALOR_FIN.RECEBIMENTO_TITULO R
                     WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TITULO_RECEBER_JANELA T)
                    UNION ALL
                    SELECT R.SEQUENCIAL_TITULO_RECEBER, R.DATA
                      FROM TALOR_FIN.RECEBIMENTO_TITULO_CHEQUE R
                     WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TITULO_RECEBER_JANELA T)
                    UNION ALL
                    SELECT R.SEQUENCIAL_TITULO_RECEBER, R.DATA
                      FROM TALOR_FIN.RECEBIMENTO_FATURA R
                     WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT T.SEQUENCIAL_TITULO_RECEBER FROM TITULO_RECEBER_JANELA T)
                    UNION ALL
                    SELECT T.SEQUENCIAL_TITULO_RECEBER, P.DATA
                      FROM TITULO_RECEBER_JANELA T, PRIMEIRO_SALDO_LISTADO P
                     WHERE P.CODIGO = T.CODIGO AND P.ORIGEM_ANALITICA = 'DAC') X) D,
           TITULO_RECEBER_JANELA T, JANELA J,
           LATERAL (SELECT D.DATA DATA_FINAL, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO,
           LATERAL (SELECT 'PE' TIPO_LIQUIDACAO, T.CONTA_CONTABIL, T.CODIGO CODIGO_CLIENTE,
                           PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, D.DATA) VALOR) MOV
     WHERE T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER
       AND D.DATA >= T.DESDE
       AND D.DATA <= J.FIM
       AND (D.DATA < T.ATE OR T.ATE IS NULL)
),
-- P1: the suppliers' titles that count on some day of the window, under the code they are
-- compared by, from DESDE until ATE.
TITULO_PAGAR_JANELA AS MATERIALIZED (
    SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.CODIGO_FORNECEDOR CODIGO,
           GREATEST(T.DATA_EMISSAO, J.VESPERA) DESDE, T.DATA_BAIXA ATE
      FROM (SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.DATA_EMISSAO, T.DATA_BAIXA,
                   {{payables/supplier}}
              FROM TALOR_FIN.TITULO_PAGAR T, EMPRESA_ESCOPO EMP, JANELA J,
                   (SELECT CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
             {{payables/title_rules}}
               -- Either of the codes the supplier may be known by, each with its index.
               AND (T.CODIGO_FORNECEDOR IN (SELECT X.CODIGO FROM CODIGO X)
                    OR T.CODIGO_FAVORECIDO IN (SELECT X.CODIGO FROM CODIGO X))
               AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
               {{payables/not_cancelled}}
               AND T.DATA_EMISSAO <= J.FIM
               AND (T.DATA_BAIXA > J.VESPERA OR T.DATA_BAIXA IS NULL)
               {{payables/excluded_kind}}) T, JANELA J
     WHERE T.CODIGO_FORNECEDOR IN (SELECT X.CODIGO FROM CODIGO X)
),
-- Their days and open amounts, split by cost line as the rules of the movement rows count
-- them: a conversion by the day's base date leaves the title out from that day.
VALOR_PAGAR AS MATERIALIZED (
    SELECT T.SEQUENCIAL_TITULO_PAGAR TITULO, T.CODIGO, T.ATE, D.DATA,
           COALESCE(SUM(MOV.VALOR) FILTER (WHERE {{payables/row_filters}}), 0) VALOR
      FROM (SELECT DISTINCT X.SEQUENCIAL_TITULO_PAGAR, X.DATA
              FROM (SELECT T.SEQUENCIAL_TITULO_PAGAR, T.DESDE DATA
                      FROM TITULO_PAGAR_JANELA T
                    UNION ALL
                    SELECT P.SEQUENCIAL_TITULO_PAGAR, P.DATA
                      FROM TALOR_FIN.PAGAMENTO_TITULO P
                     WHERE P.SEQUENCIAL_TITULO_PAGAR IN (SELECT T.SEQUENCIAL_TITULO_PAGAR FROM TITULO_PAGAR_JANELA T)
                    UNION ALL
                    SELECT P.SEQUENCIAL_TITULO_PAGAR, P.DATA
                      FROM TALOR_FIN.PAGAMENTO_FATURA P
                     WHERE P.SEQUENCIAL_TITULO_PAGAR IN (SELECT T.SEQUENCIAL_TITULO_PAGAR FROM TITULO_PAGAR_JANELA T)
                    UNION ALL
                    SELECT IC.SEQUENCIAL_TITULO_ORIGEM, CV.DATA
                      FROM TALOR_FIN.ITEM_CONVERSAO_PAGAR IC, TALOR_FIN.CONVERSAO_TITULO_PAGAR CV
                     WHERE CV.SEQUENCIAL_CONVERSAO = IC.SEQUENCIAL_CONVERSAO
                       AND IC.SEQUENCIAL_TITULO_ORIGEM IN (SELECT T.SEQUENCIAL_TITULO_PAGAR FROM TITULO_PAGAR_JANELA T)
                    UNION ALL
                    SELECT T.SEQUENCIAL_TITULO_PAGAR, P.DATA
                      FROM TITULO_PAGAR_JANELA T, PRIMEIRO_SALDO_LISTADO P
                     WHERE P.CODIGO = T.CODIGO AND P.ORIGEM_ANALITICA = 'DAF') X) D,
           TITULO_PAGAR_JANELA T, JANELA J,
           LATERAL (SELECT D.DATA DATA_FINAL, D.DATA DATA_BASE, CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO,
           LATERAL (SELECT PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, D.DATA) VALOR) A,
           LATERAL (SELECT 'N' ABATIMENTO, T.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_EMPENHO CONTA_CONTABIL,
                           T.CODIGO CODIGO_FORNECEDOR,
                           ROUND(A.VALOR * {{payables/cost_share}}, 2) VALOR
                      FROM (SELECT 1) UM
                      LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) MOV
     WHERE T.SEQUENCIAL_TITULO_PAGAR = D.SEQUENCIAL_TITULO_PAGAR
       AND D.DATA >= T.DESDE
       AND D.DATA <= J.FIM
       AND (D.DATA < T.ATE OR T.ATE IS NULL)
     GROUP BY T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO, T.ATE, D.DATA
),
-- P2: with the freight current account, a carrier supplier's balance on the eve of the
-- window and on each of its balance dates.
VALOR_TRANSPORTADORA AS MATERIALIZED (
    SELECT PERIODO.CODIGO TITULO, PERIODO.CODIGO, CAST(NULL AS DATE) ATE, PERIODO.DATA_FINAL DATA,
           COALESCE(SUM(MOV.VALOR) FILTER (WHERE {{payables/row_filters}}), 0) VALOR
      FROM (SELECT DISTINCT F.CODIGO_FORNECEDOR CODIGO, GREATEST(S.DATA, J.VESPERA) DATA_FINAL,
                   GREATEST(S.DATA, J.VESPERA) DATA_BASE,
                   -- The carrier's own balance alone on each of its days.
                   F.CODIGO_FORNECEDOR CODIGO_FAVORECIDO
              FROM TALOR_MAT.FORNECEDOR F, TALOR_VEN.SALDO_ENTIDADE S, JANELA J
             WHERE COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1
               AND F.CODIGO_FORNECEDOR IN (SELECT X.CODIGO FROM CODIGO X)
               AND S.ID_ENTIDADE = F.ID_ENTIDADE
               AND S.DATA <= J.FIM) PERIODO
      LEFT JOIN LATERAL (
          SELECT X.ABATIMENTO, CAST(X.SEQUENCIAL_TITULO_PAGAR AS NUMERIC) SEQUENCIAL_TITULO_PAGAR,
                 X.CONTA_CONTABIL, X.CODIGO_FORNECEDOR, X.VALOR
            FROM (
                {{payables/p2}}
            ) X
      ) MOV ON TRUE
     GROUP BY PERIODO.CODIGO, PERIODO.DATA_FINAL
),
-- Each financial amount's steps: its change on each of its days, and its leaving on the
-- write-off: C the clients' titles (a debit balance, negative as in the comparison's
-- levels), F the suppliers' and T the carriers' balances.
PASSO_FINANCEIRO AS (
    SELECT V.CODIGO, P.DATA, CASE WHEN V.LADO = 'C' THEN P.PASSO END CLIENTE,
           CASE WHEN V.LADO IN ('F', 'T') THEN P.PASSO END FORNECEDOR
      FROM (SELECT V.LADO, V.CODIGO, V.DATA, V.ATE,
                   V.VALOR - COALESCE(LAG(V.VALOR) OVER VALOR, 0) PASSO,
                   CASE WHEN LEAD(V.DATA) OVER VALOR IS NULL THEN V.VALOR * (-1) END SAIDA
              FROM (SELECT 'C' LADO, R.TITULO, R.CODIGO, R.ATE, R.DATA, R.VALOR * (-1) VALOR
                      FROM VALOR_RECEBER R
                    UNION ALL
                    SELECT 'F', P.TITULO, P.CODIGO, P.ATE, P.DATA, P.VALOR
                      FROM VALOR_PAGAR P
                    UNION ALL
                    SELECT 'T', T.TITULO, T.CODIGO, T.ATE, T.DATA, T.VALOR
                      FROM VALOR_TRANSPORTADORA T) V
            WINDOW VALOR AS (PARTITION BY V.LADO, V.TITULO ORDER BY V.DATA)) V,
           JANELA J,
           LATERAL (VALUES (V.DATA, V.PASSO), (V.ATE, V.SAIDA)) P (DATA, PASSO)
     WHERE P.PASSO IS NOT NULL AND P.PASSO <> 0
       AND P.DATA <= J.FIM
),
-- The ledger's balance rows of the codes up to the eve of the period, by the rules of the
-- accounting figures, with their balance key.
SALDO AS MATERIALIZED (
    SELECT S.CODIGO_ANALITICO CODIGO, S.ORIGEM_ANALITICA, S.DATA, S.SALDO_ATUAL,
           S.TOTAL_CREDITO - S.TOTAL_DEBITO MOVIMENTO,
           S.CODIGO_CONTA_CONTABIL, COALESCE(S.ID_FILIAL, -1) FILIAL,
           COALESCE(S.CODIGO_OBJETO_CUSTO, -1) OBJETO_CUSTO
      FROM TALOR_FIS.SALDO_CONTA S, JANELA J, (SELECT CAST(0 AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     WHERE {{comparison/ledger_balance_rules}}
       AND S.CODIGO_ANALITICO IN (SELECT C.CODIGO FROM CODIGO C)
       AND S.DATA <= J.FIM
),
-- A key's closing on a day is minus its latest balance before the month plus the month's
-- movements up to the day: each row steps by its movement, and the first day of the month
-- after one with rows by the month's last balance against the one before it and its
-- movements. Steps before the window are taken on its eve.
PASSO_CONTABIL AS (
    SELECT X.CODIGO, GREATEST(X.DATA, J.VESPERA) DATA,
           CASE WHEN X.ORIGEM_ANALITICA = 'DAC' THEN X.PASSO * (-1) END CLIENTE,
           CASE WHEN X.ORIGEM_ANALITICA = 'DAF' THEN X.PASSO * (-1) END FORNECEDOR
      FROM (SELECT S.CODIGO, S.ORIGEM_ANALITICA, S.DATA, S.MOVIMENTO PASSO
              FROM SALDO S
            UNION ALL
            SELECT M.CODIGO, M.ORIGEM_ANALITICA, CAST(M.MES + INTERVAL '1 month' AS DATE),
                   M.SALDO_ATUAL * (-1) + COALESCE(LAG(M.SALDO_ATUAL) OVER CHAVE, 0) - M.MOVIMENTO
              FROM (SELECT S.CODIGO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.FILIAL,
                           S.OBJETO_CUSTO, CAST(DATE_TRUNC('month', S.DATA) AS DATE) MES,
                           (ARRAY_AGG(S.SALDO_ATUAL ORDER BY S.DATA DESC))[1] SALDO_ATUAL,
                           SUM(S.MOVIMENTO) MOVIMENTO
                      FROM SALDO S
                     GROUP BY S.CODIGO, S.ORIGEM_ANALITICA, S.CODIGO_CONTA_CONTABIL, S.FILIAL,
                              S.OBJETO_CUSTO, CAST(DATE_TRUNC('month', S.DATA) AS DATE)) M
            WINDOW CHAVE AS (PARTITION BY M.CODIGO, M.ORIGEM_ANALITICA, M.CODIGO_CONTA_CONTABIL,
                                          M.FILIAL, M.OBJETO_CUSTO
                             ORDER BY M.MES)) X,
           JANELA J
     WHERE X.PASSO <> 0
       AND X.DATA <= J.FIM
),
-- Each code's closing differences after each of its steps (and on the eve of the window):
-- the receivables against the clients' origin (C), the payables against the suppliers' (F),
-- their sum (A); a running sum over the code's days, a day's steps all counted on it, and
-- beside it the difference before that day.
DIFERENCA AS (
    SELECT Y.CODIGO, Y.DATA, Y.DIFERENCA_C, Y.DIFERENCA_F,
           Y.DIFERENCA_C + Y.DIFERENCA_F DIFERENCA_A,
           Y.DIFERENCA_C - Y.DIA_C ANTES_C, Y.DIFERENCA_F - Y.DIA_F ANTES_F,
           Y.DIFERENCA_C - Y.DIA_C + Y.DIFERENCA_F - Y.DIA_F ANTES_A
      FROM (SELECT X.CODIGO, X.DATA,
                   SUM(X.CLIENTE) OVER CODIGO DIFERENCA_C, SUM(X.FORNECEDOR) OVER CODIGO DIFERENCA_F,
                   SUM(X.CLIENTE) OVER DIA DIA_C, SUM(X.FORNECEDOR) OVER DIA DIA_F
              FROM (SELECT C.CODIGO, J.VESPERA DATA, 0 CLIENTE, 0 FORNECEDOR
                      FROM CODIGO C, JANELA J
                    UNION ALL
                    SELECT F.CODIGO, F.DATA, COALESCE(F.CLIENTE, 0), COALESCE(F.FORNECEDOR, 0)
                      FROM PASSO_FINANCEIRO F
                    UNION ALL
                    SELECT C.CODIGO, C.DATA, COALESCE(C.CLIENTE, 0), COALESCE(C.FORNECEDOR, 0)
                      FROM PASSO_CONTABIL C) X
            WINDOW CODIGO AS (PARTITION BY X.CODIGO ORDER BY X.DATA
                              RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW),
                   DIA AS (PARTITION BY X.CODIGO, X.DATA)) Y
),
-- Per code and difference, the last day it was zero, and the last day it turned from zero
-- to another amount after the eve of the window: the first day after the last zero when
-- that is later.
INICIO AS (
    SELECT D.CODIGO,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_A = 0) ZERO_A,
           MAX(D.DATA) FILTER (WHERE D.DATA > J.VESPERA AND D.ANTES_A = 0 AND D.DIFERENCA_A <> 0) VIRA_A,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_C = 0) ZERO_C,
           MAX(D.DATA) FILTER (WHERE D.DATA > J.VESPERA AND D.ANTES_C = 0 AND D.DIFERENCA_C <> 0) VIRA_C,
           MAX(D.DATA) FILTER (WHERE D.DIFERENCA_F = 0) ZERO_F,
           MAX(D.DATA) FILTER (WHERE D.DATA > J.VESPERA AND D.ANTES_F = 0 AND D.DIFERENCA_F <> 0) VIRA_F
      FROM DIFERENCA D, JANELA J
     GROUP BY D.CODIGO
)
SELECT L.CODIGO "CODIGO", L.LADO "LADO",
       -- The first day after the last one they agreed; the period's first when they agreed
       -- on its eve.
       CASE WHEN R.ZERO IS NOT NULL
            THEN CASE WHEN R.VIRA > R.ZERO THEN R.VIRA ELSE CAST(:DATA_INICIAL AS DATE) END
       END "DIVERGE_DESDE",
       CASE WHEN R.ZERO IS NULL THEN (SELECT J.INICIO FROM JANELA J) END "ANTES_DE"
  FROM LINHA L
  JOIN INICIO I ON I.CODIGO = L.CODIGO
 CROSS JOIN LATERAL (
     SELECT CASE WHEN L.LINHAS = 1 THEN I.ZERO_A WHEN L.LADO = 'C' THEN I.ZERO_C ELSE I.ZERO_F END ZERO,
            CASE WHEN L.LINHAS = 1 THEN I.VIRA_A WHEN L.LADO = 'C' THEN I.VIRA_C ELSE I.VIRA_F END VIRA
 ) R
