-- Why the comparison's figures differ: the financial movements and the ledger items they
-- could have been posted as, paired in passes of decreasing trust, each movement and each
-- item used by one pass at most:
--   1. counterpart, document, date, figure and amount, one to one: the pair agrees;
--   2. counterpart, document, date and figure, what is left of both sides compared as
--      sums (a movement posted as several items, several movements posted as one item):
--      equal sums agree;
--   3. a negative amount of one figure (a negative instruction) and an item of its size in
--      the other figure, same counterpart, document and date: the figures differ (CAUSA 3);
--   4. counterpart, document, date and figure, both sides still left: the amounts differ
--      (CAUSA 3), each side's sum its part, so rounded cents are the cents;
--   5. counterpart, document, figure and amount, one to one in the order of their dates:
--      the dates differ (CAUSA 4); the other date within 31 days of the period;
--   6. document, date, figure and amount under another counterpart's code (CAUSA 5);
--   7. document, date, figure and amount on an item outside the ledger figures: without an
--      analytic code, on an account or branch not chosen (CAUSA 6).
-- A movement of the period left over has no posting (CAUSA 1); an item of the period that
-- counts in the ledger figures and is left over has no movement (CAUSA 2).
--
-- Settled here rather than left to chance:
-- - A movement is what the user entered once: a payable split by cost lines pairs as the
--   sum of its lines' rounded shares (twin movements of one title, date and branch are told
--   apart by their lines' order of amount within each line's account).
-- - The period's start is one boundary for both directions: a movement of the period
--   posted in the 31 days before it and a posting of the period whose movement lies in
--   those days are both "Data divergente", and the side dated before the period carries
--   its amount in the opening difference (the ledger's opening for an item, the financial
--   opening for a movement); after the period, the side dated there moves no figure. What
--   differed already at the previous close is the opening balance's own.
-- - A posting both on another date and under another code is not paired: one difference
--   at a time is what the passes trust; its movement stays without a posting and, when in
--   the period, the item without a movement.
-- - A negative instruction posted as a debit of its size is its posting, with the figures
--   differing (pass 3): "Valor divergente", its note naming both figures.
-- - For one counterpart (:CODIGO_FAVORECIDO, the detail of a row) only its movements, its
--   items and the other items of its movements' documents are read, and, for its items of a
--   document none of its movements has, the other counterparts' movements of that day: the
--   receiving end of a posting under the wrong code names the movement it belongs to.
--
-- One row per movement or item that makes a difference (or, for dates within the period,
-- that is shown for information), on the counterpart whose figures it moves: LADO,
-- CODIGO, CAUSA, the document and date, the other side's amount, date, code (and its name)
-- or account, and its part of the opening, debit and credit differences (financial minus
-- ledger). The closing part is the opening plus the credits minus the debits.
WITH
MOVIMENTO_PROPRIO AS MATERIALIZED (
    SELECT TRUE NO_PERIODO, M.*
      FROM ({{search_period}}) PERIODO
     CROSS JOIN LATERAL (
          {{causes/movements}}
      ) M
),
LANCAMENTO AS MATERIALIZED (
    {{causes/postings}}
),
-- The movements of the 31 days before and after the period whose document an item of the
-- period has, for the pairing by date, each window as a search of its days reads them. With
-- accounts listed, the end date decides which counterparts count (one with a balance on
-- them by then): the window before is then read up to the period's end, as the search
-- counts its counterparts, and its own days kept.
MOVIMENTO_FORA AS MATERIALIZED (
    SELECT FALSE NO_PERIODO, M.*
      FROM (SELECT CAST(:DATA_INICIAL AS DATE) - 31 DATA_INICIAL,
                   CASE WHEN :CONTA = 1 THEN CAST(:DATA_FINAL AS DATE) ELSE CAST(:DATA_INICIAL AS DATE) - 1 END DATA_FINAL,
                   CASE WHEN :CONTA = 1 THEN CAST(:DATA_BASE AS DATE) ELSE CAST(:DATA_INICIAL AS DATE) - 1 END DATA_BASE,
                   CAST(:CODIGO_FAVORECIDO AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     CROSS JOIN LATERAL (
          {{causes/movements}}
      ) M
     WHERE M.DATA < CAST(:DATA_INICIAL AS DATE)
       AND M.DOCUMENTO IN (SELECT L.DOCUMENTO FROM LANCAMENTO L WHERE L.SELECIONADA)
    UNION ALL
    SELECT FALSE NO_PERIODO, M.*
      FROM (SELECT CAST(:DATA_FINAL AS DATE) + 1 DATA_INICIAL, CAST(:DATA_FINAL AS DATE) + 31 DATA_FINAL,
                   CAST(:DATA_FINAL AS DATE) + 31 DATA_BASE, CAST(:CODIGO_FAVORECIDO AS NUMERIC) CODIGO_FAVORECIDO) PERIODO
     CROSS JOIN LATERAL (
          {{causes/movements}}
      ) M
     WHERE M.DOCUMENTO IN (SELECT L.DOCUMENTO FROM LANCAMENTO L WHERE L.SELECIONADA)
),
-- Other counterparts' movements of the days of the counterpart's items whose document none
-- of its movements has, in the period or around it (one counterpart only; none for the
-- whole search).
MOVIMENTO_OUTRO_CODIGO AS MATERIALIZED (
    SELECT TRUE NO_PERIODO, M.*
      FROM (SELECT DISTINCT L.DATA DATA_INICIAL, L.DATA DATA_FINAL, CAST(:DATA_BASE AS DATE) DATA_BASE,
                   CAST(0 AS NUMERIC) CODIGO_FAVORECIDO
              FROM LANCAMENTO L
             WHERE CAST(:CODIGO_FAVORECIDO AS NUMERIC) <> 0
               AND L.CODIGO = CAST(:CODIGO_FAVORECIDO AS NUMERIC)
               AND L.SELECIONADA AND L.DOCUMENTO IS NOT NULL
               AND NOT EXISTS (SELECT 1 FROM MOVIMENTO_PROPRIO M WHERE M.DOCUMENTO = L.DOCUMENTO)
               AND NOT EXISTS (SELECT 1 FROM MOVIMENTO_FORA M WHERE M.DOCUMENTO = L.DOCUMENTO)) PERIODO
     CROSS JOIN LATERAL (
          {{causes/movements}}
      ) M
     WHERE M.CODIGO <> CAST(:CODIGO_FAVORECIDO AS NUMERIC)
       -- A list rather than a join: the planner then tests it inside each movement branch,
       -- before the rest of a day's rows are worked out.
       AND M.DOCUMENTO = ANY (ARRAY(SELECT L.DOCUMENTO FROM LANCAMENTO L
                                     WHERE L.CODIGO = CAST(:CODIGO_FAVORECIDO AS NUMERIC)))
),
-- One row per movement: a payable's cost lines summed (VEZ tells twin movements apart).
MOVIMENTO AS MATERIALIZED (
    SELECT ROW_NUMBER() OVER () ID, L.NO_PERIODO, L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO,
           SUM(L.VALOR) VALOR
      FROM (SELECT L.*,
                   CASE WHEN L.CUSTO
                        THEN ROW_NUMBER() OVER (PARTITION BY L.NO_PERIODO, L.LADO, L.CODIGO, L.TITULO,
                                                             L.ORIGEM_FINANCEIRO, L.DATA, L.TIPO, L.CONTA_CONTABIL
                                                    ORDER BY L.VALOR)
                        ELSE -ROW_NUMBER() OVER () END VEZ
              FROM (SELECT * FROM MOVIMENTO_PROPRIO
                    UNION ALL
                    SELECT * FROM MOVIMENTO_OUTRO_CODIGO
                    UNION ALL
                    SELECT * FROM MOVIMENTO_FORA) L) L
     GROUP BY L.NO_PERIODO, L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO, L.TITULO, L.ORIGEM_FINANCEIRO, L.VEZ
),
-- Pass 1.
PAR_IGUAL AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M
             WHERE M.NO_PERIODO) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE L.SELECIONADA AND L.NO_PERIODO) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO IS NOT DISTINCT FROM M.DOCUMENTO
       AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
-- What each pass assigns: the element (ELEMENTO 'M' movement, 'L' item), its cause (0: it
-- agrees) and the other side's element it was paired with.
ATRIBUIDO_IGUAL AS MATERIALIZED (
    SELECT 'M' ELEMENTO, P.ID_MOVIMENTO ID, 0 CAUSA, P.ID_LANCAMENTO ID_OUTRO,
           CAST(NULL AS NUMERIC) VALOR_OUTRO
      FROM PAR_IGUAL P
    UNION ALL
    SELECT 'L', P.ID_LANCAMENTO, 0, P.ID_MOVIMENTO, NULL FROM PAR_IGUAL P
),
-- What is left in the period, with a document, after pass 1.
RESTO_MOVIMENTO AS MATERIALIZED (
    SELECT M.* FROM MOVIMENTO M
     WHERE M.NO_PERIODO AND M.DOCUMENTO IS NOT NULL
       AND M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_IGUAL A WHERE A.ELEMENTO = 'M')
),
RESTO_LANCAMENTO AS MATERIALIZED (
    SELECT L.* FROM LANCAMENTO L
     WHERE L.SELECIONADA AND L.NO_PERIODO AND L.DOCUMENTO IS NOT NULL
       AND L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_IGUAL A WHERE A.ELEMENTO = 'L')
),
-- Pass 2: the groups whose sums agree.
GRUPO_IGUAL AS MATERIALIZED (
    SELECT M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO, M.PRIMEIRO ID_MOVIMENTO, L.PRIMEIRO ID_LANCAMENTO
      FROM (SELECT LADO, CODIGO, DOCUMENTO, DATA, TIPO, SUM(VALOR) VALOR, MIN(ID) PRIMEIRO
              FROM RESTO_MOVIMENTO GROUP BY LADO, CODIGO, DOCUMENTO, DATA, TIPO) M
      JOIN (SELECT LADO, CODIGO, DOCUMENTO, DATA, TIPO, SUM(VALOR) VALOR, MIN(ID) PRIMEIRO
              FROM RESTO_LANCAMENTO GROUP BY LADO, CODIGO, DOCUMENTO, DATA, TIPO) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO
       AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR
),
ATRIBUIDO_SOMA AS MATERIALIZED (
    SELECT * FROM ATRIBUIDO_IGUAL
    UNION ALL
    SELECT 'M', M.ID, 0, G.ID_LANCAMENTO, NULL
      FROM RESTO_MOVIMENTO M
      JOIN GRUPO_IGUAL G ON G.LADO = M.LADO AND G.CODIGO = M.CODIGO AND G.DOCUMENTO = M.DOCUMENTO
                        AND G.DATA = M.DATA AND G.TIPO = M.TIPO
    UNION ALL
    SELECT 'L', L.ID, 0, G.ID_MOVIMENTO, NULL
      FROM RESTO_LANCAMENTO L
      JOIN GRUPO_IGUAL G ON G.LADO = L.LADO AND G.CODIGO = L.CODIGO AND G.DOCUMENTO = L.DOCUMENTO
                        AND G.DATA = L.DATA AND G.TIPO = L.TIPO
),
-- Pass 3: a negative amount and an item of its size in the other figure.
PAR_SINAL AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO, M.VALOR VALOR_MOVIMENTO, L.VALOR VALOR_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM RESTO_MOVIMENTO M
             WHERE M.VALOR < 0
               AND M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SOMA A WHERE A.ELEMENTO = 'M')) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM RESTO_LANCAMENTO L
             WHERE L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SOMA A WHERE A.ELEMENTO = 'L')) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO AND L.DATA = M.DATA
       AND L.TIPO <> M.TIPO AND L.VALOR = -M.VALOR AND L.N = M.N
),
ATRIBUIDO_SINAL AS MATERIALIZED (
    SELECT * FROM ATRIBUIDO_SOMA
    UNION ALL
    SELECT 'M', P.ID_MOVIMENTO, 3, P.ID_LANCAMENTO, P.VALOR_LANCAMENTO FROM PAR_SINAL P
    UNION ALL
    SELECT 'L', P.ID_LANCAMENTO, 3, P.ID_MOVIMENTO, P.VALOR_MOVIMENTO FROM PAR_SINAL P
),
-- Pass 4: the groups with both sides still left, whose amounts differ.
GRUPO_VALOR AS MATERIALIZED (
    SELECT M.LADO, M.CODIGO, M.DOCUMENTO, M.DATA, M.TIPO, M.PRIMEIRO ID_MOVIMENTO, L.PRIMEIRO ID_LANCAMENTO,
           M.VALOR VALOR_MOVIMENTO, L.VALOR VALOR_LANCAMENTO
      FROM (SELECT LADO, CODIGO, DOCUMENTO, DATA, TIPO, MIN(ID) PRIMEIRO, SUM(VALOR) VALOR
              FROM RESTO_MOVIMENTO M
             WHERE M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SINAL A WHERE A.ELEMENTO = 'M')
             GROUP BY LADO, CODIGO, DOCUMENTO, DATA, TIPO) M
      JOIN (SELECT LADO, CODIGO, DOCUMENTO, DATA, TIPO, MIN(ID) PRIMEIRO, SUM(VALOR) VALOR
              FROM RESTO_LANCAMENTO L
             WHERE L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SINAL A WHERE A.ELEMENTO = 'L')
             GROUP BY LADO, CODIGO, DOCUMENTO, DATA, TIPO) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO
       AND L.DATA = M.DATA AND L.TIPO = M.TIPO
),
ATRIBUIDO_VALOR AS MATERIALIZED (
    SELECT * FROM ATRIBUIDO_SINAL
    UNION ALL
    SELECT 'M', M.ID, 3, G.ID_LANCAMENTO, G.VALOR_LANCAMENTO
      FROM RESTO_MOVIMENTO M
      JOIN GRUPO_VALOR G ON G.LADO = M.LADO AND G.CODIGO = M.CODIGO AND G.DOCUMENTO = M.DOCUMENTO
                        AND G.DATA = M.DATA AND G.TIPO = M.TIPO
     WHERE M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SINAL A WHERE A.ELEMENTO = 'M')
    UNION ALL
    SELECT 'L', L.ID, 3, G.ID_MOVIMENTO, G.VALOR_MOVIMENTO
      FROM RESTO_LANCAMENTO L
      JOIN GRUPO_VALOR G ON G.LADO = L.LADO AND G.CODIGO = L.CODIGO AND G.DOCUMENTO = L.DOCUMENTO
                        AND G.DATA = L.DATA AND G.TIPO = L.TIPO
     WHERE L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_SINAL A WHERE A.ELEMENTO = 'L')
),
LANCAMENTO_OUTRA_DATA AS MATERIALIZED (
    {{causes/other_dates}}
),
LANCAMENTO_TODOS AS MATERIALIZED (
    SELECT * FROM LANCAMENTO
    UNION ALL
    SELECT * FROM LANCAMENTO_OUTRA_DATA
),
-- Pass 5, the k-th of each side by date with the k-th of the other. A pair of two elements
-- outside the period is each other's and explains nothing in it.
PAR_DATA AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO,
           CASE WHEN M.NO_PERIODO OR L.NO_PERIODO THEN 4 ELSE 0 END CAUSA
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.LADO, M.CODIGO, M.DOCUMENTO, M.TIPO, M.VALOR ORDER BY M.DATA, M.ID) N
              FROM MOVIMENTO M
             WHERE M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_VALOR A WHERE A.ELEMENTO = 'M')) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.LADO, L.CODIGO, L.DOCUMENTO, L.TIPO, L.VALOR ORDER BY L.DATA, L.ID) N
              FROM LANCAMENTO_TODOS L
             WHERE L.SELECIONADA AND L.DOCUMENTO IS NOT NULL
               AND L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_VALOR A WHERE A.ELEMENTO = 'L')) L
        ON L.LADO = M.LADO AND L.CODIGO = M.CODIGO AND L.DOCUMENTO = M.DOCUMENTO
       AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
ATRIBUIDO_DATA AS MATERIALIZED (
    SELECT * FROM ATRIBUIDO_VALOR
    UNION ALL
    SELECT 'M', P.ID_MOVIMENTO, P.CAUSA, P.ID_LANCAMENTO, NULL FROM PAR_DATA P
    UNION ALL
    SELECT 'L', P.ID_LANCAMENTO, P.CAUSA, P.ID_MOVIMENTO, NULL FROM PAR_DATA P
),
-- Passes 6 and 7, in the period. Left over on both sides with the same document, date,
-- figure and amount, the two necessarily belong to different counterparts: the same
-- counterpart's would have paired first.
PAR_CODIGO AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M
             WHERE M.NO_PERIODO AND M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_DATA A WHERE A.ELEMENTO = 'M')) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE L.SELECIONADA AND L.NO_PERIODO
               AND L.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_DATA A WHERE A.ELEMENTO = 'L')) L
        ON L.DOCUMENTO = M.DOCUMENTO AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
PAR_FORA AS MATERIALIZED (
    SELECT M.ID ID_MOVIMENTO, L.ID ID_LANCAMENTO
      FROM (SELECT M.*, ROW_NUMBER() OVER (PARTITION BY M.DOCUMENTO, M.DATA, M.TIPO, M.VALOR ORDER BY M.ID) N
              FROM MOVIMENTO M
             WHERE M.NO_PERIODO AND M.DOCUMENTO IS NOT NULL
               AND M.ID NOT IN (SELECT A.ID FROM ATRIBUIDO_DATA A WHERE A.ELEMENTO = 'M')
               AND M.ID NOT IN (SELECT P.ID_MOVIMENTO FROM PAR_CODIGO P)) M
      JOIN (SELECT L.*, ROW_NUMBER() OVER (PARTITION BY L.DOCUMENTO, L.DATA, L.TIPO, L.VALOR ORDER BY L.ID) N
              FROM LANCAMENTO L
             WHERE NOT L.SELECIONADA AND L.NO_PERIODO) L
        ON L.DOCUMENTO = M.DOCUMENTO AND L.DATA = M.DATA AND L.TIPO = M.TIPO AND L.VALOR = M.VALOR AND L.N = M.N
),
ATRIBUIDO AS MATERIALIZED (
    SELECT * FROM ATRIBUIDO_DATA
    UNION ALL
    SELECT 'M', P.ID_MOVIMENTO, 5, P.ID_LANCAMENTO, NULL FROM PAR_CODIGO P
    UNION ALL
    SELECT 'L', P.ID_LANCAMENTO, 5, P.ID_MOVIMENTO, NULL FROM PAR_CODIGO P
    UNION ALL
    SELECT 'M', P.ID_MOVIMENTO, 6, P.ID_LANCAMENTO, NULL FROM PAR_FORA P
)
{{causes/parts}}
