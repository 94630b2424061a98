-- The receivable movement rows of the receipts of the period, by title, cheque and invoice
-- (R3, R4, R5): the comparison in parts reads them apart from the others, on a connection of
-- their own.
WITH
{{receivables/shared_sets}}
{{receivables/r3}}
UNION ALL
{{receivables/r4}}
UNION ALL
{{receivables/r5}}
