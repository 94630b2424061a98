-- P3: the titles issued in the period (a credit), each cost line's share, converted from
-- the title's currency.
SELECT 'N' ABATIMENTO, 'P' TIPO, T.SEQUENCIAL_TITULO_PAGAR,
       {{detail/p3}}
       C.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM,
       {{payables/supplier}},
       T.DATA_EMISSAO DATA, T.DATA_EMISSAO DATA_EMISSAO,
       ROUND(T.VALOR * {{payables/cost_share}}, 2) * CV.FATOR VALOR
  FROM TALOR_FIN.TITULO_PAGAR T
  LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR,
       EMPRESA_ESCOPO EMP,
       LATERAL (SELECT TALOR_FIN.CONVERSAO_MOEDAS(T.CODIGO_INDICE, (SELECT MOEDA_NACIONAL FROM TALOR.CONFIG_TALOR), PERIODO.DATA_BASE, 'P') FATOR OFFSET 0) CV
 {{payables/title_rules}}
   AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
   {{payables/not_cancelled}}
   {{payables/zero_share_rule}}
   AND T.DATA_EMISSAO BETWEEN PERIODO.DATA_INICIAL AND PERIODO.DATA_FINAL
   AND T.DATA_EMISSAO <= PERIODO.DATA_BASE
   {{payables/freight_link}}
   {{payables/excluded_kind}}
