-- Host database stand-in: schemas, role, session parameters, key sets, companies.
-- Oracle packages become schemas of their own; package state lives in session settings.
-- Every column that no statement of the plug-in reads is nullable or has a default.

SET client_min_messages = warning;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'talor_user') THEN
        CREATE ROLE talor_user NOLOGIN;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS talor;
CREATE SCHEMA IF NOT EXISTS talor_fin;
CREATE SCHEMA IF NOT EXISTS talor_fis;
CREATE SCHEMA IF NOT EXISTS talor_mat;
CREATE SCHEMA IF NOT EXISTS talor_nfe;
CREATE SCHEMA IF NOT EXISTS talor_ven;
CREATE SCHEMA IF NOT EXISTS talor_fro;
CREATE SCHEMA IF NOT EXISTS pkg_talor;

-- The host's sessions read day/month/year text, as its national-language settings do.
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET datestyle = %L', current_database(), 'ISO, DMY'); END $$;
SET datestyle = 'ISO, DMY';

-- Connection parameters the host leaves for the plug-in before handing over its session.
-- They hold a password among them, so like the key sets below they are private to the
-- session that wrote them: each session keeps its rows in a temporary table of its own,
-- read and written through the view talor.talor_session (see db/host/README.md).
CREATE FUNCTION talor.talor_session_verifica() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_tabela regclass := to_regclass('pg_temp.talor_session_sessao');
BEGIN
    IF v_tabela IS NULL THEN
        RETURN false;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_class
                    WHERE oid = v_tabela AND relkind = 'r'
                      AND relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user)) THEN
        RAISE EXCEPTION 'talor.talor_session: pg_temp.talor_session_sessao não foi criada por talor.talor_session'
            USING ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;

CREATE FUNCTION talor.talor_session_linhas()
RETURNS TABLE (name text, c_value text, n_value numeric, username text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp ROWS 20 AS $$
BEGIN
    IF talor.talor_session_verifica() THEN
        RETURN QUERY SELECT s.name, s.c_value, s.n_value, s.username FROM pg_temp.talor_session_sessao s;
    END IF;
END
$$;

CREATE VIEW talor.talor_session AS
    SELECT name, c_value, n_value, username FROM talor.talor_session_linhas();
ALTER VIEW talor.talor_session ALTER COLUMN username SET DEFAULT current_user;

CREATE FUNCTION talor.talor_session_grava() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT talor.talor_session_verifica() THEN
        CREATE TEMPORARY TABLE talor_session_sessao (
            name     text,
            c_value  text,
            n_value  numeric,
            username text
        );
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        -- Rows have no identity beyond their values: equal rows go together.
        DELETE FROM pg_temp.talor_session_sessao s
         WHERE s.name IS NOT DISTINCT FROM OLD.name AND s.c_value IS NOT DISTINCT FROM OLD.c_value
           AND s.n_value IS NOT DISTINCT FROM OLD.n_value
           AND s.username IS NOT DISTINCT FROM OLD.username;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO pg_temp.talor_session_sessao (name, c_value, n_value, username)
        VALUES (NEW.name, NEW.c_value, NEW.n_value, NEW.username);
        RETURN NEW;
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER talor_session_grava INSTEAD OF INSERT OR UPDATE OR DELETE ON talor.talor_session
    FOR EACH ROW EXECUTE FUNCTION talor.talor_session_grava();

REVOKE ALL ON FUNCTION talor.talor_session_verifica(), talor.talor_session_grava() FROM PUBLIC;

-- Key sets: lists of values carried into the large statements. Each database session
-- keeps its rows in a temporary table of its own, which PostgreSQL keeps out of every other
-- session's reach (superusers included) and drops when the session ends. Statements read
-- and write them through the view talor.clausula_in; the functions behind it run as their
-- owner and name the table only as pg_temp.clausula_in_sessao, refusing one the caller
-- made up. See db/host/README.md.
CREATE FUNCTION talor.clausula_in_verifica() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_tabela regclass := to_regclass('pg_temp.clausula_in_sessao');
BEGIN
    IF v_tabela IS NULL THEN
        RETURN false;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_class
                    WHERE oid = v_tabela AND relkind = 'r'
                      AND relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user)) THEN
        RAISE EXCEPTION 'talor.clausula_in: pg_temp.clausula_in_sessao não foi criada por talor.clausula_in'
            USING ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;

CREATE FUNCTION talor.clausula_in_linhas()
RETURNS TABLE (chave numeric, numero numeric, data timestamp, caracter text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp ROWS 20 AS $$
BEGIN
    IF talor.clausula_in_verifica() THEN
        RETURN QUERY SELECT c.chave, c.numero, c.data, c.caracter FROM pg_temp.clausula_in_sessao c;
    END IF;
END
$$;

CREATE VIEW talor.clausula_in AS
    SELECT chave, numero, data, caracter FROM talor.clausula_in_linhas();

CREATE FUNCTION talor.clausula_in_grava() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF NOT talor.clausula_in_verifica() THEN
        CREATE TEMPORARY TABLE clausula_in_sessao (
            chave    numeric NOT NULL,
            numero   numeric,
            data     timestamp,
            caracter text
        );
        CREATE INDEX ON pg_temp.clausula_in_sessao (chave, numero);
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        -- Rows have no identity beyond their values: equal rows go together.
        DELETE FROM pg_temp.clausula_in_sessao c
         WHERE c.chave = OLD.chave AND c.numero IS NOT DISTINCT FROM OLD.numero
           AND c.data IS NOT DISTINCT FROM OLD.data AND c.caracter IS NOT DISTINCT FROM OLD.caracter;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO pg_temp.clausula_in_sessao (chave, numero, data, caracter)
        VALUES (NEW.chave, NEW.numero, NEW.data, NEW.caracter);
        RETURN NEW;
    END IF;
    RETURN OLD;
END
$$;

CREATE TRIGGER clausula_in_grava INSTEAD OF INSERT OR UPDATE OR DELETE ON talor.clausula_in
    FOR EACH ROW EXECUTE FUNCTION talor.clausula_in_grava();

REVOKE ALL ON FUNCTION talor.clausula_in_verifica(), talor.clausula_in_grava() FROM PUBLIC;

CREATE TABLE talor_fis.empresa (
    codigo_empresa     numeric PRIMARY KEY,
    razao_social       text,
    nome_fantasia      text,
    cgc                text,
    inscricao_estadual text,
    logotipo           bytea
);

CREATE TABLE talor_fis.filial (
    id_filial             numeric PRIMARY KEY,
    codigo_empresa        numeric NOT NULL,
    codigo_empresa_filial numeric NOT NULL,
    codigo_filial         numeric NOT NULL,
    padrao                numeric DEFAULT 0,
    ativo                 numeric DEFAULT 1,
    coligada              numeric DEFAULT 0
);
CREATE INDEX filial_empresa ON talor_fis.filial (codigo_empresa, codigo_filial);
CREATE INDEX filial_empresa_filial ON talor_fis.filial (codigo_empresa_filial);

-- Companies each database user may see.
CREATE TABLE talor.usuario_empresa (
    usuario        text NOT NULL DEFAULT current_user,
    codigo_empresa numeric NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);
CREATE VIEW talor.empresas_permitidas AS
    SELECT codigo_empresa FROM talor.usuario_empresa WHERE usuario = session_user;

-- Current company of the session (package state).
CREATE FUNCTION pkg_talor.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('pkg_talor.empresa', true), '')::numeric
$$;

CREATE FUNCTION pkg_talor.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('pkg_talor.empresa', p_empresa::text, false);
    SELECT NULL::void
$$;

-- Password-protected role: PostgreSQL enables roles by membership alone, so the host keeps
-- a salted bcrypt hash of the role's password and enables the role only for a caller that
-- knows it. Membership, not the password, is what really guards the role (README.md).
CREATE SCHEMA IF NOT EXISTS pgcrypto;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA pgcrypto;

CREATE TABLE talor.senha_papel (
    papel      text PRIMARY KEY,
    senha_hash text NOT NULL -- pgcrypto.crypt(password, pgcrypto.gen_salt('bf', 10))
);

-- Checks, with the owner's rights (the hashes are no one else's to read), that the caller's
-- login may take the role and knows its password. Only the outcome leaves the function.
-- A login that is not a member learns nothing about the password.
CREATE FUNCTION talor.verifica_senha_papel(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_papel regrole := to_regrole(quote_ident(lower(p_papel)));
    v_hash  text;
BEGIN
    -- SET ROLE checks the session's login, not a role it has set: so does this.
    IF v_papel IS NULL OR NOT pg_has_role(session_user, v_papel, 'MEMBER') THEN
        RAISE EXCEPTION 'permissão negada para o papel %', upper(p_papel) USING ERRCODE = '42501';
    END IF;
    SELECT senha_hash INTO v_hash FROM talor.senha_papel WHERE papel = lower(p_papel);
    IF v_hash IS NULL OR p_senha IS NULL OR pgcrypto.crypt(p_senha, v_hash) <> v_hash THEN
        RAISE EXCEPTION 'senha inválida para o papel %', upper(p_papel) USING ERRCODE = '28P01';
    END IF;
END
$$;

-- PostgreSQL refuses SET ROLE inside a SECURITY DEFINER function, so the role is set here,
-- with the caller's own rights, once the check above has passed.
CREATE FUNCTION talor.set_role_identified(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM talor.verifica_senha_papel(p_papel, p_senha);
    EXECUTE format('SET ROLE %I', lower(p_papel));
END
$$;

-- The same without the password on the wire or in the server's statement log: the caller
-- asks for a challenge and answers it with HMAC-SHA256, keyed with bcrypt(password,
-- setting), of the challenge's text; a challenge serves one session and one right answer.
-- Each session keeps its challenge in a temporary table of the owner's that the caller can
-- neither read nor write (the guards of talor.talor_session).
CREATE FUNCTION talor.desafio_papel_verifica() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_tabela regclass := to_regclass('pg_temp.desafio_papel_sessao');
BEGIN
    IF v_tabela IS NULL THEN
        RETURN false;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_class
                    WHERE oid = v_tabela AND relkind = 'r'
                      AND relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user)) THEN
        RAISE EXCEPTION 'pg_temp.desafio_papel_sessao não foi criada por talor.role_challenge'
            USING ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;

-- The bcrypt setting (algorithm, cost and salt: no secret) and a fresh challenge, for a
-- member of the role; it replaces any earlier challenge of the session.
CREATE FUNCTION talor.role_challenge(p_papel text, OUT configuracao text, OUT desafio text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_papel regrole := to_regrole(quote_ident(lower(p_papel)));
    v_hash  text;
BEGIN
    IF v_papel IS NULL OR NOT pg_has_role(session_user, v_papel, 'MEMBER') THEN
        RAISE EXCEPTION 'permissão negada para o papel %', upper(p_papel) USING ERRCODE = '42501';
    END IF;
    IF NOT talor.desafio_papel_verifica() THEN
        CREATE TEMPORARY TABLE desafio_papel_sessao (papel text PRIMARY KEY, desafio text NOT NULL);
    END IF;
    SELECT senha_hash INTO v_hash FROM talor.senha_papel WHERE papel = lower(p_papel);
    -- A role without a password gets a setting all the same; no answer meets its challenge.
    configuracao := coalesce(left(v_hash, 29), pgcrypto.gen_salt('bf', 10));
    desafio := encode(pgcrypto.gen_random_bytes(32), 'hex');
    DELETE FROM pg_temp.desafio_papel_sessao s WHERE s.papel = lower(p_papel);
    INSERT INTO pg_temp.desafio_papel_sessao (papel, desafio) VALUES (lower(p_papel), desafio);
END
$$;

-- Checks the answer to the session's challenge, which a right answer uses up.
CREATE FUNCTION talor.verifica_resposta_papel(p_papel text, p_resposta text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_papel   regrole := to_regrole(quote_ident(lower(p_papel)));
    v_desafio text;
    v_hash    text;
BEGIN
    IF v_papel IS NULL OR NOT pg_has_role(session_user, v_papel, 'MEMBER') THEN
        RAISE EXCEPTION 'permissão negada para o papel %', upper(p_papel) USING ERRCODE = '42501';
    END IF;
    IF talor.desafio_papel_verifica() THEN
        DELETE FROM pg_temp.desafio_papel_sessao s WHERE s.papel = lower(p_papel)
        RETURNING s.desafio INTO v_desafio;
    END IF;
    SELECT senha_hash INTO v_hash FROM talor.senha_papel WHERE papel = lower(p_papel);
    IF v_desafio IS NULL OR v_hash IS NULL OR p_resposta IS NULL
       OR p_resposta <> encode(pgcrypto.hmac(convert_to(v_desafio, 'UTF8'),
                                             convert_to(v_hash, 'UTF8'), 'sha256'), 'hex') THEN
        RAISE EXCEPTION 'resposta inválida para o papel %', upper(p_papel) USING ERRCODE = '28P01';
    END IF;
END
$$;

CREATE FUNCTION talor.set_role_by_challenge(p_papel text, p_resposta text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM talor.verifica_resposta_papel(p_papel, p_resposta);
    EXECUTE format('SET ROLE %I', lower(p_papel));
END
$$;

-- National-language settings of a host session.
CREATE FUNCTION talor.set_nls_parameters() RETURNS void
LANGUAGE sql VOLATILE AS $$
    SELECT set_config('datestyle', 'ISO, DMY', false);
    SELECT NULL::void
$$;
