-- Demo ledger entries of company 1 behind the analytic balances of 20_balances.sql: every
-- balance row's credits and debits are the items of these entries on its account, branch
-- and analytic code for its date. Documents follow the financial side's (the sales invoice
-- of a receivable issued with one, the title number otherwise, the cheque number of a
-- cheque receipt, the entry note of an advance), so the divergence detail of March 2025
-- matches them. What the detail shows for the documented divergences:
--   101: NP-5003 of 12/03, the dollar title booked at the issue date's rate (10.00 apart
--        on the debit and on the credit side);
--   103: "NF DP-5020" of 25/03, the invoice receipt without a posting (credit 800.00);
--   104, 202: every document agrees on debits and credits; the difference lies in the open
--        amount of DP-5031 and NF-3345, which their abatements (posted on 18/03 and 11/03)
--        do not lower on the financial side;
--   203: with advances as ordinary titles (the detail window's choice) the advance shows as
--        issued under note 4512 on 04/03, with no posting, and the note's posting of 22/03
--        has no financial movement; with advances left to the entry notes both agree;
--   150: the client's DP-5040 and the supplier's NF-7012, each in agreement.
-- Postings without a document (the freight carrier's current account) match the carrier's
-- movements, which have none either.

INSERT INTO talor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, classificacao, descricao, ativa, origem_analitica) VALUES
    (1110101, 1, 1110101, '1.1.1.01.01', 'Bancos conta movimento', 1, NULL),
    (1130101, 1, 1130101, '1.1.3.01.01', 'Estoque de mercadorias', 1, NULL),
    (3110101, 1, 3110101, '3.1.1.01.01', 'Receita de vendas', 1, NULL),
    (3120101, 1, 3120101, '3.1.2.01.01', 'Abatimentos concedidos', 1, NULL),
    (3310101, 1, 3310101, '3.3.1.01.01', 'Fretes sobre vendas', 1, NULL),
    (3410101, 1, 3410101, '3.4.1.01.01', 'Abatimentos obtidos', 1, NULL);

INSERT INTO talor_fin.cheque_pre (sequencial_cheque_pre, numero_cheque) VALUES (77001, 850123);

-- Origins: 'R' receivables, 'P' payables, 'F' freight current account.
INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil, codigo_empresa, data, documento, origem) VALUES
    ( 1, 1, '2025-02-10', 'DP-5001',  'R'),
    ( 2, 1, '2025-03-05', '9000',     'R'),
    ( 3, 1, '2025-03-12', 'NP-5003',  'R'),
    ( 4, 1, '2025-03-12', 'NP-5003',  'R'),
    ( 5, 1, '2025-03-20', 'DP-5002',  'R'),
    ( 6, 1, '2025-03-16', 'DP-5004',  'R'),
    ( 7, 1, '2025-02-15', 'DP-5010',  'R'),
    ( 8, 1, '2025-03-10', '850123',   'R'),
    ( 9, 1, '2025-03-02', 'DP-5020',  'R'),
    (10, 1, '2025-02-20', 'DP-5030',  'R'),
    (11, 1, '2025-03-01', 'DP-5031',  'R'),
    (12, 1, '2025-03-12', 'DP-5030',  'R'),
    (13, 1, '2025-03-18', 'DP-5031',  'R'),
    (14, 1, '2025-03-06', 'DP-5040',  'R'),
    (15, 1, '2025-03-03', 'NF-88120', 'P'),
    (16, 1, '2025-03-18', 'NF-88120', 'P'),
    (17, 1, '2025-02-05', 'NF-3301',  'P'),
    (18, 1, '2025-03-07', 'NF-3301',  'P'),
    (19, 1, '2025-03-11', 'NF-3345',  'P'),
    (20, 1, '2025-03-11', 'NF-3345',  'P'),
    (21, 1, '2025-03-22', '4512',     'P'),
    (22, 1, '2025-03-06', 'NF-7012',  'P'),
    (23, 1, '2025-02-28', NULL,       'F'),
    (24, 1, '2025-03-15', NULL,       'F'),
    (25, 1, '2025-03-28', NULL,       'F');

INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil, codigo_conta_contabil, id_filial, tipo, valor, codigo_analitico) VALUES
    -- 101: sales, the dollar title issued and received, a receipt, a branch's sale.
    ( 1, 1120101, NULL, 'D',  500.00, 101), ( 1, 3110101, NULL, 'C',  500.00, NULL),
    ( 2, 1120101, NULL, 'D', 1000.00, 101), ( 2, 3110101, NULL, 'C', 1000.00, NULL),
    ( 3, 1120101, NULL, 'D',  570.00, 101), ( 3, 3110101, NULL, 'C',  570.00, NULL),
    ( 4, 1110101, NULL, 'D',  570.00, NULL), ( 4, 1120101, NULL, 'C',  570.00, 101),
    ( 5, 1110101, NULL, 'D',  400.00, NULL), ( 5, 1120101, NULL, 'C',  400.00, 101),
    ( 6, 1120101,   11, 'D',  350.00, 101), ( 6, 3110101,   11, 'C',  350.00, NULL),
    -- 102: a sale and its cheque.
    ( 7, 1120101, NULL, 'D',  300.00, 102), ( 7, 3110101, NULL, 'C',  300.00, NULL),
    ( 8, 1110101, NULL, 'D',  300.00, NULL), ( 8, 1120101, NULL, 'C',  300.00, 102),
    -- 103: the sale only.
    ( 9, 1120101, NULL, 'D',  800.00, 103), ( 9, 3110101, NULL, 'C',  800.00, NULL),
    -- 104: two sales, a settlement by deposit, an abatement.
    (10, 1120101, NULL, 'D',  250.00, 104), (10, 3110101, NULL, 'C',  250.00, NULL),
    (11, 1120101, NULL, 'D',  600.00, 104), (11, 3110101, NULL, 'C',  600.00, NULL),
    (12, 1110101, NULL, 'D',  250.00, NULL), (12, 1120101, NULL, 'C',  250.00, 104),
    (13, 3120101, NULL, 'D',   50.00, NULL), (13, 1120101, NULL, 'C',   50.00, 104),
    -- 150 as a client.
    (14, 1120101, NULL, 'D',  450.00, 150), (14, 3110101, NULL, 'C',  450.00, NULL),
    -- 201: a purchase over two accounts and its payment.
    (15, 1130101, NULL, 'D', 2000.00, NULL), (15, 2110101, NULL, 'C', 1500.00, 201),
    (15, 2110102, NULL, 'C',  500.00, 201),
    (16, 2110101, NULL, 'D',  900.00, 201), (16, 2110102, NULL, 'D',  300.00, 201),
    (16, 1110101, NULL, 'C', 1200.00, NULL),
    -- 202: a purchase paid by invoice; another with its abatement.
    (17, 1130101, NULL, 'D',  700.00, NULL), (17, 2110101, NULL, 'C',  700.00, 202),
    (18, 2110101, NULL, 'D',  700.00, 202), (18, 1110101, NULL, 'C',  700.00, NULL),
    (19, 1130101, NULL, 'D',  400.00, NULL), (19, 2110101, NULL, 'C',  400.00, 202),
    (20, 2110101, NULL, 'D',   40.00, 202), (20, 3410101, NULL, 'C',   40.00, NULL),
    -- 203: the entry note that settles the advance.
    (21, 2110101, NULL, 'D', 1000.00, 203), (21, 2110101, NULL, 'C', 1000.00, 203),
    -- 150 as a supplier.
    (22, 1130101, NULL, 'D',  300.00, NULL), (22, 2110101, NULL, 'C',  300.00, 150),
    -- 301: freight owed before and during March, a freight payment.
    (23, 3310101, NULL, 'D',  350.00, NULL), (23, 2110101, NULL, 'C',  350.00, 301),
    (24, 3310101, NULL, 'D',  150.00, NULL), (24, 2110101, NULL, 'C',  150.00, 301),
    (25, 2110101, NULL, 'D',   80.00, 301), (25, 1110101, NULL, 'C',   80.00, NULL);
