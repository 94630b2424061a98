-- The number of the title's sales invoice, as the host's TO_CHAR writes it (its digits,
-- without trailing decimal zeros), else the title number. More than one invoice fails the
-- statement, as a single-row subquery does.
COALESCE((SELECT CAST(TRIM_SCALE(NS.NOTA_SAIDA) AS TEXT)
            FROM TALOR_FIN.RELACIONAMENTO_TITULO_RECEBER RT, TALOR_MAT.NOTA_SAIDA NS, TALOR_NFE.NOTA_FISCAL NF
           WHERE RT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
             AND RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
             AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL),
         T.NUMERO_TITULO)
