-- The WITH entries every receivable branch shares, each read once per statement.
-- The company scope, planned and read once per side instead of once per branch.
EMPRESA_ESCOPO AS MATERIALIZED (
    {{company_scope}}
),
-- The titles every receivable branch leaves out, read once per statement instead of once
-- per branch.
TITULO_RECEBER_CANCELADO AS MATERIALIZED (
    {{receivables/cancelled_titles}}
)
