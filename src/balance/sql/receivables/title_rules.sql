-- The WHERE clause every receivable branch begins with, on its title T and the company
-- scope EMP: a posted kind, clients asked for, companies the user may see, the company in
-- the scope, the counterpart asked for (0: all), an origin other than 'T' and 'P', advances
-- as :ADIANTAMENTO says, and no cancelled sales invoice. The permitted companies are an
-- array read once per statement rather than a join: the same rows, and two relations fewer
-- for the planner to order in each branch.
WHERE {{kind_rule}}
  AND :CLIENTE = 1
  AND T.CODIGO_EMPRESA = ANY (ARRAY(SELECT X.CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS X))
  AND T.CODIGO_EMPRESA_LOCAL = ANY (ARRAY(SELECT X.CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS X))
  AND T.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA
  AND T.CODIGO_CLIENTE = CASE WHEN PERIODO.CODIGO_FAVORECIDO = 0 THEN T.CODIGO_CLIENTE ELSE PERIODO.CODIGO_FAVORECIDO END
  AND T.ORIGEM NOT IN ('T','P')
  AND (((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))
  AND NOT EXISTS (SELECT 1 FROM TITULO_RECEBER_CANCELADO X
                   WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
