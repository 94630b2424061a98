-- Host tables read by the divergence detail: ledger entries with their items, and the
-- pre-dated cheques behind cheque receipts. Only the columns the plug-in's statements read
-- are declared, plus keys; indexes are those a host keeps on its join keys and dates.

SET client_min_messages = warning;

-- One accounting entry: its company, date, document text and the module it came from.
CREATE TABLE talor_fis.lancamento_contabil (
    id_lancamento_contabil numeric PRIMARY KEY,
    codigo_empresa         numeric NOT NULL,
    data                   date NOT NULL,
    documento              text,
    origem                 text
);
CREATE INDEX lancamento_contabil_empresa_data ON talor_fis.lancamento_contabil (codigo_empresa, data);

-- The entry's debits ('D') and credits ('C'), each on an account, a branch (null: the
-- head office) and, on analytic accounts, an analytic code (client or supplier).
CREATE TABLE talor_fis.item_lancamento_contabil (
    id_item_lancamento_contabil bigserial PRIMARY KEY,
    id_lancamento_contabil      numeric NOT NULL,
    codigo_conta_contabil       numeric NOT NULL,
    id_filial                   numeric,
    tipo                        text NOT NULL CHECK (tipo IN ('D', 'C')),
    valor                       numeric NOT NULL,
    codigo_analitico            numeric
);
CREATE INDEX item_lancamento_contabil_lancamento ON talor_fis.item_lancamento_contabil (id_lancamento_contabil);
CREATE INDEX item_lancamento_contabil_analitico ON talor_fis.item_lancamento_contabil (codigo_analitico, codigo_conta_contabil);

-- Pre-dated cheques; a cheque receipt's link names the cheque it was paid with.
CREATE TABLE talor_fin.cheque_pre (
    sequencial_cheque_pre numeric PRIMARY KEY,
    numero_cheque         numeric
);
