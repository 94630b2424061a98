-- A payable row's credit: issued titles, advances' credits and carrier credits (TIPO 'P')
-- dated by the end date.
CASE WHEN MOV.TIPO = 'S' THEN 0
     WHEN MOV.DATA_EMISSAO <= PERIODO.DATA_FINAL AND MOV.TIPO <> 'L' THEN MOV.VALOR
     ELSE 0 END
