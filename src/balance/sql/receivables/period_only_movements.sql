-- The receivable movement rows of the period alone (R2 to R7): the causes read
-- them apart from the open titles.
WITH
{{receivables/counterpart_sets}}
{{receivables/period_movements}}
