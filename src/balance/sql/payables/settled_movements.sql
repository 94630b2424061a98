-- The payable movement rows of the payments, the advances settled by entry notes and the
-- freight carriers' items of the period (P4, P5, P7 to P10): the comparison in parts reads
-- them apart from the others, on a connection of their own.
WITH
{{payables/shared_sets}}
{{payables/p4}}
UNION ALL
{{payables/p5}}
UNION ALL
{{payables/p7}}
UNION ALL
{{payables/p8}}
UNION ALL
{{payables/p9}}
UNION ALL
{{payables/p10}}
