-- The payable movement rows of the titles issued in the period and their abatements (P3,
-- P6): the comparison in parts reads them apart from the others, on a connection of their
-- own. Both read the period's titles by their issue date, so they share its pages.
WITH
{{payables/shared_sets}}
{{payables/p3}}
UNION ALL
{{payables/p6_title}}
UNION ALL
{{payables/p6_undated}}
UNION ALL
{{payables/p6_dated}}
