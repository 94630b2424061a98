-- Lower bound for the balance comparison: read, and sum, the rows the statement must look
-- at for the company scope and the period, with nothing else: the titles issued in the
-- period or open at its end, their settlements, instructions, cost lines and occurrences
-- in the period, the carriers' items, and the analytic balances up to the end date.
WITH scope AS (
    SELECT f.codigo_empresa_filial AS codigo_empresa
      FROM talor_fis.filial f
     WHERE f.codigo_empresa = :CODIGO_EMPRESA
       AND f.id_filial IN (SELECT numero FROM talor.clausula_in WHERE chave = 4)
    UNION
    SELECT :CODIGO_EMPRESA
)
SELECT (SELECT count(*) + coalesce(sum(t.valor), 0) FROM talor_fin.titulo_receber t
         WHERE t.codigo_empresa IN (SELECT codigo_empresa FROM scope) AND t.data_emissao <= :DATA_FINAL
           AND (t.data_emissao >= :DATA_INICIAL OR t.data_baixa > :DATA_FINAL OR t.data_baixa IS NULL))
     + (SELECT count(*) + coalesce(sum(r.valor_bruto), 0) FROM talor_fin.recebimento_titulo r
          JOIN talor_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber
         WHERE r.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) + coalesce(sum(r.valor_bruto), 0) FROM talor_fin.recebimento_titulo_cheque r
          JOIN talor_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber
         WHERE r.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) + coalesce(sum(r.valor_bruto), 0) FROM talor_fin.recebimento_fatura r
          JOIN talor_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber
         WHERE r.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) FROM talor_fin.instrucao_titulo i
          JOIN talor_fin.titulo_receber t ON t.sequencial_titulo_receber = i.sequencial_titulo_receber
         WHERE i.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) + coalesce(sum(coalesce(c.valor, t.valor)), 0) FROM talor_fin.titulo_pagar t
          LEFT JOIN talor_fin.custo_titulo_pagar c ON c.sequencial_titulo_pagar = t.sequencial_titulo_pagar
         WHERE t.codigo_empresa IN (SELECT codigo_empresa FROM scope) AND t.data_emissao <= :DATA_FINAL
           AND (t.data_emissao >= :DATA_INICIAL OR t.data_baixa > :DATA_FINAL OR t.data_baixa IS NULL))
     + (SELECT count(*) + coalesce(sum(p.valor_bruto), 0) FROM talor_fin.pagamento_titulo p
          JOIN talor_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
         WHERE p.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) + coalesce(sum(p.valor_bruto), 0) FROM talor_fin.pagamento_fatura p
          JOIN talor_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
         WHERE p.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) FROM talor_fin.historico_ocorrencia h
          JOIN talor_fin.titulo_pagar t ON t.sequencial_titulo_pagar = h.sequencial_titulo_pagar
         WHERE h.data BETWEEN :DATA_INICIAL AND :DATA_FINAL AND t.codigo_empresa IN (SELECT codigo_empresa FROM scope))
     + (SELECT count(*) + coalesce(sum(e.valor), 0) FROM talor_ven.conta_corrente_entidade e
         WHERE e.codigo_empresa IN (SELECT codigo_empresa FROM scope) AND e.data BETWEEN :DATA_INICIAL AND :DATA_FINAL)
     + (SELECT count(*) + coalesce(sum(s.saldo_atual + s.total_credito - s.total_debito), 0)
          FROM talor_fis.saldo_conta s
          JOIN talor_fis.conta_contabil cc ON cc.codigo_conta_contabil = s.codigo_conta_contabil
         WHERE cc.codigo_empresa = :CODIGO_EMPRESA AND s.data <= :DATA_FINAL) AS total
