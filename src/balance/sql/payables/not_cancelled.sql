-- No cancelled entry invoice, through the due dates or named by the title: the two halves
-- of one test, as two anti-joins PostgreSQL can hash.
AND NOT EXISTS (SELECT 1 FROM TITULO_PAGAR_CANCELADO X
                 WHERE X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
AND NOT EXISTS (SELECT 1 FROM NOTA_ENTRADA_CANCELADA X
                 WHERE X.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA)
