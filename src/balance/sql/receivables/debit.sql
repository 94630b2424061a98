-- A receivable row's debit: the titles issued in the period (TIPO 'P').
CASE WHEN MOV.TIPO NOT IN ('L','S') THEN MOV.VALOR ELSE 0 END
