{{detail/sales_invoice_document}} DOCUMENTO, '1' ORIGEM_FINANCEIRO,
