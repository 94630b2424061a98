-- Host tables read by the balance comparison: receivables, payables, their settlements,
-- invoices, freight carriers' balances and current accounts, analytic account balances.
-- Only the columns the plug-in's statements read are declared, plus keys; every other
-- column a real host holds is left out. Indexes are those a host keeps on its join keys
-- and dates.

SET client_min_messages = warning;

-- The host database serves many short statements: compiling the large comparison statement
-- with JIT costs about a second per run, more than it ever saves.
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET jit = off', current_database()); END $$;

-- National currency and host switches.
CREATE TABLE talor.config_talor (
    moeda_nacional                  numeric NOT NULL,
    -- 1: payables are attributed to the favoured party instead of the supplier
    visualiza_fornecedor_favorecido numeric NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------- currencies

-- Value of one unit of a currency in the national currency from a date on: the buying
-- rate converts receivables, the selling rate payables.
CREATE TABLE talor_fin.cotacao_moeda (
    codigo_moeda numeric NOT NULL,
    data         date NOT NULL,
    taxa_compra  numeric NOT NULL,
    taxa_venda   numeric NOT NULL,
    PRIMARY KEY (codigo_moeda, data)
);

-- ---------------------------------------------------------------- clients and suppliers

CREATE TABLE talor_fin.cliente (
    codigo_cliente numeric PRIMARY KEY,
    razao_social   text
);

-- Entities, ledger accounts and title kinds are read by the conference window's lookups
-- too: created here only when absent, with the columns the balance comparison needs.
CREATE TABLE IF NOT EXISTS talor_ven.entidade (
    id_entidade     numeric PRIMARY KEY,
    codigo_entidade numeric,
    nome            text
);

CREATE TABLE talor_mat.fornecedor (
    codigo_fornecedor     numeric PRIMARY KEY,
    razao_social          text,
    id_entidade           numeric,
    codigo_conta_contabil numeric
);
CREATE INDEX fornecedor_entidade ON talor_mat.fornecedor (id_entidade);

-- Supplier accounts per company, used when the supplier names none.
CREATE TABLE talor_fis.parametro_fornecedor (
    codigo_empresa        numeric NOT NULL,
    codigo_fornecedor     numeric NOT NULL,
    codigo_conta_contabil numeric,
    PRIMARY KEY (codigo_empresa, codigo_fornecedor)
);

-- ---------------------------------------------------------------- ledger

CREATE TABLE IF NOT EXISTS talor_fis.conta_contabil (
    codigo_conta_contabil numeric PRIMARY KEY,
    codigo_empresa        numeric NOT NULL,
    conta                 numeric NOT NULL,
    classificacao         text,
    descricao             text,
    ativa                 numeric DEFAULT 1,
    origem_analitica      text
);
ALTER TABLE talor_fis.conta_contabil
    ADD COLUMN IF NOT EXISTS codigo_empresa numeric,
    ADD COLUMN IF NOT EXISTS conta numeric,
    ADD COLUMN IF NOT EXISTS origem_analitica text;
CREATE INDEX IF NOT EXISTS conta_contabil_empresa ON talor_fis.conta_contabil (codigo_empresa, conta);

-- Running balances of analytic accounts: one row per account, branch, cost object,
-- analytic origin, analytic code and date, with the totals of that date.
CREATE TABLE talor_fis.saldo_conta (
    id_saldo_conta        bigserial PRIMARY KEY,
    codigo_conta_contabil numeric NOT NULL,
    id_filial             numeric,
    codigo_objeto_custo   numeric,
    origem_analitica      text,
    codigo_analitico      numeric,
    data                  date NOT NULL,
    total_credito         numeric NOT NULL DEFAULT 0,
    total_debito          numeric NOT NULL DEFAULT 0,
    saldo_atual           numeric NOT NULL DEFAULT 0
);
CREATE INDEX saldo_conta_conta_data ON talor_fis.saldo_conta (codigo_conta_contabil, data);
CREATE INDEX saldo_conta_analitico ON talor_fis.saldo_conta (codigo_analitico, origem_analitica, data);
-- The balance's natural key, nulls folded as the opening-balance lookups compare it.
CREATE INDEX saldo_conta_chave ON talor_fis.saldo_conta (
    codigo_conta_contabil, coalesce(id_filial, -1), coalesce(codigo_objeto_custo, -1),
    coalesce(origem_analitica, '.'), coalesce(codigo_analitico, -1), data);
-- Balances are read by branch with a missing branch counted as 0: statistics on that
-- expression keep the planner's row estimates (and so its join and grouping choices) sane.
CREATE STATISTICS talor_fis.saldo_conta_filial ON (coalesce(id_filial, 0)) FROM talor_fis.saldo_conta;

CREATE TABLE talor_fis.parametro_contabil (
    nome    text PRIMARY KEY,
    valor_c text,
    valor_n numeric
);

-- ---------------------------------------------------------------- invoices

CREATE TABLE talor_nfe.nota_fiscal (
    id_nota_fiscal numeric PRIMARY KEY,
    situacao       text
);

CREATE TABLE talor_mat.nota_saida (
    sequencial_nota_saida numeric PRIMARY KEY,
    nota_saida            numeric,
    id_nota_fiscal        numeric
);
CREATE INDEX nota_saida_nota_fiscal ON talor_mat.nota_saida (id_nota_fiscal);

CREATE TABLE talor_mat.nota_entrada (
    sequencial_nota_entrada numeric PRIMARY KEY,
    nota_entrada            numeric,
    data_entrada            date,
    id_nota_fiscal          numeric
);
CREATE INDEX nota_entrada_nota_fiscal ON talor_mat.nota_entrada (id_nota_fiscal);

-- Due dates of an entry invoice, each settling a payable title.
CREATE TABLE talor_mat.vencimentos_nota (
    id_vencimento_nota      bigserial PRIMARY KEY,
    sequencial_nota_entrada numeric NOT NULL,
    sequencial_titulo_pagar numeric,
    valor_pago              numeric
);
CREATE INDEX vencimentos_nota_nota ON talor_mat.vencimentos_nota (sequencial_nota_entrada);
CREATE INDEX vencimentos_nota_titulo ON talor_mat.vencimentos_nota (sequencial_titulo_pagar);

-- ---------------------------------------------------------------- title kinds

CREATE TABLE IF NOT EXISTS talor_fin.especie_titulo (
    sequencial_especie_titulo numeric PRIMARY KEY,
    descricao                 text,
    contabilizar              numeric DEFAULT 1
);
ALTER TABLE talor_fin.especie_titulo ADD COLUMN IF NOT EXISTS contabilizar numeric DEFAULT 1;

-- ---------------------------------------------------------------- receivables

CREATE TABLE talor_fin.titulo_receber (
    sequencial_titulo_receber numeric PRIMARY KEY,
    codigo_empresa            numeric NOT NULL,
    codigo_empresa_local      numeric NOT NULL,
    codigo_cliente            numeric NOT NULL,
    sequencial_especie_titulo numeric NOT NULL,
    numero_titulo             text,
    origem                    text,
    codigo_empenho            numeric,
    id_integracao_contabil    numeric,
    data_emissao              date NOT NULL,
    data_baixa                date,
    valor                     numeric NOT NULL,
    codigo_indice             numeric,
    -- Running totals of the title's receipts, kept by triggers (see 30_balance_functions.sql).
    valor_recebido            numeric NOT NULL DEFAULT 0,
    data_ultimo_recebimento   date
);
CREATE INDEX titulo_receber_emissao ON talor_fin.titulo_receber (codigo_empresa, data_emissao);
CREATE INDEX titulo_receber_baixa ON talor_fin.titulo_receber (codigo_empresa, data_baixa);
CREATE INDEX titulo_receber_cliente ON talor_fin.titulo_receber (codigo_cliente);

CREATE TABLE talor_fin.recebimento_titulo (
    id_recebimento_titulo     bigserial PRIMARY KEY,
    sequencial_titulo_receber numeric NOT NULL,
    id_integracao_contabil    numeric,
    data                      date NOT NULL,
    valor_bruto               numeric NOT NULL,
    moeda_recebimento         numeric,
    desconto1                 numeric DEFAULT 0,
    desconto2                 numeric DEFAULT 0
);
CREATE INDEX recebimento_titulo_titulo ON talor_fin.recebimento_titulo (sequencial_titulo_receber, data);
CREATE INDEX recebimento_titulo_data ON talor_fin.recebimento_titulo (data);

CREATE TABLE talor_fin.recebimento_titulo_cheque (
    id_recebimento_titulo_cheque numeric PRIMARY KEY,
    sequencial_titulo_receber    numeric NOT NULL,
    data                         date NOT NULL,
    valor_bruto                  numeric NOT NULL,
    moeda_recebimento            numeric,
    desconto1                    numeric DEFAULT 0,
    desconto2                    numeric DEFAULT 0
);
CREATE INDEX recebimento_cheque_titulo ON talor_fin.recebimento_titulo_cheque (sequencial_titulo_receber, data);
CREATE INDEX recebimento_cheque_data ON talor_fin.recebimento_titulo_cheque (data);

CREATE TABLE talor_fin.link_recebimento_cheque (
    id_link_recebimento_cheque   bigserial PRIMARY KEY,
    id_recebimento_titulo_cheque numeric NOT NULL,
    sequencial_cheque_pre        numeric,
    id_integracao_contabil       numeric
);
CREATE INDEX link_recebimento_cheque_recebimento
    ON talor_fin.link_recebimento_cheque (id_recebimento_titulo_cheque);

CREATE TABLE talor_fin.tipo_baixa (
    codigo_tipo_baixa numeric PRIMARY KEY,
    tipo              text
);

CREATE TABLE talor_fin.recebimento_fatura (
    id_recebimento_fatura     bigserial PRIMARY KEY,
    sequencial_titulo_receber numeric NOT NULL,
    codigo_tipo_baixa         numeric,
    id_integracao_contabil    numeric,
    data                      date NOT NULL,
    valor_bruto               numeric NOT NULL,
    desconto1                 numeric DEFAULT 0,
    desconto2                 numeric DEFAULT 0
);
CREATE INDEX recebimento_fatura_titulo ON talor_fin.recebimento_fatura (sequencial_titulo_receber, data);
CREATE INDEX recebimento_fatura_data ON talor_fin.recebimento_fatura (data);

-- Collection parameters per company; a company's row may be repeated.
CREATE TABLE talor_fin.parametros (
    id_parametros               bigserial PRIMARY KEY,
    codigo_empresa              numeric NOT NULL,
    instrucao_integral_deposito numeric,
    codigo_instrucao_integral   numeric
);
CREATE INDEX parametros_empresa ON talor_fin.parametros (codigo_empresa);

CREATE TABLE talor_fin.instrucao_cobranca (
    codigo_instrucao_cobranca numeric PRIMARY KEY,
    descricao                 text,
    atualiza_titulo           numeric DEFAULT 0,
    campo_modificacao         text
);

CREATE TABLE talor_fin.instrucao_titulo (
    id_instrucao_titulo       bigserial PRIMARY KEY,
    sequencial_titulo_receber numeric NOT NULL,
    codigo_instrucao_cobranca numeric NOT NULL,
    id_integracao_contabil    numeric,
    data                      date NOT NULL,
    complemento               text
);
CREATE INDEX instrucao_titulo_titulo ON talor_fin.instrucao_titulo (sequencial_titulo_receber);
CREATE INDEX instrucao_titulo_data ON talor_fin.instrucao_titulo (data);

CREATE TABLE talor_fin.relacionamento_titulo_receber (
    sequencial_titulo_receber numeric NOT NULL,
    sequencial_nota_saida     numeric NOT NULL,
    PRIMARY KEY (sequencial_titulo_receber, sequencial_nota_saida)
);

-- ---------------------------------------------------------------- payables

CREATE TABLE talor_fin.titulo_pagar (
    sequencial_titulo_pagar   numeric PRIMARY KEY,
    codigo_empresa            numeric NOT NULL,
    codigo_empresa_local      numeric NOT NULL,
    codigo_fornecedor         numeric NOT NULL,
    codigo_favorecido         numeric,
    sequencial_especie_titulo numeric NOT NULL,
    sequencial_nota_entrada   numeric,
    numero_titulo             text,
    situacao_aprovacao        text,
    origem                    text,
    data_emissao              date NOT NULL,
    data_baixa                date,
    valor                     numeric NOT NULL,
    abatimento                numeric,
    codigo_indice             numeric,
    -- Running totals of the title's payments, kept by triggers (see 30_balance_functions.sql).
    valor_pago                numeric NOT NULL DEFAULT 0,
    data_ultimo_pagamento     date
);
CREATE INDEX titulo_pagar_emissao ON talor_fin.titulo_pagar (codigo_empresa, data_emissao);
CREATE INDEX titulo_pagar_baixa ON talor_fin.titulo_pagar (codigo_empresa, data_baixa);
CREATE INDEX titulo_pagar_fornecedor ON talor_fin.titulo_pagar (codigo_fornecedor);
CREATE INDEX titulo_pagar_nota_entrada ON talor_fin.titulo_pagar (sequencial_nota_entrada);

-- Cost lines of a payable title: its split over ledger accounts.
CREATE TABLE talor_fin.custo_titulo_pagar (
    id_custo_titulo_pagar   bigserial PRIMARY KEY,
    sequencial_titulo_pagar numeric NOT NULL,
    codigo_empenho          numeric,
    valor                   numeric
);
CREATE INDEX custo_titulo_pagar_titulo ON talor_fin.custo_titulo_pagar (sequencial_titulo_pagar);

CREATE TABLE talor_fin.pagamento_titulo (
    id_pagamento_titulo     bigserial PRIMARY KEY,
    sequencial_titulo_pagar numeric NOT NULL,
    data                    date NOT NULL,
    valor_bruto             numeric NOT NULL,
    moeda_pagamento         numeric
);
CREATE INDEX pagamento_titulo_titulo ON talor_fin.pagamento_titulo (sequencial_titulo_pagar, data);
CREATE INDEX pagamento_titulo_data ON talor_fin.pagamento_titulo (data);

CREATE TABLE talor_fin.pagamento_fatura (
    id_pagamento_fatura     bigserial PRIMARY KEY,
    sequencial_titulo_pagar numeric NOT NULL,
    data                    date NOT NULL,
    valor_bruto             numeric NOT NULL
);
CREATE INDEX pagamento_fatura_titulo ON talor_fin.pagamento_fatura (sequencial_titulo_pagar, data);
CREATE INDEX pagamento_fatura_data ON talor_fin.pagamento_fatura (data);

CREATE TABLE talor_fin.ocorrencia_pagar (
    id_ocorrencia_pagar numeric PRIMARY KEY,
    descricao           text,
    tipo_complemento    text,
    campo_modificacao   text
);

CREATE TABLE talor_fin.historico_ocorrencia (
    id_historico_ocorrencia bigserial PRIMARY KEY,
    sequencial_titulo_pagar numeric NOT NULL,
    id_ocorrencia_pagar     numeric,
    data                    date,
    complemento             text
);
CREATE INDEX historico_ocorrencia_titulo ON talor_fin.historico_ocorrencia (sequencial_titulo_pagar);

CREATE TABLE talor_fin.conversao_titulo_pagar (
    sequencial_conversao numeric PRIMARY KEY,
    data                 date NOT NULL
);

CREATE TABLE talor_fin.item_conversao_pagar (
    sequencial_conversao     numeric NOT NULL,
    sequencial_titulo_origem numeric NOT NULL,
    PRIMARY KEY (sequencial_conversao, sequencial_titulo_origem)
);
CREATE INDEX item_conversao_pagar_origem ON talor_fin.item_conversao_pagar (sequencial_titulo_origem);

CREATE TABLE talor_fin.especie_comissao (
    sequencial_especie_comissao numeric PRIMARY KEY,
    descricao                   text,
    operacao                    text
);

-- ---------------------------------------------------------------- freight carriers

CREATE TABLE talor_fro.tipo_despesa (
    sequencial_tipo_despesa numeric PRIMARY KEY,
    descricao               text,
    contabilizar            numeric DEFAULT 0
);

CREATE TABLE talor_ven.calculo_frete (
    id_calculo_frete numeric PRIMARY KEY,
    id_tipo_despesa  numeric
);

CREATE TABLE talor_ven.transportadora_frete_venda (
    id_transportadora_frete_venda bigserial PRIMARY KEY,
    sequencial_transportadora     numeric NOT NULL,
    codigo_empresa                numeric NOT NULL,
    id_calculo_frete              numeric
);
CREATE INDEX transportadora_frete_venda_transportadora
    ON talor_ven.transportadora_frete_venda (sequencial_transportadora, codigo_empresa);

-- Carriers' balances per company and date.
CREATE TABLE talor_ven.saldo_entidade (
    id_saldo_entidade bigserial PRIMARY KEY,
    id_entidade       numeric NOT NULL,
    codigo_empresa    numeric NOT NULL,
    tipo              text,
    data              date NOT NULL,
    saldo_atual       numeric NOT NULL DEFAULT 0
);
CREATE INDEX saldo_entidade_entidade ON talor_ven.saldo_entidade (id_entidade, codigo_empresa, data);

-- Carriers' current-account items.
CREATE TABLE talor_ven.conta_corrente_entidade (
    id_conta_corrente_entidade  bigserial PRIMARY KEY,
    codigo_empresa              numeric NOT NULL,
    id_entidade                 numeric NOT NULL,
    tipo                        text,
    sequencial_tipo_despesa     numeric,
    sequencial_especie_comissao numeric,
    sequencial_titulo_pagar     numeric,
    data                        date NOT NULL,
    valor                       numeric NOT NULL
);
CREATE INDEX conta_corrente_entidade_data ON talor_ven.conta_corrente_entidade (codigo_empresa, data);
CREATE INDEX conta_corrente_entidade_titulo ON talor_ven.conta_corrente_entidade (sequencial_titulo_pagar);
