-- The cheque behind the receipt: cheque receipts without it are left out of the detail.
, TALOR_FIN.CHEQUE_PRE C
