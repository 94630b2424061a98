-- The role the plug-in works as holds exactly what the plug-in needs (README.md): it reads
-- the host's tables and calls its functions, writes key sets, clears the inconsistency
-- list and consumes the connection parameters the host left for it.
DO $$
DECLARE s text;
BEGIN
    FOR s IN SELECT nspname FROM pg_namespace
              WHERE nspname IN ('talor','talor_fin','talor_fis','talor_mat','talor_nfe','talor_ven','talor_fro')
                 OR nspname LIKE 'pkg\_%'
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO talor_user', s);
        EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM talor_user', s);
        EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO talor_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO talor_user', s);
    END LOOP;
END
$$;

REVOKE ALL ON talor.senha_papel FROM talor_user;
REVOKE EXECUTE ON FUNCTION talor.clausula_in_verifica(), talor.clausula_in_grava() FROM talor_user;
REVOKE EXECUTE ON FUNCTION talor.talor_session_verifica(), talor.talor_session_grava() FROM talor_user;
GRANT INSERT, DELETE ON talor.clausula_in TO talor_user;
GRANT DELETE ON talor_fis.inconsistencia_contabilizacao TO talor_user;
GRANT DELETE ON talor.talor_session TO talor_user;
-- The challenge's guard and table are the functions' own business.
REVOKE EXECUTE ON FUNCTION talor.desafio_papel_verifica() FROM talor_user;
