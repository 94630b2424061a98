-- A payable row's part of the closing balance: the open balances (TIPO 'S'), a credit
-- balance.
CASE MOV.TIPO WHEN 'S' THEN MOV.VALOR ELSE 0 END
