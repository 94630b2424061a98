-- Error reporting of the host: translation of server messages for the user, and the
-- inconsistencies of the on-line accounting posting.

CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- The user's text for a raw server message: readable Portuguese for the common failures,
-- the raw text otherwise.
CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_mensagem IS NULL THEN NULL
        WHEN p_mensagem ~* '(duplicate key value violates unique constraint|ORA-00001)'
            THEN 'Registro já cadastrado: já existe um registro com esta identificação.'
        WHEN p_mensagem ~* '(violates foreign key constraint|ORA-02291|ORA-02292)'
            THEN 'O registro está relacionado a outro registro: a operação não é permitida.'
        WHEN p_mensagem ~* '(violates not-null constraint|ORA-01400|ORA-01407)'
            THEN 'Um campo obrigatório não foi informado.'
        WHEN p_mensagem ~* '(invalid input syntax|date/time field value out of range|ORA-01722|ORA-01858|ORA-01861)'
            THEN 'Valor inválido: o dado informado não pode ser convertido.'
        WHEN p_mensagem ~* '(permission denied|ORA-01031)'
            THEN 'Permissão negada: o usuário não tem acesso a esta operação.'
        WHEN p_mensagem ~* '(server closed the connection|terminating connection|no connection to the server|connection.*lost|ORA-03113|ORA-03114)'
            THEN 'A conexão com o banco de dados foi perdida.'
        ELSE p_mensagem
    END
$$;

-- Inconsistencies recorded after a failed on-line posting; the plug-in lists them and
-- empties the table afterwards.
CREATE TABLE talor_fis.inconsistencia_contabilizacao (
    id_inconsistencia bigserial PRIMARY KEY,
    codigo_empresa    numeric,
    data              date,
    chave             numeric,
    especie           text,
    documento         text,
    descricao_erro    text
);

-- Documents whose posting rules fail. PostgreSQL rolls session settings back with the
-- failed statement, so the stand-in keeps a posting's problems here instead of in package
-- state as the host does.
CREATE TABLE talor_fis.lancamento_pendente (
    codigo_empresa numeric,
    data           date,
    chave          numeric NOT NULL,
    especie        text,
    documento      text,
    descricao_erro text
);

-- On-line posting of one document: fails with the CTB_ONLINE tag when its rules fail.
CREATE FUNCTION talor_fis.contabiliza_online(p_chave numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM talor_fis.lancamento_pendente WHERE chave = p_chave) THEN
        RAISE EXCEPTION 'CTB_ONLINE - Falha na contabilização on-line do documento %', p_chave
            USING ERRCODE = 'P0001';
    END IF;
END
$$;

-- Runs with its owner's rights, as the host's packages do: the plug-in's role may not
-- write the inconsistency table itself.
CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    INSERT INTO talor_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM talor_fis.lancamento_pendente;
    SELECT set_config('pkg_inconsistencia_contabil.gravada', 'S', false);
    SELECT NULL::void
$$;

CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('pkg_inconsistencia_contabil.gravada', '', false);
    SELECT NULL::void
$$;
