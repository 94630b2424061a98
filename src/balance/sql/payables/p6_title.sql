-- P6, the abatements (a debit), each cost line's share, converted from the title's
-- currency. An abatement's date is its occurrence's, or the title's issue date when it has
-- no dated occurrence; one branch for each, so that either date can use its index. The
-- issue-date rows come from titles without any occurrence (the title's own abatement, here)
-- and from undated occurrences (p6_undated): written apart, the first is an anti-join the
-- planner counts right, where a null-extended row tested for a null date looked like no
-- row.
SELECT 'S' ABATIMENTO, 'L' TIPO, T.SEQUENCIAL_TITULO_PAGAR,
       {{detail/p6}}
       C.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM,
       {{payables/supplier}},
       T.DATA_EMISSAO DATA, T.DATA_EMISSAO DATA_EMISSAO,
       ROUND(T.ABATIMENTO * {{payables/cost_share}}, 2) * CV.FATOR VALOR
  FROM TALOR_FIN.TITULO_PAGAR T
  LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR,
       EMPRESA_ESCOPO EMP,
       LATERAL (SELECT TALOR_FIN.CONVERSAO_MOEDAS(T.CODIGO_INDICE, (SELECT MOEDA_NACIONAL FROM TALOR.CONFIG_TALOR), PERIODO.DATA_BASE, 'P') FATOR OFFSET 0) CV
 {{payables/title_rules}}
   AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
   {{payables/not_cancelled}}
   AND NOT EXISTS (SELECT 1 FROM TALOR_FIN.HISTORICO_OCORRENCIA H
                    WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
   AND T.DATA_EMISSAO BETWEEN PERIODO.DATA_INICIAL AND PERIODO.DATA_FINAL
   AND T.DATA_EMISSAO <= PERIODO.DATA_BASE
