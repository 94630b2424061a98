-- Host functions called by the balance comparison. Their meanings are the stand-in's own,
-- kept plain:
--   talor_fin.conversao_moedas(origem, destino, data, lado)
--       factor turning an amount in currency origem into currency destino at date data:
--       rate(origem) / rate(destino), where a currency's rate is its latest
--       talor_fin.cotacao_moeda row on or before data (buying rate for side 'R',
--       selling rate for side 'P') and the national currency's rate is 1. The same
--       currency, or no source currency, gives 1. A missing rate is an error.
--   pkg_titulo_receber.valor_aberto(seq, data)   (one key lookup when data is on or after
--       the title's last receipt, from the running totals below)
--       the receivable's amount less the gross amounts of its title, cheque and invoice
--       receipts dated on or before data, never below 0; null for an unknown title.
--   pkg_titulo_pagar.valor_aberto(seq, data)
--       the payable's amount less the gross amounts of its title and invoice payments
--       dated on or before data, never below 0; null for an unknown title.
-- The open-amount functions are VOLATILE, as ora2pg declares converted package functions;
-- it also keeps PostgreSQL from evaluating them a second time in filters it pushes down.
--   talor.visualiza_fornecedor_favorecid()
--       the host switch talor.config_talor.visualiza_fornecedor_favorecido (0 when unset).

SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS pkg_titulo_receber;
CREATE SCHEMA IF NOT EXISTS pkg_titulo_pagar;

CREATE FUNCTION talor_fin.taxa_moeda(p_moeda numeric, p_data date, p_lado text)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_taxa numeric;
BEGIN
    IF p_moeda = (SELECT moeda_nacional FROM talor.config_talor LIMIT 1) THEN
        RETURN 1;
    END IF;
    SELECT CASE WHEN p_lado = 'P' THEN c.taxa_venda ELSE c.taxa_compra END
      INTO v_taxa
      FROM talor_fin.cotacao_moeda c
     WHERE c.codigo_moeda = p_moeda AND c.data <= p_data
     ORDER BY c.data DESC
     LIMIT 1;
    IF v_taxa IS NULL OR v_taxa = 0 THEN
        RAISE EXCEPTION 'Moeda % sem cotação em %', p_moeda, to_char(p_data, 'DD/MM/YYYY')
            USING ERRCODE = 'P0001';
    END IF;
    RETURN v_taxa;
END
$$;

CREATE FUNCTION talor_fin.conversao_moedas(p_origem numeric, p_destino numeric, p_data date,
                                           p_lado text)
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN p_origem IS NULL OR p_origem = p_destino THEN 1::numeric
               ELSE talor_fin.taxa_moeda(p_origem, p_data, p_lado)
                    / talor_fin.taxa_moeda(p_destino, p_data, p_lado)
           END
$$;

-- Running totals of settlements per title, so that the open amount at any date on or after
-- the last settlement is one key lookup. Statement-level triggers refresh the titles a
-- statement touched, from all their settlements.
CREATE FUNCTION talor_fin.atualiza_total_recebido(p_titulos numeric[]) RETURNS void
LANGUAGE sql VOLATILE AS $$
    UPDATE talor_fin.titulo_receber t
       SET valor_recebido = coalesce(s.total, 0), data_ultimo_recebimento = s.ultima
      FROM (SELECT x.seq, sum(r.valor_bruto) AS total, max(r.data) AS ultima
              FROM unnest(p_titulos) AS x(seq)
              LEFT JOIN (SELECT sequencial_titulo_receber, valor_bruto, data FROM talor_fin.recebimento_titulo
                         UNION ALL
                         SELECT sequencial_titulo_receber, valor_bruto, data FROM talor_fin.recebimento_titulo_cheque
                         UNION ALL
                         SELECT sequencial_titulo_receber, valor_bruto, data FROM talor_fin.recebimento_fatura) r
                ON r.sequencial_titulo_receber = x.seq
             GROUP BY x.seq) s
     WHERE t.sequencial_titulo_receber = s.seq
$$;

CREATE FUNCTION talor_fin.atualiza_total_pago(p_titulos numeric[]) RETURNS void
LANGUAGE sql VOLATILE AS $$
    UPDATE talor_fin.titulo_pagar t
       SET valor_pago = coalesce(s.total, 0), data_ultimo_pagamento = s.ultima
      FROM (SELECT x.seq, sum(p.valor_bruto) AS total, max(p.data) AS ultima
              FROM unnest(p_titulos) AS x(seq)
              LEFT JOIN (SELECT sequencial_titulo_pagar, valor_bruto, data FROM talor_fin.pagamento_titulo
                         UNION ALL
                         SELECT sequencial_titulo_pagar, valor_bruto, data FROM talor_fin.pagamento_fatura) p
                ON p.sequencial_titulo_pagar = x.seq
             GROUP BY x.seq) s
     WHERE t.sequencial_titulo_pagar = s.seq
$$;

CREATE FUNCTION talor_fin.totaliza_baixas() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_coluna text := CASE WHEN TG_TABLE_NAME LIKE 'pagamento%' THEN 'sequencial_titulo_pagar'
                          ELSE 'sequencial_titulo_receber' END;
    v_origem text := CASE TG_OP WHEN 'INSERT' THEN 'SELECT %1$I FROM novas'
                                WHEN 'DELETE' THEN 'SELECT %1$I FROM antigas'
                                ELSE 'SELECT %1$I FROM novas UNION SELECT %1$I FROM antigas' END;
    v_titulos numeric[];
BEGIN
    EXECUTE format('SELECT array_agg(DISTINCT s) FROM (' || v_origem || ') AS x(s)', v_coluna)
       INTO v_titulos;
    IF v_coluna = 'sequencial_titulo_pagar' THEN
        PERFORM talor_fin.atualiza_total_pago(v_titulos);
    ELSE
        PERFORM talor_fin.atualiza_total_recebido(v_titulos);
    END IF;
    RETURN NULL;
END
$$;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['recebimento_titulo', 'recebimento_titulo_cheque', 'recebimento_fatura',
                             'pagamento_titulo', 'pagamento_fatura']
    LOOP
        EXECUTE format('CREATE TRIGGER %1$s_ins AFTER INSERT ON talor_fin.%1$I REFERENCING NEW TABLE AS novas '
                       'FOR EACH STATEMENT EXECUTE FUNCTION talor_fin.totaliza_baixas()', t);
        EXECUTE format('CREATE TRIGGER %1$s_del AFTER DELETE ON talor_fin.%1$I REFERENCING OLD TABLE AS antigas '
                       'FOR EACH STATEMENT EXECUTE FUNCTION talor_fin.totaliza_baixas()', t);
        EXECUTE format('CREATE TRIGGER %1$s_upd AFTER UPDATE ON talor_fin.%1$I '
                       'REFERENCING OLD TABLE AS antigas NEW TABLE AS novas '
                       'FOR EACH STATEMENT EXECUTE FUNCTION talor_fin.totaliza_baixas()', t);
    END LOOP;
END
$$;

CREATE FUNCTION pkg_titulo_receber.valor_aberto(p_sequencial numeric, p_data date)
RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    t record;
BEGIN
    SELECT valor, valor_recebido, data_ultimo_recebimento INTO t
      FROM talor_fin.titulo_receber WHERE sequencial_titulo_receber = p_sequencial;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF t.data_ultimo_recebimento IS NULL OR t.data_ultimo_recebimento <= p_data THEN
        RETURN greatest(t.valor - t.valor_recebido, 0);
    END IF;
    RETURN greatest(t.valor
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_titulo r
                        WHERE r.sequencial_titulo_receber = p_sequencial AND r.data <= p_data), 0)
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_titulo_cheque r
                        WHERE r.sequencial_titulo_receber = p_sequencial AND r.data <= p_data), 0)
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_fatura r
                        WHERE r.sequencial_titulo_receber = p_sequencial AND r.data <= p_data), 0), 0);
END
$$;

CREATE FUNCTION pkg_titulo_pagar.valor_aberto(p_sequencial numeric, p_data date)
RETURNS numeric
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    t record;
BEGIN
    SELECT valor, valor_pago, data_ultimo_pagamento INTO t
      FROM talor_fin.titulo_pagar WHERE sequencial_titulo_pagar = p_sequencial;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF t.data_ultimo_pagamento IS NULL OR t.data_ultimo_pagamento <= p_data THEN
        RETURN greatest(t.valor - t.valor_pago, 0);
    END IF;
    RETURN greatest(t.valor
           - coalesce((SELECT sum(p.valor_bruto) FROM talor_fin.pagamento_titulo p
                        WHERE p.sequencial_titulo_pagar = p_sequencial AND p.data <= p_data), 0)
           - coalesce((SELECT sum(p.valor_bruto) FROM talor_fin.pagamento_fatura p
                        WHERE p.sequencial_titulo_pagar = p_sequencial AND p.data <= p_data), 0), 0);
END
$$;

CREATE FUNCTION talor.visualiza_fornecedor_favorecid()
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT visualiza_fornecedor_favorecido FROM talor.config_talor LIMIT 1), 0)
$$;
