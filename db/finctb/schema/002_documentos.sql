-- The documents behind each cause part of a close, as the detail showed them: the movement
-- or ledger item, its date and amounts, its part of the four differences and what its
-- cause says of it. Never changed or removed, like the rest of a close.
CREATE TABLE finctb.fechamento_documento (
    fechamento       bigint NOT NULL,
    codigo_empresa   numeric NOT NULL,
    ordem            integer NOT NULL,
    parte            integer NOT NULL,
    item             integer NOT NULL,
    movimento        boolean NOT NULL,
    lado             text NOT NULL DEFAULT '',
    documento        text NOT NULL DEFAULT '',
    data             date,
    valor_financeiro numeric,
    valor_contabil   numeric,
    inicial          numeric NOT NULL,
    debitos          numeric NOT NULL,
    creditos         numeric NOT NULL,
    final            numeric NOT NULL,
    nota             text NOT NULL DEFAULT '',
    PRIMARY KEY (fechamento, ordem, parte, item),
    FOREIGN KEY (fechamento, ordem, parte) REFERENCES finctb.fechamento_causa (fechamento, ordem, parte),
    FOREIGN KEY (fechamento, codigo_empresa) REFERENCES finctb.fechamento (id, codigo_empresa)
);

CREATE TRIGGER fechamento_documento_imutavel BEFORE UPDATE OR DELETE ON finctb.fechamento_documento
    FOR EACH ROW EXECUTE FUNCTION finctb.recusa_alteracao();
CREATE TRIGGER fechamento_documento_imutavel_truncate BEFORE TRUNCATE ON finctb.fechamento_documento
    FOR EACH STATEMENT EXECUTE FUNCTION finctb.recusa_alteracao();

ALTER TABLE finctb.fechamento_documento ENABLE ROW LEVEL SECURITY;
CREATE POLICY empresa_permitida ON finctb.fechamento_documento
    USING (codigo_empresa IN (SELECT p.codigo_empresa FROM talor.empresas_permitidas p))
    WITH CHECK (codigo_empresa IN (SELECT p.codigo_empresa FROM talor.empresas_permitidas p));
REVOKE ALL ON finctb.fechamento_documento FROM PUBLIC, talor_user;
GRANT SELECT, INSERT ON finctb.fechamento_documento TO talor_user;
