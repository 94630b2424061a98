-- The payable movement rows of the period alone (P3 to P10): the comparison in parts reads
-- them apart from the open balances, on a connection of their own.
WITH
{{payables/shared_sets}}
{{payables/period_movements}}
