-- The movements of the period, R2 to R7.
{{receivables/r2}}
UNION ALL
{{receivables/r3}}
UNION ALL
{{receivables/r4}}
UNION ALL
{{receivables/r5}}
UNION ALL
{{receivables/r6}}
UNION ALL
{{receivables/r7}}
