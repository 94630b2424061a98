-- A payable row's debit: payments, abatements, advances' debits, carrier debits (TIPO 'L').
CASE MOV.TIPO WHEN 'L' THEN MOV.VALOR ELSE 0 END
