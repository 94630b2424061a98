-- The receivable movement rows of the period alone (R2 to R7): the comparison in parts reads
-- them apart from the open titles, on a connection of their own.
WITH
{{receivables/shared_sets}}
{{receivables/period_movements}}
