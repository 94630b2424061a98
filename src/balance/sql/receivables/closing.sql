-- A receivable row's part of the closing balance: the open titles (TIPO 'S'), negated, a
-- debit balance.
CASE MOV.TIPO WHEN 'S' THEN MOV.VALOR * (-1) ELSE 0 END
