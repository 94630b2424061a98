-- The running settlement totals of 30_balance_functions.sql, kept also when a title arrives
-- after its settlements (a load in another order, a title re-created): the open amount must
-- not depend on the order rows were inserted in. Only new titles that already have
-- settlements are touched, so a bulk load of titles costs no update.

CREATE FUNCTION talor_fin.totaliza_titulos_novos() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_titulos numeric[];
BEGIN
    IF TG_TABLE_NAME = 'titulo_pagar' THEN
        SELECT array_agg(n.sequencial_titulo_pagar) INTO v_titulos
          FROM novos n
         WHERE EXISTS (SELECT 1 FROM talor_fin.pagamento_titulo p
                        WHERE p.sequencial_titulo_pagar = n.sequencial_titulo_pagar)
            OR EXISTS (SELECT 1 FROM talor_fin.pagamento_fatura p
                        WHERE p.sequencial_titulo_pagar = n.sequencial_titulo_pagar);
        IF v_titulos IS NOT NULL THEN
            PERFORM talor_fin.atualiza_total_pago(v_titulos);
        END IF;
    ELSE
        SELECT array_agg(n.sequencial_titulo_receber) INTO v_titulos
          FROM novos n
         WHERE EXISTS (SELECT 1 FROM talor_fin.recebimento_titulo r
                        WHERE r.sequencial_titulo_receber = n.sequencial_titulo_receber)
            OR EXISTS (SELECT 1 FROM talor_fin.recebimento_titulo_cheque r
                        WHERE r.sequencial_titulo_receber = n.sequencial_titulo_receber)
            OR EXISTS (SELECT 1 FROM talor_fin.recebimento_fatura r
                        WHERE r.sequencial_titulo_receber = n.sequencial_titulo_receber);
        IF v_titulos IS NOT NULL THEN
            PERFORM talor_fin.atualiza_total_recebido(v_titulos);
        END IF;
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER titulo_receber_ins AFTER INSERT ON talor_fin.titulo_receber
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION talor_fin.totaliza_titulos_novos();
CREATE TRIGGER titulo_pagar_ins AFTER INSERT ON talor_fin.titulo_pagar
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION talor_fin.totaliza_titulos_novos();
