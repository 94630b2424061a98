-- The financial rows of PERIODO per title (TITULO; a freight carrier's current account has
-- none): its part of the debits, the credits and the closing balance, and the document and
-- issue date of its title's row. MOV_RECEBER and MOV_PAGAR are the movement rows read.
SELECT 'C' LADO, MOV.CODIGO_CLIENTE CODIGO, MOV.SEQUENCIAL_TITULO_RECEBER TITULO,
       CAST(MOV.DOCUMENTO AS TEXT) DOCUMENTO, MOV.TIPO, MOV.DATA_EMISSAO,
       {{receivables/debit}} VALOR_DEBITO,
       {{receivables/credit}} VALOR_CREDITO,
       {{receivables/closing}} VALOR_ATUAL
  FROM MOV_RECEBER MOV, TALOR_FIN.CLIENTE C
 WHERE MOV.CODIGO_CLIENTE = C.CODIGO_CLIENTE
   AND {{receivables/row_filters}}
UNION ALL
SELECT 'F', MOV.CODIGO_FORNECEDOR, MOV.SEQUENCIAL_TITULO_PAGAR, CAST(MOV.DOCUMENTO AS TEXT), MOV.TIPO,
       MOV.DATA_EMISSAO,
       {{payables/debit}},
       {{payables/credit}},
       {{payables/closing}}
  FROM MOV_PAGAR MOV
 WHERE {{payables/row_filters}}
