-- Host functions called by the balance comparison. Their meanings are the stand-in's own,
-- kept plain:
--   talor_fin.conversao_moedas(origem, destino, data, lado)
--       factor turning an amount in currency origem into currency destino at date data:
--       rate(origem) / rate(destino), where a currency's rate is its latest
--       talor_fin.cotacao_moeda row on or before data (buying rate for side 'R',
--       selling rate for side 'P') and the national currency's rate is 1. The same
--       currency, or no source currency, gives 1. A missing rate is an error.
--   pkg_titulo_receber.valor_aberto(seq, data)
--       the receivable's amount less the gross amounts of its title, cheque and invoice
--       receipts dated on or before data, never below 0; null for an unknown title.
--   pkg_titulo_pagar.valor_aberto(seq, data)
--       the payable's amount less the gross amounts of its title and invoice payments
--       dated on or before data, never below 0; null for an unknown title.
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

CREATE FUNCTION pkg_titulo_receber.valor_aberto(p_sequencial numeric, p_data date)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_aberto numeric;
BEGIN
    SELECT t.valor
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_titulo r
                        WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber
                          AND r.data <= p_data), 0)
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_titulo_cheque r
                        WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber
                          AND r.data <= p_data), 0)
           - coalesce((SELECT sum(r.valor_bruto) FROM talor_fin.recebimento_fatura r
                        WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber
                          AND r.data <= p_data), 0)
      INTO v_aberto
      FROM talor_fin.titulo_receber t
     WHERE t.sequencial_titulo_receber = p_sequencial;
    RETURN greatest(v_aberto, 0);
END
$$;

CREATE FUNCTION pkg_titulo_pagar.valor_aberto(p_sequencial numeric, p_data date)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_aberto numeric;
BEGIN
    SELECT t.valor
           - coalesce((SELECT sum(p.valor_bruto) FROM talor_fin.pagamento_titulo p
                        WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                          AND p.data <= p_data), 0)
           - coalesce((SELECT sum(p.valor_bruto) FROM talor_fin.pagamento_fatura p
                        WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                          AND p.data <= p_data), 0)
      INTO v_aberto
      FROM talor_fin.titulo_pagar t
     WHERE t.sequencial_titulo_pagar = p_sequencial;
    RETURN greatest(v_aberto, 0);
END
$$;

CREATE FUNCTION talor.visualiza_fornecedor_favorecid()
RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT visualiza_fornecedor_favorecido FROM talor.config_talor LIMIT 1), 0)
$$;
