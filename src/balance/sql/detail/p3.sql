{{detail/entry_invoice_document}} DOCUMENTO, '8' ORIGEM_FINANCEIRO,
