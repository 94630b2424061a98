-- Indexes a host keeps for the balance comparison and its detail: abatements are found by
-- their occurrence's date, and a supplier's payables also by the favoured party they name.
CREATE INDEX historico_ocorrencia_data ON talor_fin.historico_ocorrencia (data);
CREATE INDEX titulo_pagar_favorecido ON talor_fin.titulo_pagar (codigo_favorecido);
