-- The receivable movement rows of the open titles alone (R1), for the statements that read
-- few titles.
WITH
{{receivables/counterpart_sets}}
{{receivables/r1}}
