-- Rows shaped like the balance comparison's result (the 37 columns, their types and their
-- texts as the statement returns them), for the conference report benchmark.
--   psql -v rows=50000 -f rows.sql
-- Deterministic: every figure is a hash of the row number. About one row in seven differs
-- between the two sides, as the statement's DIF rows do.
DROP TABLE IF EXISTS conference_rows;
-- The statement's C/D column: "C" for a credit, "D" for a debit, a blank for zero.
CREATE FUNCTION pg_temp.sinal(valor numeric) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN valor > 0 THEN 'C' WHEN valor < 0 THEN 'D' ELSE ' ' END $$;
CREATE TABLE conference_rows AS
WITH base AS (
    SELECT n,
           (10000 + n)::numeric AS codigo,
           (ARRAY['Comércio de Alimentos', 'Distribuidora de Bebidas', 'Indústria Metalúrgica',
                  'Transportes Rodoviários', 'Materiais de Construção', 'Auto Peças'])[1 + n % 6]
               || ' ' || (ARRAY['São João', 'Paraná', 'Três Irmãos', 'Nova Esperança',
                                'do Vale'])[1 + (n / 6) % 5]
               || ' ' || n || (ARRAY[' Ltda', ' S.A.', ' ME', ' EIRELI'])[1 + n % 4] AS razao_social,
           round((abs(hashint4(n * 11)) % 50000000)::numeric / 100 - 100000, 2) AS anterior,
           round((abs(hashint4(n * 13)) % 20000000)::numeric / 100, 2) AS credito,
           round((abs(hashint4(n * 17)) % 20000000)::numeric / 100, 2) AS debito,
           CASE WHEN n % 7 = 0 THEN round((abs(hashint4(n * 19)) % 100000)::numeric / 100, 2)
                ELSE 0 END AS desvio
      FROM generate_series(1, :rows) AS n
), sides AS (
    SELECT n, codigo, razao_social,
           anterior AS ant_fin, credito AS cred_fin, debito AS deb_fin,
           anterior + credito - debito AS at_fin,
           anterior + desvio AS ant_con, credito AS cred_con, debito - desvio AS deb_con,
           anterior + credito - debito + 2 * desvio AS at_con
      FROM base
), signed AS (
    SELECT s.*,
           sum(at_fin) OVER () AS at_fin_total,
           sum(at_con) OVER () AS at_con_total,
           sum(ant_fin) OVER () AS ant_fin_total,
           sum(ant_con) OVER () AS ant_con_total
      FROM sides s
)
SELECT n AS linha,
       codigo AS "CODIGO",
       razao_social AS "RAZAO_SOCIAL",
       ant_fin AS "VALOR_ANTERIOR_FINANCEIRO",
       cred_fin AS "VALOR_CREDITO_FINANCEIRO",
       deb_fin AS "VALOR_DEBITO_FINANCEIRO",
       at_fin AS "VALOR_ATUAL_FINANCEIRO",
       pg_temp.sinal(ant_fin) AS "SINAL_ANTERIOR_FINANCEIRO",
       pg_temp.sinal(at_fin) AS "SINAL_ATUAL_FINANCEIRO",
       pg_temp.sinal(ant_fin_total) AS "SINAL_TOTAL_ANT_FINANCEIRO",
       pg_temp.sinal(at_fin_total) AS "SINAL_TOTAL_AT_FINANCEIRO",
       codigo AS "CODIGO_ANALITICO",
       ant_con AS "VALOR_ANTERIOR_CONTABIL",
       cred_con AS "VALOR_CREDITO_CONTABIL",
       deb_con AS "VALOR_DEBITO_CONTABIL",
       at_con AS "VALOR_ATUAL_CONTABIL",
       pg_temp.sinal(ant_con) AS "SINAL_ANTERIOR_CONTABIL",
       pg_temp.sinal(at_con) AS "SINAL_ATUAL_CONTABIL",
       pg_temp.sinal(ant_con_total) AS "SINAL_TOTAL_ANT_CONTABIL",
       pg_temp.sinal(at_con_total) AS "SINAL_TOTAL_AT_CONTABIL",
       CASE WHEN ant_fin <> ant_con OR deb_fin <> deb_con OR cred_fin <> cred_con
                 OR at_fin <> at_con THEN 'DIF' ELSE 'OK' END AS "STATUS",
       CASE WHEN at_fin <> at_con THEN 'DIF' ELSE 'OK' END AS "STATUS_SALDO",
       at_fin - at_con AS "DIFERENCA_SALDO",
       CAST(SESSION_USER AS TEXT) AS "USUARIO",
       CASE WHEN at_fin = 0 THEN pg_temp.sinal(at_con)
            ELSE pg_temp.sinal(at_fin - at_con)
       END AS "SINAL_DIFERENCA_SALDO",
       at_fin_total AS "VALOR_ATUAL_FINANCEIRO_TOTAL",
       at_con_total AS "VALOR_ATUAL_CONTABIL_TOTAL",
       at_fin_total - at_con_total AS "DIFERENCA_SALDO_TOTAL",
       pg_temp.sinal(at_fin_total) AS "SINAL_DIF_FINANCEIRO_TOTAL",
       pg_temp.sinal(at_con_total) AS "SINAL_DIF_CONTABIL_TOTAL",
       pg_temp.sinal(at_fin_total - at_con_total) AS "SINAL_DIFERENCA_SALDO_TOTAL",
       cred_fin - cred_con AS "DIFF_CREDITO",
       deb_fin - deb_con AS "DIFF_DEBITO",
       ant_fin - ant_con AS "DIFF_VALOR_INICIO",
       at_fin - at_con AS "DIFF_VALOR_FINAL",
       pg_temp.sinal(ant_fin - ant_con) AS "SINAL_DIFF_VALOR_INICIO",
       pg_temp.sinal(at_fin - at_con) AS "SINAL_DIFF_VALOR_FINAL",
       (ARRAY['Cliente', 'Fornecedor', 'Cliente', 'Ambos'])[1 + n % 4] AS "TIPO"
  FROM signed;
CREATE INDEX ON conference_rows (linha);
ANALYZE conference_rows;
