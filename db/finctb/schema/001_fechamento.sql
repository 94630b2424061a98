-- The month's close: a comparison's result as it was shown, kept as a record. Closes and
-- their rows are never changed or removed; reopening inserts a new version.

CREATE TABLE finctb.fechamento (
    id             bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    codigo_empresa numeric NOT NULL,
    data_inicial   date NOT NULL,
    data_final     date NOT NULL,
    data_base      date NOT NULL,
    -- The search's filters as canonical JSON text (sorted keys, sorted lists): branches,
    -- kinds, accounts, advances, options. Closes of the same search are versions of one close.
    filtros        text NOT NULL CHECK (filtros::jsonb IS NOT NULL),
    versao         integer NOT NULL CHECK (versao >= 1),
    reabre         bigint REFERENCES finctb.fechamento (id),
    motivo         text,
    usuario        text NOT NULL DEFAULT session_user,
    fechado_em     timestamptz NOT NULL DEFAULT now(),
    linhas         integer NOT NULL DEFAULT 0,
    CHECK (data_final >= data_inicial),
    -- A first version reopens nothing; a later one names the version it reopens and why.
    CHECK ((versao = 1) = (reabre IS NULL)),
    CHECK (versao = 1 OR length(btrim(coalesce(motivo, ''))) > 0),
    UNIQUE (id, codigo_empresa)
);
-- Two users closing the same search at once: the second insert of a version fails here.
CREATE UNIQUE INDEX fechamento_chave_versao
    ON finctb.fechamento (codigo_empresa, data_inicial, data_final, data_base, md5(filtros), versao);
CREATE INDEX fechamento_empresa_periodo
    ON finctb.fechamento (codigo_empresa, data_final, id);

-- Every row of the result (origem 'resultado') and what the listing left out although it
-- differs ('sem_movimento', 'somente_contabil'), with their figures as shown.
CREATE TABLE finctb.fechamento_linha (
    fechamento        bigint NOT NULL,
    codigo_empresa    numeric NOT NULL,
    ordem             integer NOT NULL,
    origem            text NOT NULL CHECK (origem IN ('resultado', 'sem_movimento', 'somente_contabil')),
    codigo            bigint NOT NULL,
    nome              text,
    tipo              text NOT NULL,
    codigo_analitico  bigint,
    fin_inicial       numeric NOT NULL,
    fin_debitos       numeric NOT NULL,
    fin_creditos      numeric NOT NULL,
    fin_final         numeric NOT NULL,
    ctb_inicial       numeric NOT NULL,
    ctb_debitos       numeric NOT NULL,
    ctb_creditos      numeric NOT NULL,
    ctb_final         numeric NOT NULL,
    status            text NOT NULL,
    status_saldo      text,
    somente_contabil  boolean NOT NULL DEFAULT false,
    -- The first day of the first closed period in which this counterpart diverged without a
    -- break (this close's own start when the previous close had it agreeing or absent).
    divergente_desde  date,
    PRIMARY KEY (fechamento, ordem),
    FOREIGN KEY (fechamento, codigo_empresa) REFERENCES finctb.fechamento (id, codigo_empresa)
);
CREATE INDEX fechamento_linha_chave ON finctb.fechamento_linha (fechamento, codigo, tipo);

-- The cause parts of each divergent row: the four amounts each cause carries and its note.
CREATE TABLE finctb.fechamento_causa (
    fechamento     bigint NOT NULL,
    codigo_empresa numeric NOT NULL,
    ordem          integer NOT NULL,
    parte          integer NOT NULL,
    causa          smallint NOT NULL CHECK (causa BETWEEN 1 AND 10),
    inicial        numeric NOT NULL,
    debitos        numeric NOT NULL,
    creditos       numeric NOT NULL,
    final          numeric NOT NULL,
    nota           text NOT NULL DEFAULT '',
    PRIMARY KEY (fechamento, ordem, parte),
    FOREIGN KEY (fechamento, ordem) REFERENCES finctb.fechamento_linha (fechamento, ordem),
    FOREIGN KEY (fechamento, codigo_empresa) REFERENCES finctb.fechamento (id, codigo_empresa)
);

-- What the accountants say about each divergent counterpart: insert-only, the latest is
-- the current disposition.
CREATE TABLE finctb.fechamento_nota (
    id             bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    fechamento     bigint NOT NULL,
    codigo_empresa numeric NOT NULL,
    codigo         bigint NOT NULL,
    tipo           text NOT NULL,
    situacao       text NOT NULL
        CHECK (situacao IN ('Em análise', 'Ajuste solicitado', 'Justificada', 'Corrigida')),
    texto          text NOT NULL DEFAULT '',
    usuario        text NOT NULL DEFAULT session_user,
    registrada_em  timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT fechamento_nota_tamanho CHECK (length(texto) <= 2000),
    -- Line breaks and tabs only: other control characters break the printed report.
    CONSTRAINT fechamento_nota_caracteres CHECK (texto !~ '[\x01-\x08\x0b-\x1f\x7f]'),
    FOREIGN KEY (fechamento, codigo_empresa) REFERENCES finctb.fechamento (id, codigo_empresa)
);
CREATE INDEX fechamento_nota_chave ON finctb.fechamento_nota (fechamento, codigo, tipo, id);

-- The two sign-offs: the preparer's, then a different user's as reviewer.
CREATE TABLE finctb.fechamento_assinatura (
    fechamento     bigint NOT NULL,
    codigo_empresa numeric NOT NULL,
    papel          text NOT NULL CHECK (papel IN ('preparador', 'revisor')),
    usuario        text NOT NULL DEFAULT session_user,
    assinada_em    timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (fechamento, papel),
    FOREIGN KEY (fechamento, codigo_empresa) REFERENCES finctb.fechamento (id, codigo_empresa)
);

-- The triggers' refusals have SQLSTATEs of their own (class FC), which the plug-in words:
--   FC001 a change of what was closed   FC002 a note after the reviewer's sign-off
--   FC003 a note on an agreeing row      FC004 the reviewer before the preparer
--   FC005 the preparer as reviewer

-- Who and when are the server's word, not the client's.
CREATE FUNCTION finctb.carimba() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    NEW.usuario := session_user;
    IF TG_TABLE_NAME = 'fechamento' THEN
        NEW.fechado_em := now();
    ELSIF TG_TABLE_NAME = 'fechamento_nota' THEN
        NEW.registrada_em := now();
    ELSE
        NEW.assinada_em := now();
    END IF;
    RETURN NEW;
END
$$;

CREATE FUNCTION finctb.recusa_alteracao() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    RAISE EXCEPTION 'O fechamento é imutável: % em %.% recusado; reabra o fechamento com um motivo.',
        TG_OP, TG_TABLE_SCHEMA, TG_TABLE_NAME USING ERRCODE = 'FC001';
END
$$;

DO $$
DECLARE t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['fechamento', 'fechamento_linha', 'fechamento_causa',
                             'fechamento_nota', 'fechamento_assinatura']
    LOOP
        EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE OR DELETE ON finctb.%I
                            FOR EACH ROW EXECUTE FUNCTION finctb.recusa_alteracao()',
                       t || '_imutavel', t);
        EXECUTE format('CREATE TRIGGER %I BEFORE TRUNCATE ON finctb.%I
                            FOR EACH STATEMENT EXECUTE FUNCTION finctb.recusa_alteracao()',
                       t || '_imutavel_truncate', t);
    END LOOP;
END
$$;

CREATE TRIGGER fechamento_carimba BEFORE INSERT ON finctb.fechamento
    FOR EACH ROW EXECUTE FUNCTION finctb.carimba();
CREATE TRIGGER fechamento_nota_carimba BEFORE INSERT ON finctb.fechamento_nota
    FOR EACH ROW EXECUTE FUNCTION finctb.carimba();
CREATE TRIGGER fechamento_assinatura_carimba BEFORE INSERT ON finctb.fechamento_assinatura
    FOR EACH ROW EXECUTE FUNCTION finctb.carimba();

-- A note and the reviewer's sign-off serialize on the close, so no note slips in beside a
-- sign-off committing at the same time. Runs as the owner: it reads the sign-offs whatever
-- the caller may see.
CREATE FUNCTION finctb.verifica_nota() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('finctb.fechamento'), (NEW.fechamento % 2147483647)::integer);
    IF EXISTS (SELECT 1 FROM finctb.fechamento_assinatura a
                WHERE a.fechamento = NEW.fechamento AND a.papel = 'revisor') THEN
        RAISE EXCEPTION 'O fechamento já foi revisado: não aceita mais notas.'
            USING ERRCODE = 'FC002';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM finctb.fechamento_linha l
                    WHERE l.fechamento = NEW.fechamento AND l.codigo = NEW.codigo
                      AND l.tipo = NEW.tipo AND l.status = 'DIF') THEN
        RAISE EXCEPTION 'A contraparte % (%) não diverge neste fechamento.', NEW.codigo, NEW.tipo
            USING ERRCODE = 'FC003';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER fechamento_nota_verifica BEFORE INSERT ON finctb.fechamento_nota
    FOR EACH ROW EXECUTE FUNCTION finctb.verifica_nota();

CREATE FUNCTION finctb.verifica_assinatura() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_preparador text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('finctb.fechamento'), (NEW.fechamento % 2147483647)::integer);
    IF NEW.papel = 'revisor' THEN
        SELECT a.usuario INTO v_preparador FROM finctb.fechamento_assinatura a
         WHERE a.fechamento = NEW.fechamento AND a.papel = 'preparador';
        IF v_preparador IS NULL THEN
            RAISE EXCEPTION 'O revisor só assina depois do preparador.' USING ERRCODE = 'FC004';
        END IF;
        IF v_preparador = session_user THEN
            RAISE EXCEPTION 'O revisor deve ser outro usuário que não o preparador (%).', v_preparador
                USING ERRCODE = 'FC005';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER fechamento_assinatura_verifica BEFORE INSERT ON finctb.fechamento_assinatura
    FOR EACH ROW EXECUTE FUNCTION finctb.verifica_assinatura();

REVOKE ALL ON FUNCTION finctb.verifica_nota(), finctb.verifica_assinatura() FROM PUBLIC;

-- Each user reads and writes only closes of the companies it may see.
DO $$
DECLARE t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['fechamento', 'fechamento_linha', 'fechamento_causa',
                             'fechamento_nota', 'fechamento_assinatura']
    LOOP
        EXECUTE format('ALTER TABLE finctb.%I ENABLE ROW LEVEL SECURITY', t);
        EXECUTE format('CREATE POLICY empresa_permitida ON finctb.%I
                            USING (codigo_empresa IN (SELECT p.codigo_empresa FROM talor.empresas_permitidas p))
                            WITH CHECK (codigo_empresa IN (SELECT p.codigo_empresa FROM talor.empresas_permitidas p))',
                       t);
        -- Insert and read only: no privilege to change what was closed.
        EXECUTE format('REVOKE ALL ON finctb.%I FROM PUBLIC, talor_user', t);
        EXECUTE format('GRANT SELECT, INSERT ON finctb.%I TO talor_user', t);
    END LOOP;
END
$$;
GRANT USAGE ON SCHEMA finctb TO talor_user;
GRANT SELECT ON finctb.versao_esquema TO talor_user;
