-- The receivable movement rows of the open titles alone (R1): the comparison in parts reads
-- them apart from the period's, on a connection of their own.
WITH
{{receivables/shared_sets}}
{{receivables/r1}}
