-- The receivable movement rows, R1 to R7, as receivables/movements reads them, for the
-- statements that read few titles (the continuity of the codes asked for).
WITH
{{receivables/counterpart_sets}}
{{receivables/r1}}
UNION ALL
{{receivables/period_movements}}
