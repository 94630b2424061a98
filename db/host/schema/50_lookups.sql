-- What the conference window's lookups read beyond the balance comparison: the entity
-- register with its tax numbers, the entity relationships (1 client, 4 supplier) and the
-- host's tax-number formatting functions.

ALTER TABLE talor_ven.entidade
    ADD COLUMN IF NOT EXISTS fantasia text,
    ADD COLUMN IF NOT EXISTS tipo_entidade text,   -- 'F' person, 'J' company
    ADD COLUMN IF NOT EXISTS cpf_cnpj text;

CREATE TABLE talor_ven.relacionamento_entidade (
    id_entidade      numeric NOT NULL,
    id_tipo_entidade numeric NOT NULL,
    PRIMARY KEY (id_entidade, id_tipo_entidade)
);

-- 12345678901 -> 123.456.789-01; anything that is not eleven digits stays as it is.
CREATE FUNCTION talor.formata_cpf(p_cpf text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_cpf ~ '^[0-9]{11}$'
                THEN substr(p_cpf, 1, 3) || '.' || substr(p_cpf, 4, 3) || '.' ||
                     substr(p_cpf, 7, 3) || '-' || substr(p_cpf, 10, 2)
                ELSE p_cpf END
$$;

-- 12345678000195 -> 12.345.678/0001-95; anything that is not fourteen digits stays.
CREATE FUNCTION talor.formata_cnpj(p_cnpj text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_cnpj ~ '^[0-9]{14}$'
                THEN substr(p_cnpj, 1, 2) || '.' || substr(p_cnpj, 3, 3) || '.' ||
                     substr(p_cnpj, 6, 3) || '/' || substr(p_cnpj, 9, 4) || '-' ||
                     substr(p_cnpj, 13, 2)
                ELSE p_cnpj END
$$;
