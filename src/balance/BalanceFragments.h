#pragma once

#include <QList>
#include <QString>

// Named pieces of SQL from which the balance comparison statement (and the divergence
// detail statement, which reuses its movement branches) is composed once per process.
// Every piece is fixed text: values reach it only as the statement's named parameters,
// lists only through the key-set table.
namespace finctb::balance::fragments {

// "(SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = n)"
QString keySet(int key);

// sign(x): 'C' for a positive amount, 'D' for a negative one, a blank otherwise.
QString sign(const QString& expression);

// A lateral FROM item CV whose column FATOR is the factor from currency x to the national
// currency at :DATA_BASE, side 'R' (receivables) or 'P' (payables). Append it to a FROM
// list after the table that holds x.
QString conversionFactor(const QString& currency, char side);

// The company scope: a derived table with id_filial, codigo_empresa,
// codigo_empresa_filial, codigo_filial, one row per company of :CODIGO_EMPRESA and the
// branches of key set 4. Each side of the statement defines it once, as EMPRESA_ESCOPO.
QString companyScope();

// The account rule for analytic origin ('DAC' or 'DAF') and the counterpart expression;
// reads MOV.CONTA_CONTABIL.
QString accountRule(const QString& origin, const QString& counterpart);

// Which statement a movement row serves: the balance comparison, or the divergence
// detail, whose rows also carry the document and the financial origin code and come out
// of the projections per movement instead of per counterpart.
enum class Purpose
{
    Comparison,
    Detail
};

// One movement branch: a SELECT whose columns are `lead`, then optional extra columns
// (the detail statement puts its document and origin code there), then `trail`.
struct Branch
{
    QString name; // "R1" ... "R7", "P1" ... "P10"
    bool distinct = false;
    QString lead;       // up to and including the title sequence number
    QString trail;      // the remaining columns
    QString sources;    // the FROM list
    QString conditions; // the WHERE conditions
    // The detail's columns DOCUMENTO (an expression over the branch's sources) and
    // ORIGEM_FINANCEIRO (a text code, '1' to '14'), and the sources and conditions it
    // adds (R4 reads the cheque behind the receipt).
    QString document{};
    QString originCode{};
    QString detailSources{};
    QString detailConditions{};
    QString select(const QString& extraColumns = {}, const QString& extraSources = {},
                   const QString& extraConditions = {}) const;
    QString select(Purpose purpose) const;
};

// R1 to R7, in statement order. Columns: TIPO, TIPO_LIQUIDACAO,
// SEQUENCIAL_TITULO_RECEBER | CONTA_CONTABIL, ORIGEM, ID_INTEGRACAO_CONTABIL,
// CODIGO_CLIENTE, DATA, DATA_EMISSAO, VALOR.
QList<Branch> receivableBranches();

// P1 to P10, in statement order. Columns: ABATIMENTO, TIPO, SEQUENCIAL_TITULO_PAGAR |
// CONTA_CONTABIL, ORIGEM, CODIGO_FORNECEDOR, DATA, DATA_EMISSAO, VALOR; P1 and P2 add
// a tenth column (DATA_BAIXA) and are only used through payableMovements().
QList<Branch> payableBranches();

// The receivable movement rows: R1 UNION ALL ... R7, after a WITH clause naming the titles
// the branches leave out. For the detail each row has DOCUMENTO and ORIGEM_FINANCEIRO
// after the title sequence number.
QString receivableMovements(Purpose purpose = Purpose::Comparison);
// The payable movement rows: (P1 UNION ALL P2 with a positive amount) UNION ALL P3 ... P10,
// after a WITH clause naming the titles and entry invoices the branches leave out.
QString payableMovements(Purpose purpose = Purpose::Comparison);

// Projections of the movement rows with their row filters, the account rule and (payables)
// the conversion exclusion. For the comparison, per counterpart: CODIGO, RAZAO_SOCIAL and
// the sums of VALOR_DEBITO, VALOR_CREDITO and the closing amount. For the detail, per movement:
// SEQUENCIAL_TITULO_RECEBER (the receivable's or the payable's), DOCUMENTO, ORIGEM (null),
// ORIGEM_FINANCEIRO, DATA, CONTA_CONTABIL, VALOR_DEBITO, VALOR_CREDITO, VALOR_ATUAL, and
// nulls for the ledger's VALOR_DEBITO_CONTABIL, VALOR_CREDITO_CONTABIL, ORIGEM_ANALITICA,
// CODIGO_ANALITICO, CODIGO_CONTA_DEBITO and CODIGO_CONTA_CREDITO.
QString receivableProjection(Purpose purpose = Purpose::Comparison);
QString payableProjection(Purpose purpose = Purpose::Comparison);

// Per counterpart: the financial figures (result columns 1 to 6) and the accounting figures.
QString financialFigures();
QString accountingFigures();

} // namespace finctb::balance::fragments
