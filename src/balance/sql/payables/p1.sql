-- P1: the titles open at the end date, split by cost line (TIPO 'S', the closing balance).
-- The open titles first, with their open amount once per title (OFFSET 0 keeps the planner
-- from merging the call into the cost-line rows), then split by cost line. P1 and P2 carry
-- a tenth column (T.DATA_BAIXA, S.DATA) that the open-balance level above them leaves out.
-- The comparison in parts may read the titles in two halves, each on a connection of its own
-- (payables/open_share: nothing here, a half there).
SELECT 'N' ABATIMENTO, 'S' TIPO, T.SEQUENCIAL_TITULO_PAGAR,
       {{detail/p1}}
       C.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM,
       {{payables/supplier}},
       T.DATA_EMISSAO DATA, T.DATA_EMISSAO DATA_EMISSAO,
       ROUND(T.VALOR_ABERTO_TITULO * {{payables/cost_share}}, 2) VALOR, T.DATA_BAIXA
  FROM (SELECT T.*, PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, PERIODO.DATA_FINAL) VALOR_ABERTO_TITULO
          FROM TALOR_FIN.TITULO_PAGAR T, EMPRESA_ESCOPO EMP
         {{payables/title_rules}}
           AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
           {{payables/not_cancelled}}
           AND T.DATA_EMISSAO <= PERIODO.DATA_FINAL
           AND (T.DATA_BAIXA > PERIODO.DATA_FINAL OR T.DATA_BAIXA IS NULL)
           {{payables/excluded_kind}}
           {{payables/open_share}}
        OFFSET 0) T
  LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
