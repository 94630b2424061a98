-- The demo's clients and suppliers in the entity register, so the conference window's
-- entity lookup and validation find them (codes as in the financial module).
UPDATE talor_ven.entidade SET fantasia = 'Rápido Sul', tipo_entidade = 'J', cpf_cnpj = '45987321000160'
 WHERE id_entidade = 901;

INSERT INTO talor_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj) VALUES
    (801, 101, 'Mercado Bom Preço Ltda', 'Bom Preço', 'J', '11444777000161'),
    (802, 102, 'Padaria Pão Quente ME', 'Pão Quente', 'J', '22555888000172'),
    (803, 103, 'Supermercado Central S.A.', 'Central', 'J', '33666999000183'),
    (804, 104, 'Restaurante Sabor Caseiro', 'Sabor Caseiro', 'F', '12345678909'),
    (850, 150, 'Distribuidora Aliança Ltda', 'Aliança', 'J', '44777000000194'),
    (821, 201, 'Moinho Trigo Dourado Ltda', 'Trigo Dourado', 'J', '55888111000105'),
    (822, 202, 'Laticínios Serra Azul', 'Serra Azul', 'J', '66999222000116'),
    (823, 203, 'Embalagens Brasil Ind. e Com.', 'Embalagens Brasil', 'J', '77000333000127');

INSERT INTO talor_ven.relacionamento_entidade (id_entidade, id_tipo_entidade) VALUES
    (801, 1), (802, 1), (803, 1), (804, 1), (850, 1), (850, 4),
    (821, 4), (822, 4), (823, 4), (901, 4);
