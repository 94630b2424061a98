{{detail/entry_invoice_document}} DOCUMENTO, '6' ORIGEM_FINANCEIRO,
