-- The schema's version, and whether this user may read and insert closes (a list of
-- privileges would ask for any one of them, so each is asked apart).
SELECT (SELECT COALESCE(MAX(V.VERSAO), 0) FROM FINCTB.VERSAO_ESQUEMA V) VERSAO,
       HAS_SCHEMA_PRIVILEGE('finctb', 'USAGE')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento', 'INSERT')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento_linha', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento_linha', 'INSERT')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento_causa', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento_causa', 'INSERT')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento_nota', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento_nota', 'INSERT')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento_assinatura', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento_assinatura', 'INSERT')
       AND HAS_TABLE_PRIVILEGE('finctb.fechamento_documento', 'SELECT') AND HAS_TABLE_PRIVILEGE('finctb.fechamento_documento', 'INSERT') PERMITIDO
