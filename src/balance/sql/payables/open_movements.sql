-- The payable movement rows of the open balances alone (P1, P2): the comparison in parts
-- reads them apart from the period's, on a connection of their own.
WITH
{{payables/shared_sets}}
{{payables/open_balances}}
