-- A receivable row's credit: receipts and instructions (TIPO 'L').
CASE MOV.TIPO WHEN 'L' THEN MOV.VALOR ELSE 0 END
