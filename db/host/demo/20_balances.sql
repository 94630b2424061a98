-- Demo titles, settlements, freight and ledger balances of company 1 for March 2025
-- (period 01/03/2025 to 31/03/2025, base date 31/03/2025), touching every movement branch.
-- Most counterparts agree with the ledger; these differ on purpose:
--   101 Mercado Bom Preço: a dollar title issued and received in March, converted at the
--       base date's rate and booked at the issue date's (debits and credits 10.00 apart,
--       closing balances equal: DIF in the detailed layout only);
--   103 Supermercado Central: an invoice receipt never booked (800.00);
--   104 Restaurante Sabor Caseiro: an abatement instruction booked, the title still open
--       in full (50.00);
--   202 Laticínios Serra Azul: an abatement booked, the title still open in full (40.00);
--   203 Embalagens Brasil: an advance settled by an entry note agrees only when advances
--       are left to the entry-note branches (the consultation treats them as ordinary);
--   150: client "Distribuidora Aliança" and supplier "Aliança Transportes" share the code:
--       two rows, each in agreement with its own ledger origin.

INSERT INTO talor.config_talor (moeda_nacional, visualiza_fornecedor_favorecido) VALUES (1, 0);

INSERT INTO talor_fin.cotacao_moeda (codigo_moeda, data, taxa_compra, taxa_venda) VALUES
    (2, '2025-03-01', 5.70, 5.75),
    (2, '2025-03-31', 5.80, 5.85);

INSERT INTO talor_fin.especie_titulo (sequencial_especie_titulo, descricao, contabilizar) VALUES
    (1, 'Duplicata', 1),
    (2, 'Nota promissória', 1),
    (3, 'Provisão', 0),
    (4, 'Título avulso', 1);

-- Kind 4 is left out of the payables by the accounting parameter.
INSERT INTO talor_fis.parametro_contabil (nome, valor_c) VALUES
    ('v$especie_nao_contabiliza_entrada_titulo_avulso#1', '4');

INSERT INTO talor_fin.cliente (codigo_cliente, razao_social) VALUES
    (101, 'Mercado Bom Preço Ltda'),
    (102, 'Padaria Pão Quente ME'),
    (103, 'Supermercado Central S.A.'),
    (104, 'Restaurante Sabor Caseiro'),
    (150, 'Distribuidora Aliança Ltda');

INSERT INTO talor_ven.entidade (id_entidade, codigo_entidade, nome) VALUES
    (901, 301, 'Rápido Sul Transportes Ltda');

INSERT INTO talor_mat.fornecedor (codigo_fornecedor, razao_social, id_entidade, codigo_conta_contabil) VALUES
    (201, 'Moinho Trigo Dourado Ltda', NULL, NULL),
    (202, 'Laticínios Serra Azul', NULL, NULL),
    (203, 'Embalagens Brasil Ind. e Com.', NULL, NULL),
    (150, 'Aliança Transportes e Insumos', NULL, NULL),
    (301, 'Rápido Sul Transportes Ltda', 901, NULL);

INSERT INTO talor_fis.parametro_fornecedor (codigo_empresa, codigo_fornecedor, codigo_conta_contabil) VALUES
    (1, 301, 2110101);

INSERT INTO talor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, classificacao, descricao, ativa, origem_analitica) VALUES
    (1120101, 1, 1120101, '1.1.2.01.01', 'Clientes nacionais', 1, 'C'),
    (2110101, 1, 2110101, '2.1.1.01.01', 'Fornecedores nacionais', 1, 'F'),
    (2110102, 1, 2110102, '2.1.1.01.02', 'Fornecedores de embalagens', 1, 'F');

-- Collection: instructions 7 and 8 settle a title in full; 9 lowers its amount.
INSERT INTO talor_fin.parametros (codigo_empresa, instrucao_integral_deposito, codigo_instrucao_integral) VALUES
    (1, 7, 8);
INSERT INTO talor_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, atualiza_titulo, campo_modificacao) VALUES
    (7, 'Baixa integral por depósito', 1, NULL),
    (8, 'Baixa integral', 1, NULL),
    (9, 'Abatimento', 1, 'A');
INSERT INTO talor_fin.tipo_baixa (codigo_tipo_baixa, tipo) VALUES (1, 'F'), (2, 'X');

INSERT INTO talor_nfe.nota_fiscal (id_nota_fiscal, situacao) VALUES (1, 'A'), (2, 'C');
INSERT INTO talor_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal) VALUES
    (9000, 9000, 1), (9001, 9001, 2);
INSERT INTO talor_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, id_nota_fiscal) VALUES
    (4512, 4512, '2025-03-22', NULL);

-- ------------------------------------------------------------------ receivables
INSERT INTO talor_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
    codigo_cliente, sequencial_especie_titulo, numero_titulo, origem, codigo_empenho,
    data_emissao, data_baixa, valor, codigo_indice) VALUES
    -- 101: open since February (R1), issued and partly received in March (R2, R3),
    -- a dollar title (R2 converted), and a title of branch company 2.
    (5001, 1, 1, 101, 1, 'DP-5001', 'N', 1120101, '2025-02-10', NULL, 500.00, NULL),
    (5002, 1, 1, 101, 1, 'DP-5002', 'N', 1120101, '2025-03-05', NULL, 1000.00, NULL),
    (5003, 1, 1, 101, 2, 'NP-5003', 'N', 1120101, '2025-03-12', '2025-03-12', 100.00, 2),
    (5004, 2, 2, 101, 1, 'DP-5004', 'N', 1120101, '2025-03-16', NULL, 350.00, NULL),
    -- 102: settled by cheque (R4).
    (5010, 1, 1, 102, 1, 'DP-5010', 'N', 1120101, '2025-02-15', '2025-03-10', 300.00, NULL),
    -- 103: settled by invoice receipt (R5); another title's invoice was cancelled.
    (5020, 1, 1, 103, 1, 'DP-5020', 'N', 1120101, '2025-03-02', '2025-03-25', 800.00, NULL),
    (5021, 1, 1, 103, 1, 'DP-5021', 'N', 1120101, '2025-03-03', NULL, 120.00, NULL),
    -- 104: settled in full by instruction (R6); another lowered by instruction (R7).
    (5030, 1, 1, 104, 1, 'DP-5030', 'N', 1120101, '2025-02-20', '2025-03-12', 250.00, NULL),
    (5031, 1, 1, 104, 1, 'DP-5031', 'N', 1120101, '2025-03-01', NULL, 600.00, NULL),
    -- 150 as a client.
    (5040, 1, 1, 150, 1, 'DP-5040', 'N', 1120101, '2025-03-06', NULL, 450.00, NULL);

INSERT INTO talor_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES
    (5002, 9000), (5021, 9001);

INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, valor_bruto, moeda_recebimento, desconto1, desconto2) VALUES
    (5002, '2025-03-20', 400.00, NULL, 0, 0),
    (5003, '2025-03-12', 100.00, 2, 0, 0);
INSERT INTO talor_fin.recebimento_titulo_cheque (id_recebimento_titulo_cheque, sequencial_titulo_receber, data, valor_bruto) VALUES
    (1, 5010, '2025-03-10', 300.00);
INSERT INTO talor_fin.link_recebimento_cheque (id_recebimento_titulo_cheque, sequencial_cheque_pre) VALUES (1, 77001);
INSERT INTO talor_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, data, valor_bruto) VALUES
    (5020, 1, '2025-03-25', 800.00);
INSERT INTO talor_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao_cobranca, data, complemento) VALUES
    (5030, 7, '2025-03-12', '250'),
    (5031, 9, '2025-03-18', '50');

-- ------------------------------------------------------------------ payables
INSERT INTO talor_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,
    codigo_fornecedor, sequencial_especie_titulo, numero_titulo, situacao_aprovacao, origem,
    data_emissao, data_baixa, valor, abatimento, codigo_indice) VALUES
    -- 201: issued with two cost lines (P3), partly paid (P4), open (P1).
    (6001, 1, 1, 201, 1, 'NF-88120', 'A', 'N', '2025-03-03', NULL, 2000.00, NULL, NULL),
    -- 202: paid by invoice (P5); an abatement (P6); a title converted in March.
    (6010, 1, 1, 202, 1, 'NF-3301', 'A', 'N', '2025-02-05', '2025-03-07', 700.00, NULL, NULL),
    (6011, 1, 1, 202, 1, 'NF-3345', 'A', 'N', '2025-03-11', NULL, 400.00, 40.00, NULL),
    (6012, 1, 1, 202, 1, 'NF-3350', 'A', 'N', '2025-03-09', NULL, 500.00, NULL, NULL),
    -- 203: an advance settled by entry note 4512 (P7, P8); a title of the excluded kind.
    (6020, 1, 1, 203, 1, 'AD-0031', 'A', 'A', '2025-03-04', '2025-03-22', 1000.00, NULL, NULL),
    (6021, 1, 1, 203, 4, 'AV-0007', 'A', 'N', '2025-03-08', NULL, 75.00, NULL, NULL),
    -- 150 as a supplier.
    (6030, 1, 1, 150, 1, 'NF-7012', 'A', 'N', '2025-03-06', NULL, 300.00, NULL, NULL);

INSERT INTO talor_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, valor) VALUES
    (6001, 2110101, 1500.00),
    (6001, 2110102, 500.00),
    (6020, 2110101, 1000.00);

INSERT INTO talor_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor_bruto, moeda_pagamento) VALUES
    (6001, '2025-03-18', 1200.00, NULL);
INSERT INTO talor_fin.pagamento_fatura (sequencial_titulo_pagar, data, valor_bruto) VALUES
    (6010, '2025-03-07', 700.00);
INSERT INTO talor_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, valor_pago) VALUES
    (4512, 6020, 1000.00);
INSERT INTO talor_fin.conversao_titulo_pagar (sequencial_conversao, data) VALUES (1, '2025-03-19');
INSERT INTO talor_fin.item_conversao_pagar (sequencial_conversao, sequencial_titulo_origem) VALUES (1, 6012);

-- ------------------------------------------------------------------ freight carrier 301
INSERT INTO talor_fro.tipo_despesa (sequencial_tipo_despesa, descricao, contabilizar) VALUES (1, 'Frete sobre vendas', 1);
INSERT INTO talor_ven.calculo_frete (id_calculo_frete, id_tipo_despesa) VALUES (1, 1);
INSERT INTO talor_ven.transportadora_frete_venda (sequencial_transportadora, codigo_empresa, id_calculo_frete) VALUES (901, 1, 1);
INSERT INTO talor_ven.saldo_entidade (id_entidade, codigo_empresa, tipo, data, saldo_atual) VALUES
    (901, 1, 'FV', '2025-02-28', 350.00),
    (901, 1, 'FV', '2025-03-31', 420.00);
INSERT INTO talor_fin.especie_comissao (sequencial_especie_comissao, descricao, operacao) VALUES
    (1, 'Pagamento de frete', 'D'), (2, 'Frete a pagar', 'C');
INSERT INTO talor_ven.conta_corrente_entidade (codigo_empresa, id_entidade, tipo, sequencial_tipo_despesa,
    sequencial_especie_comissao, sequencial_titulo_pagar, data, valor) VALUES
    (1, 901, 'FV', 1, 2, NULL, '2025-03-15', 150.00),
    (1, 901, 'FV', 1, 1, NULL, '2025-03-28', 80.00);

-- ------------------------------------------------------------------ ledger balances
-- Running balances are debit-positive; the comparison inverts them.
INSERT INTO talor_fis.saldo_conta (codigo_conta_contabil, id_filial, origem_analitica, codigo_analitico,
    data, total_credito, total_debito, saldo_atual) VALUES
    (1120101, NULL, 'DAC', 101, '2025-02-10',    0.00,  500.00,  500.00),
    (1120101, NULL, 'DAC', 101, '2025-03-05',    0.00, 1000.00, 1500.00),
    (1120101, NULL, 'DAC', 101, '2025-03-12',  570.00,  570.00, 1500.00),
    (1120101, NULL, 'DAC', 101, '2025-03-20',  400.00,    0.00, 1670.00),
    (1120101,   11, 'DAC', 101, '2025-03-16',    0.00,  350.00,  350.00),
    (1120101, NULL, 'DAC', 102, '2025-02-15',    0.00,  300.00,  300.00),
    (1120101, NULL, 'DAC', 102, '2025-03-10',  300.00,    0.00,    0.00),
    (1120101, NULL, 'DAC', 103, '2025-03-02',    0.00,  800.00,  800.00),
    (1120101, NULL, 'DAC', 104, '2025-02-20',    0.00,  250.00,  250.00),
    (1120101, NULL, 'DAC', 104, '2025-03-01',    0.00,  600.00,  850.00),
    (1120101, NULL, 'DAC', 104, '2025-03-12',  250.00,    0.00,  600.00),
    (1120101, NULL, 'DAC', 104, '2025-03-18',   50.00,    0.00,  550.00),
    (1120101, NULL, 'DAC', 150, '2025-03-06',    0.00,  450.00,  450.00),
    (2110101, NULL, 'DAF', 201, '2025-03-03', 1500.00,    0.00, -1500.00),
    (2110101, NULL, 'DAF', 201, '2025-03-18',    0.00,  900.00,  -600.00),
    (2110102, NULL, 'DAF', 201, '2025-03-03',  500.00,    0.00,  -500.00),
    (2110102, NULL, 'DAF', 201, '2025-03-18',    0.00,  300.00,  -200.00),
    (2110101, NULL, 'DAF', 202, '2025-02-05',  700.00,    0.00,  -700.00),
    (2110101, NULL, 'DAF', 202, '2025-03-07',    0.00,  700.00,     0.00),
    (2110101, NULL, 'DAF', 202, '2025-03-11',  400.00,   40.00,  -360.00),
    (2110101, NULL, 'DAF', 203, '2025-03-22', 1000.00, 1000.00,     0.00),
    (2110101, NULL, 'DAF', 150, '2025-03-06',  300.00,    0.00,  -300.00),
    (2110101, NULL, 'DAF', 301, '2025-02-28',  350.00,    0.00,  -350.00),
    (2110101, NULL, 'DAF', 301, '2025-03-15',  150.00,    0.00,  -500.00),
    (2110101, NULL, 'DAF', 301, '2025-03-28',    0.00,   80.00,  -420.00);
