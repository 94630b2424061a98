-- The WHERE clause every payable branch begins with, on its title T and the company scope
-- EMP, before the advance rule: a posted kind, suppliers asked for, not refused approval,
-- companies the user may see, the company in the scope, an origin other than 'T' and 'P',
-- and the counterpart asked for (0: all). The counterpart is the supplier or the favoured
-- party (see payables/supplier); the projection keeps only the one asked for, and naming
-- both here lets their indexes apply.
WHERE {{kind_rule}}
  AND :FORNECEDOR = 1
  AND T.SITUACAO_APROVACAO <> 'R'
  AND T.CODIGO_EMPRESA = ANY (ARRAY(SELECT X.CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS X))
  AND T.CODIGO_EMPRESA_LOCAL = ANY (ARRAY(SELECT X.CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS X))
  AND T.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA
  AND T.ORIGEM NOT IN ('T','P')
  AND (PERIODO.CODIGO_FAVORECIDO = 0 OR T.CODIGO_FORNECEDOR = PERIODO.CODIGO_FAVORECIDO OR T.CODIGO_FAVORECIDO = PERIODO.CODIGO_FAVORECIDO)
