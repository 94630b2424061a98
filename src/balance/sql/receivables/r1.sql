-- R1: the titles open at the end date, at their open amount then (TIPO 'S', the closing
-- balance). The comparison in parts may read them in two halves, each on a connection of its
-- own (receivables/open_share: nothing here, a half there).
SELECT 'S' TIPO, 'PE' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER,
       {{detail/r1}}
       T.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM, T.ID_INTEGRACAO_CONTABIL ID_INTEGRACAO_CONTABIL,
       T.CODIGO_CLIENTE, T.DATA_EMISSAO DATA, T.DATA_EMISSAO,
       PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, PERIODO.DATA_FINAL) VALOR
  FROM TALOR_FIN.TITULO_RECEBER T, EMPRESA_ESCOPO EMP
 {{receivables/title_rules}}
   AND T.DATA_EMISSAO <= PERIODO.DATA_FINAL
   AND (T.DATA_BAIXA > PERIODO.DATA_FINAL OR T.DATA_BAIXA IS NULL)
   {{receivables/open_share}}
