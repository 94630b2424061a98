-- Why the comparison's figures differ: the financial movements of the period and the ledger
-- items they could have been posted as, paired one to one, each item and each movement in
-- at most one pair, in the order of trust of what they share:
--   1. counterpart, document, date, figure and amount: the pair agrees and is left out;
--   2. counterpart, document, date and figure: the amounts differ (CAUSA 3);
--   3. counterpart, document, figure and amount: the dates differ (CAUSA 4), the item in
--      the period or within 31 days of it;
--   4. document, date, figure and amount, under another counterpart's code (CAUSA 5);
--   5. document, date, figure and amount, on an item outside the ledger figures: without an
--      analytic code, on an account or branch not chosen (CAUSA 6).
-- A movement left over has no posting (CAUSA 1); an item of the period that counts in the
-- ledger figures and is left over has no movement (CAUSA 2).
--
-- One row per movement or item that makes a difference (or, for dates within the period,
-- that is shown for information), on the counterpart whose figures it moves: LADO,
-- CODIGO, CAUSA, the document and date, the other side's amount, date, code or account,
-- and its part of the opening, debit and credit differences (financial minus ledger). The
-- closing part is the opening plus the credits minus the debits. An item before the period
-- moves the ledger's opening balance; one after it, none of the figures.
WITH
MOVIMENTO AS MATERIALIZED (
    SELECT ROW_NUMBER() OVER () ID, M.*
      FROM ({{search_period}}) PERIODO
     CROSS JOIN LATERAL (
          {{causes/movements}}
      ) M
),
LANCAMENTO AS MATERIALIZED (
    {{causes/postings}}
),
PAR_IGUAL AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE L.SELECIONADA AND L.NO_PERIODO) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO IS NOT DISTINCT FROM M.DOCUMENTO
       AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
PAR_VALOR AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO ORDER BY M.VALOR, M.ID) N
              FROM MOVIMENTO M
             WHERE M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_IGUAL P)) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO ORDER BY L.VALOR, L.ID) N
              FROM LANCAMENTO L
             WHERE L.SELECIONADA AND L.NO_PERIODO
               AND L.ID NOT IN (SELECT P.ID_LANCAMENTO FROM PAR_IGUAL P)) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO
       AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.N = M.N
),
PAR_ATE_VALOR AS MATERIALIZED (
    SELECT ID_MOVIMENTO, ID_LANCAMENTO FROM PAR_IGUAL
    UNION ALL
    SELECT ID_MOVIMENTO, ID_LANCAMENTO FROM PAR_VALOR
),
LANCAMENTO_OUTRA_DATA AS MATERIALIZED (
    {{causes/other_dates}}
),
LANCAMENTO_TODOS AS MATERIALIZED (
    SELECT * FROM LANCAMENTO
    UNION ALL
    SELECT * FROM LANCAMENTO_OUTRA_DATA
),
PAR_DATA AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.TIPO, M.VALOR ORDER BY M.DATA, M.ID) N
              FROM MOVIMENTO M
             WHERE M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_ATE_VALOR P)) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.TIPO, L.VALOR ORDER BY L.DATA, L.ID) N
              FROM LANCAMENTO_TODOS L
             WHERE L.SELECIONADA
               AND L.ID NOT IN (SELECT P.ID_LANCAMENTO FROM PAR_ATE_VALOR P)) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO
       AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
PAR_ATE_DATA AS MATERIALIZED (
    SELECT ID_MOVIMENTO, ID_LANCAMENTO FROM PAR_ATE_VALOR
    UNION ALL
    SELECT ID_MOVIMENTO, ID_LANCAMENTO FROM PAR_DATA
),
-- Left over on both sides with the same document, date, figure and amount, the two
-- necessarily belong to different counterparts: the same counterpart's would have paired
-- first.
PAR_CODIGO AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M
             WHERE M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_ATE_DATA P)) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE L.SELECIONADA AND L.NO_PERIODO
               AND L.ID NOT IN (SELECT P.ID_LANCAMENTO FROM PAR_ATE_DATA P)) L
        ON L.DOCUMENTO = M.DOCUMENTO AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
PAR_FORA AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M
             WHERE M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_ATE_DATA P)
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_CODIGO P)) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE NOT L.SELECIONADA AND L.NO_PERIODO) L
        ON L.DOCUMENTO = M.DOCUMENTO AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
PAR AS MATERIALIZED (
    SELECT ID_MOVIMENTO, ID_LANCAMENTO, 3 CAUSA FROM PAR_VALOR
    UNION ALL
    SELECT ID_MOVIMENTO, ID_LANCAMENTO, 4 FROM PAR_DATA
    UNION ALL
    SELECT ID_MOVIMENTO, ID_LANCAMENTO, 5 FROM PAR_CODIGO
    UNION ALL
    SELECT ID_MOVIMENTO, ID_LANCAMENTO, 6 FROM PAR_FORA
)
{{causes/parts}}
