-- The movements of the period, P3 to P10.
{{payables/p3}}
UNION ALL
{{payables/p4}}
UNION ALL
{{payables/p5}}
UNION ALL
{{payables/p6_title}}
UNION ALL
{{payables/p6_undated}}
UNION ALL
{{payables/p6_dated}}
UNION ALL
{{payables/p7}}
UNION ALL
{{payables/p8}}
UNION ALL
{{payables/p9}}
UNION ALL
{{payables/p10}}
