-- The cheque's number, else (no cheque row behind the receipt) the title number: the
-- receipt counts either way.
COALESCE((SELECT CAST(TRIM_SCALE(C.NUMERO_CHEQUE) AS TEXT)
            FROM TALOR_FIN.CHEQUE_PRE C
           WHERE C.SEQUENCIAL_CHEQUE_PRE = LR.SEQUENCIAL_CHEQUE_PRE), T.NUMERO_TITULO) DOCUMENTO,
'3' ORIGEM_FINANCEIRO,
