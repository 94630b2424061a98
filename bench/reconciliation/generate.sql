-- Deterministic host data for the balance comparison benchmark.
--   psql -v scale=N -f generate.sql   (into a database loaded with db/host/schema)
-- Scale 1: 250 clients, 250 suppliers, 10,000 receivables and 10,000 payables issued over
-- 2023-2024 with their settlements, their ledger entries, and monthly analytic balances of
-- every counterpart;
-- scale N multiplies every count by N. Company 1 has branch companies 2 and 3 (ids 11, 12);
-- company 4 is outside its scope. Pseudo-random choices are hashes of the row number, so
-- every run and every machine produce the same rows.
\set ON_ERROR_STOP 1
SET client_min_messages = warning;

CREATE FUNCTION pg_temp.r(i bigint, salt int) RETURNS float8
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT (hashint8(i * 7919 + salt) & 2147483647)::float8 / 2147483648.0 $$;

CREATE TEMP TABLE bench_size AS
SELECT (:scale)::bigint AS scale, 250 * (:scale)::bigint AS counterparts, 10000 * (:scale)::bigint AS titles;

INSERT INTO talor.config_talor (moeda_nacional) VALUES (1);
INSERT INTO talor_fis.empresa (codigo_empresa, razao_social)
SELECT c, 'EMPRESA ' || c FROM generate_series(1, 4) c;
INSERT INTO talor_fis.filial (id_filial, codigo_empresa, codigo_empresa_filial, codigo_filial, coligada)
VALUES (11, 1, 2, 1, 0), (12, 1, 3, 2, 0);
INSERT INTO talor.usuario_empresa (usuario, codigo_empresa)
SELECT session_user, c FROM generate_series(1, 4) c;

INSERT INTO talor_fin.cotacao_moeda (codigo_moeda, data, taxa_compra, taxa_venda)
SELECT 2, d::date, round((5 + pg_temp.r(n, 1))::numeric, 4), round((5.05 + pg_temp.r(n, 1))::numeric, 4)
  FROM generate_series('2022-12-01'::date, '2024-12-31'::date, interval '1 day') WITH ORDINALITY AS g(d, n);

INSERT INTO talor_fin.especie_titulo (sequencial_especie_titulo, contabilizar)
SELECT k, CASE WHEN k = 5 THEN 0 ELSE 1 END FROM generate_series(1, 5) k;

INSERT INTO talor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, origem_analitica) VALUES
    (1001, 1, 1120101, 'C'), (2001, 1, 2110101, 'F'), (2002, 1, 2110102, 'F'), (3001, 4, 1120101, 'C'),
    (1002, 1, 1110101, NULL);

INSERT INTO talor_fin.cliente (codigo_cliente, razao_social)
SELECT c, 'CLIENTE ' || lpad(c::text, 7, '0') FROM bench_size, generate_series(1, counterparts) c;
INSERT INTO talor_mat.fornecedor (codigo_fornecedor, razao_social)
SELECT 1000000 + c, 'FORNECEDOR ' || lpad(c::text, 7, '0') FROM bench_size, generate_series(1, counterparts) c;

-- ------------------------------------------------------------------ receivables
CREATE TEMP TABLE rt AS
SELECT i,
       CASE WHEN pg_temp.r(i, 1) < 0.7 THEN 1 WHEN pg_temp.r(i, 1) < 0.8 THEN 2
            WHEN pg_temp.r(i, 1) < 0.9 THEN 3 ELSE 4 END AS empresa,
       1 + floor(pg_temp.r(i, 2) * counterparts)::bigint AS cliente,
       CASE WHEN pg_temp.r(i, 3) < 0.02 THEN 5 ELSE 1 + floor(pg_temp.r(i, 3) * 4)::int END AS especie,
       CASE WHEN pg_temp.r(i, 4) < 0.02 THEN 'A' WHEN pg_temp.r(i, 4) < 0.03 THEN 'T' ELSE 'N' END AS origem,
       '2023-01-01'::date + floor(pg_temp.r(i, 5) * 730)::int AS emissao,
       round((50 + pg_temp.r(i, 6) * 5000)::numeric, 2) AS valor,
       CASE WHEN pg_temp.r(i, 7) < 0.05 THEN 2 END AS indice,
       pg_temp.r(i, 8) < 0.8 AS quitado,
       floor(pg_temp.r(i, 9) * 60)::int AS prazo,
       pg_temp.r(i, 10) AS forma
  FROM bench_size, generate_series(1, titles) i;

INSERT INTO talor_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
    codigo_cliente, sequencial_especie_titulo, origem, codigo_empenho, data_emissao, data_baixa, valor,
    codigo_indice, numero_titulo)
SELECT i, empresa, empresa, cliente, especie, origem, 1120101, emissao,
       CASE WHEN quitado THEN emissao + prazo END, valor, indice, 'R' || i
  FROM rt;

INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, valor_bruto, moeda_recebimento)
SELECT i, emissao + prazo, valor, indice FROM rt WHERE quitado AND forma < 0.8
UNION ALL
SELECT i, emissao + prazo, round(valor / 2, 2), indice FROM rt WHERE NOT quitado AND forma < 0.3;

INSERT INTO talor_fin.recebimento_titulo_cheque (id_recebimento_titulo_cheque, sequencial_titulo_receber,
    data, valor_bruto, moeda_recebimento)
SELECT i, i, emissao + prazo, valor, indice FROM rt WHERE quitado AND forma >= 0.8 AND forma < 0.9;
-- Nearly every cheque receipt names its cheque; the others stay out of the detail.
INSERT INTO talor_fin.cheque_pre (sequencial_cheque_pre, numero_cheque)
SELECT id_recebimento_titulo_cheque, 100000 + id_recebimento_titulo_cheque
  FROM talor_fin.recebimento_titulo_cheque WHERE pg_temp.r(id_recebimento_titulo_cheque::bigint, 14) < 0.95;
INSERT INTO talor_fin.link_recebimento_cheque (id_recebimento_titulo_cheque, sequencial_cheque_pre)
SELECT r.id_recebimento_titulo_cheque, c.sequencial_cheque_pre
  FROM talor_fin.recebimento_titulo_cheque r
  LEFT JOIN talor_fin.cheque_pre c ON c.sequencial_cheque_pre = r.id_recebimento_titulo_cheque;

INSERT INTO talor_fin.tipo_baixa (codigo_tipo_baixa, tipo) VALUES (1, 'F'), (2, 'X');
INSERT INTO talor_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, data, valor_bruto)
SELECT i, CASE WHEN forma > 0.98 THEN 2 ELSE 1 END, emissao + prazo, valor
  FROM rt WHERE quitado AND forma >= 0.9;

INSERT INTO talor_fin.parametros (codigo_empresa, instrucao_integral_deposito, codigo_instrucao_integral)
SELECT c, 7, 8 FROM generate_series(1, 4) c;
INSERT INTO talor_fin.instrucao_cobranca (codigo_instrucao_cobranca, atualiza_titulo, campo_modificacao)
VALUES (7, 1, NULL), (8, 1, NULL), (9, 1, 'A');
INSERT INTO talor_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao_cobranca, data, complemento)
SELECT i, 9, emissao + 5, '10' FROM rt WHERE pg_temp.r(i, 11) < 0.03;

INSERT INTO talor_nfe.nota_fiscal (id_nota_fiscal, situacao)
SELECT i, CASE WHEN pg_temp.r(i, 12) < 0.05 THEN 'C' ELSE 'A' END FROM rt WHERE pg_temp.r(i, 13) < 0.2;
INSERT INTO talor_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal)
SELECT id_nota_fiscal, id_nota_fiscal, id_nota_fiscal FROM talor_nfe.nota_fiscal;
INSERT INTO talor_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)
SELECT sequencial_nota_saida, sequencial_nota_saida FROM talor_mat.nota_saida;

-- ------------------------------------------------------------------ payables
CREATE TEMP TABLE pt AS
SELECT i,
       CASE WHEN pg_temp.r(i, 21) < 0.7 THEN 1 WHEN pg_temp.r(i, 21) < 0.8 THEN 2
            WHEN pg_temp.r(i, 21) < 0.9 THEN 3 ELSE 4 END AS empresa,
       1000001 + floor(pg_temp.r(i, 22) * counterparts)::bigint AS fornecedor,
       CASE WHEN pg_temp.r(i, 23) < 0.02 THEN 5 ELSE 1 + floor(pg_temp.r(i, 23) * 4)::int END AS especie,
       CASE WHEN pg_temp.r(i, 24) < 0.03 THEN 'A' ELSE 'N' END AS origem,
       CASE WHEN pg_temp.r(i, 25) < 0.01 THEN 'R' ELSE 'A' END AS aprovacao,
       '2023-01-01'::date + floor(pg_temp.r(i, 26) * 730)::int AS emissao,
       round((50 + pg_temp.r(i, 27) * 8000)::numeric, 2) AS valor,
       CASE WHEN pg_temp.r(i, 28) < 0.05 THEN 2 END AS indice,
       pg_temp.r(i, 29) < 0.8 AS quitado,
       floor(pg_temp.r(i, 30) * 45)::int AS prazo,
       pg_temp.r(i, 31) AS forma
  FROM bench_size, generate_series(1, titles) i;

INSERT INTO talor_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,
    codigo_fornecedor, sequencial_especie_titulo, situacao_aprovacao, origem, data_emissao, data_baixa,
    valor, abatimento, codigo_indice, numero_titulo)
SELECT i, empresa, empresa, fornecedor, especie, aprovacao, origem, emissao,
       CASE WHEN quitado THEN emissao + prazo END, valor,
       CASE WHEN pg_temp.r(i, 32) < 0.05 THEN round(valor * 0.05, 2) END, indice, 'P' || i
  FROM pt;

-- Cost lines: a third of the titles split 60/40 over two accounts; advances one line.
INSERT INTO talor_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor)
SELECT i, 2110101, round(valor * 0.6, 2) FROM pt WHERE pg_temp.r(i, 33) < 0.3
UNION ALL
SELECT i, 2110102, valor - round(valor * 0.6, 2) FROM pt WHERE pg_temp.r(i, 33) < 0.3
UNION ALL
SELECT i, 2110101, valor FROM pt WHERE pg_temp.r(i, 33) >= 0.3 AND origem = 'A';

INSERT INTO talor_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor_bruto, moeda_pagamento)
SELECT i, emissao + prazo, valor, indice FROM pt WHERE quitado AND forma < 0.85 AND origem <> 'A';
INSERT INTO talor_fin.pagamento_fatura (sequencial_titulo_pagar, data, valor_bruto)
SELECT i, emissao + prazo, valor FROM pt WHERE quitado AND forma >= 0.85 AND origem <> 'A';

INSERT INTO talor_fin.ocorrencia_pagar (id_ocorrencia_pagar, tipo_complemento, campo_modificacao)
VALUES (1, 'N', 'A'), (2, 'D', 'V');
INSERT INTO talor_fin.historico_ocorrencia (sequencial_titulo_pagar, id_ocorrencia_pagar, data, complemento)
SELECT i, 1, emissao + 3, round(valor * 0.02, 2)::text FROM pt WHERE pg_temp.r(i, 34) < 0.03;

-- Advances settled by entry notes.
INSERT INTO talor_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada)
SELECT i, i, emissao + prazo FROM pt WHERE origem = 'A';
INSERT INTO talor_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, valor_pago)
SELECT i, i, valor FROM pt WHERE origem = 'A';

INSERT INTO talor_fin.conversao_titulo_pagar (sequencial_conversao, data)
SELECT i, emissao + 10 FROM pt WHERE pg_temp.r(i, 35) < 0.01;
INSERT INTO talor_fin.item_conversao_pagar (sequencial_conversao, sequencial_titulo_origem)
SELECT sequencial_conversao, sequencial_conversao FROM talor_fin.conversao_titulo_pagar;

-- ------------------------------------------------------------------ freight carriers
INSERT INTO talor_fro.tipo_despesa (sequencial_tipo_despesa, contabilizar) VALUES (1, 1);
INSERT INTO talor_ven.calculo_frete (id_calculo_frete, id_tipo_despesa) VALUES (1, 1);
INSERT INTO talor_fin.especie_comissao (sequencial_especie_comissao, operacao) VALUES (1, 'D'), (2, 'C');
INSERT INTO talor_ven.entidade (id_entidade, nome)
SELECT 900000 + c, 'TRANSPORTADORA ' || c FROM bench_size, generate_series(1, 5 * scale) c;
INSERT INTO talor_mat.fornecedor (codigo_fornecedor, razao_social, id_entidade)
SELECT 2000000 + c, 'TRANSPORTADORA ' || lpad(c::text, 7, '0'), 900000 + c
  FROM bench_size, generate_series(1, 5 * scale) c;
INSERT INTO talor_ven.transportadora_frete_venda (sequencial_transportadora, codigo_empresa, id_calculo_frete)
SELECT 900000 + c, 1, 1 FROM bench_size, generate_series(1, 5 * scale) c;
INSERT INTO talor_ven.saldo_entidade (id_entidade, codigo_empresa, tipo, data, saldo_atual)
SELECT 900000 + c, 1, 'FV', (date '2023-01-31' + make_interval(months => m))::date,
       round((pg_temp.r(c * 100 + m, 41) * 3000)::numeric, 2)
  FROM bench_size, generate_series(1, 5 * scale) c, generate_series(0, 23) m;
INSERT INTO talor_ven.conta_corrente_entidade (codigo_empresa, id_entidade, tipo, sequencial_tipo_despesa,
    sequencial_especie_comissao, data, valor)
SELECT 1, 900001 + floor(pg_temp.r(i, 42) * 5 * scale)::bigint, 'FV', 1, 1 + (i % 2),
       '2023-01-01'::date + floor(pg_temp.r(i, 43) * 730)::int, round((pg_temp.r(i, 44) * 900)::numeric, 2)
  FROM bench_size, generate_series(1, 200 * scale) i;

-- ------------------------------------------------------------------ ledger entries
-- One entry per title issued and per settlement, dated and numbered as the financial
-- movement: the item on the counterpart's analytic account and its contra item (bank).
-- Branch companies 2 and 3 post as company 1 under branch ids 11 and 12.
CREATE TEMP TABLE le AS
SELECT row_number() OVER () AS id, x.*
  FROM (SELECT t.empresa, t.emissao AS data, 'R' || t.i AS documento, 'R' AS origem,
               1001 AS conta, t.cliente AS codigo, 'D' AS tipo, t.valor
          FROM rt t
        UNION ALL
        SELECT t.empresa, r.data, 'R' || t.i, 'R', 1001, t.cliente, 'C', r.valor_bruto
          FROM talor_fin.recebimento_titulo r JOIN rt t ON t.i = r.sequencial_titulo_receber
        UNION ALL
        SELECT t.empresa, r.data, (100000 + r.id_recebimento_titulo_cheque)::text, 'R', 1001,
               t.cliente, 'C', r.valor_bruto
          FROM talor_fin.recebimento_titulo_cheque r JOIN rt t ON t.i = r.sequencial_titulo_receber
        UNION ALL
        SELECT t.empresa, r.data, 'NF R' || t.i, 'R', 1001, t.cliente, 'C', r.valor_bruto
          FROM talor_fin.recebimento_fatura r JOIN rt t ON t.i = r.sequencial_titulo_receber
        UNION ALL
        SELECT t.empresa, t.emissao, 'P' || t.i, 'P', 2001, t.fornecedor, 'C', t.valor
          FROM pt t
        UNION ALL
        SELECT t.empresa, p.data, 'P' || t.i, 'P', 2001, t.fornecedor, 'D', p.valor_bruto
          FROM talor_fin.pagamento_titulo p JOIN pt t ON t.i = p.sequencial_titulo_pagar
        UNION ALL
        SELECT t.empresa, p.data, 'P' || t.i, 'P', 2001, t.fornecedor, 'D', p.valor_bruto
          FROM talor_fin.pagamento_fatura p JOIN pt t ON t.i = p.sequencial_titulo_pagar) x;

INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil, codigo_empresa, data, documento, origem)
SELECT id, CASE WHEN empresa = 4 THEN 4 ELSE 1 END, data, documento, origem FROM le;
INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil, codigo_conta_contabil, id_filial,
    tipo, valor, codigo_analitico)
SELECT id, CASE WHEN empresa = 4 THEN 3001 ELSE conta END,
       CASE empresa WHEN 2 THEN 11 WHEN 3 THEN 12 END, tipo, valor, codigo
  FROM le
UNION ALL
SELECT id, 1002, CASE empresa WHEN 2 THEN 11 WHEN 3 THEN 12 END,
       CASE tipo WHEN 'D' THEN 'C' ELSE 'D' END, valor, NULL
  FROM le;

-- ------------------------------------------------------------------ analytic balances
-- One row per counterpart, account and month with movement, as the ledger closes them.
INSERT INTO talor_fis.saldo_conta (codigo_conta_contabil, id_filial, origem_analitica, codigo_analitico,
    data, total_credito, total_debito, saldo_atual)
SELECT CASE WHEN o = 'DAC' THEN 1001 ELSE 2001 END,
       CASE WHEN pg_temp.r(c * 100 + m, 51) < 0.2 THEN 11 END,
       o, CASE WHEN o = 'DAC' THEN c ELSE 1000000 + c END,
       (date '2023-01-31' + make_interval(months => m))::date,
       round((pg_temp.r(c * 100 + m, 52) * 20000)::numeric, 2),
       round((pg_temp.r(c * 100 + m, 53) * 20000)::numeric, 2),
       round(((pg_temp.r(c * 100 + m, 54) - 0.5) * 40000)::numeric, 2)
  FROM bench_size, generate_series(1, counterparts) c, generate_series(0, 23) m, (VALUES ('DAC'), ('DAF')) v(o)
 WHERE pg_temp.r(c * 100 + m, 55) < 0.8;

ANALYZE;
