-- The role the plug-in enables on connections it opens itself reaches every host object.
DO $$
DECLARE s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['talor','talor_fin','talor_fis','talor_mat','talor_nfe','talor_ven','talor_fro']
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO talor_user', s);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO talor_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO talor_user', s);
    END LOOP;
    REVOKE ALL ON talor.senha_papel FROM talor_user;
    FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'pkg\_%'
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO talor_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO talor_user', s);
    END LOOP;
END
$$;
