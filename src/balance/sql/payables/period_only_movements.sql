-- The payable movement rows of the period alone (P3 to P10): the causes read
-- them apart from the open balances.
WITH
{{payables/shared_sets}}
{{payables/period_movements}}
