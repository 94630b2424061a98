-- CONCAT, as the host's || does, keeps "NF " when the title has no number.
CONCAT('NF ', T.NUMERO_TITULO) DOCUMENTO, '4' ORIGEM_FINANCEIRO,
