-- The number of the entry invoice the payable's due dates name, else of the one the title
-- names, else the title number; invoice numbers as the host's TO_CHAR writes them.
COALESCE((SELECT CAST(TRIM_SCALE(NE.NOTA_ENTRADA) AS TEXT)
            FROM TALOR_MAT.VENCIMENTOS_NOTA VN, TALOR_MAT.NOTA_ENTRADA NE
           WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
             AND VN.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA),
         (SELECT CAST(TRIM_SCALE(NE.NOTA_ENTRADA) AS TEXT)
            FROM TALOR_MAT.NOTA_ENTRADA NE
           WHERE NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA),
         T.NUMERO_TITULO)
