-- The receivable movement rows of the titles issued in the period and of the collection
-- instructions (R2, R6, R7): the comparison in parts reads them apart from the others, on a
-- connection of their own.
WITH
{{receivables/shared_sets}}
{{receivables/r2}}
UNION ALL
{{receivables/r6}}
UNION ALL
{{receivables/r7}}
