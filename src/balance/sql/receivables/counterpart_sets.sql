-- The WITH entries of the receivable branches when they read few titles (one counterpart's,
-- or every counterpart's of one day): each title is looked up in its invoice link, where
-- gathering the company's cancelled titles first took about 0.05 s every time.
EMPRESA_ESCOPO AS MATERIALIZED (
    {{company_scope}}
),
TITULO_RECEBER_CANCELADO AS NOT MATERIALIZED (
    {{receivables/cancelled_titles}}
)
