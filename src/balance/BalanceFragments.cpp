/*
 * Builds the PostgreSQL text that sets each counterpart's financial movements beside its ledger
 * balances; nothing here runs a query, and values stay as named bind parameters. The two branch
 * builders return lists of Branch, which the movement functions render and union under a WITH list
 * of shared companies and exclusions. The projections turn that union into debit, credit and
 * closing amounts, and financialFigures joins both sides and derives the opening amount.
 * accountingFigures reads the ledger on its own, with the same sign convention. Purpose travels
 * down the whole path and decides whether rows are summed per counterpart or listed with document
 * and origin code.
 */
#include "balance/BalanceFragments.h"

#include <QStringList>
#include <map>
#include <utility>

namespace finctb::balance::fragments {

namespace {

// The outer parentheses belong to the value: permittedCompany writes ARRAY directly in front of
// it, which gives the ARRAY(SELECT ...) constructor.
const QString kPermitted =
    QStringLiteral("(SELECT X.CODIGO_EMPRESA FROM TALOR.EMPRESAS_PERMITIDAS X)");

// Limits a column to one counterpart, or to none in particular when the parameter is 0. With 42
// the test becomes column = 42; with 0 the column is compared with itself, which holds for any
// non-null value. A row whose column is null passes in neither case.
QString counterpartFilter(const QString& column)
{
    return QStringLiteral(
               "%1 = CASE WHEN :CODIGO_FAVORECIDO = 0 THEN %1 ELSE :CODIGO_FAVORECIDO END")
        .arg(column);
}

// The title filters on small host tables (the user's permitted companies, the kinds that
// are posted) are arrays read once per statement rather than joins: the same rows, and
// each branch leaves the planner three relations fewer to order.
QString permittedCompany(const QString& column)
{
    // Both places are filled by one arg call, so text put in for the first is not searched again
    // for further place markers.
    return QStringLiteral("%1 = ANY (ARRAY%2)").arg(column, kPermitted);
}

// The posted kinds, narrowed to the listed ones when kinds are listed.
QString kindRule()
{
    // With :ESPECIE_TITULO at 0 the array holds every kind with CONTABILIZAR = 1; at 1 it holds
    // only those also listed under key 3, so an empty list lets no title through. Any other value
    // empties the array as well. The text carries no leading AND because it opens the WHERE
    // conditions of both sides.
    return QStringLiteral(
               "T.SEQUENCIAL_ESPECIE_TITULO = ANY (ARRAY(SELECT E.SEQUENCIAL_ESPECIE_TITULO"
               "\n      FROM TALOR_FIN.ESPECIE_TITULO E"
               "\n     WHERE E.CONTABILIZAR = 1"
               "\n       AND (((:ESPECIE_TITULO = 1) AND (E.SEQUENCIAL_ESPECIE_TITULO IN %1))"
               " OR (:ESPECIE_TITULO = 0))))")
        .arg(keySet(3));
}

// 'S' keeps titles of any origin and 'N' leaves out origin 'A'. Comparing ORIGEM with itself is
// still a test: a null ORIGEM fails it, just as it fails the <> in the other half, so both
// settings treat such a title alike.
const QString kAdvanceRule = QStringLiteral("(((:ADIANTAMENTO = 'S') AND (T.ORIGEM = T.ORIGEM)) "
                                            "OR ((:ADIANTAMENTO = 'N') AND (T.ORIGEM <> 'A')))");
// The counterpart of the rule above: it selects exactly the 'A' titles that 'N' leaves out there.
// With 'S' it is false for every row, so the branches built on it then return nothing and a title
// is not taken by both rules.
const QString kReversedAdvanceRule = QStringLiteral("((:ADIANTAMENTO = 'N') AND (T.ORIGEM = 'A'))");

// Gives the conditions with which every receivable branch begins; the branches append their own
// with a leading newline and AND. It expects the title under alias T and the scope under EMP, and
// it reads TITULO_RECEBER_CANCELADO, which exists only inside the WITH list that
// receivableMovements puts in front. When :CLIENTE is not 1 the side stays in the statement but
// yields no rows.
QString receivableConditions()
{
    return QStringList{
        kindRule(),
        QStringLiteral("AND :CLIENTE = 1"),
        QStringLiteral("AND ") + permittedCompany(QStringLiteral("T.CODIGO_EMPRESA")),
        QStringLiteral("AND ") + permittedCompany(QStringLiteral("T.CODIGO_EMPRESA_LOCAL")),
        QStringLiteral("AND T.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA"),
        QStringLiteral("AND ") + counterpartFilter(QStringLiteral("T.CODIGO_CLIENTE")),
        QStringLiteral("AND T.ORIGEM NOT IN ('T','P')"),
        QStringLiteral("AND ") + kAdvanceRule,
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM TITULO_RECEBER_CANCELADO X"),
        QStringLiteral("     WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)"),
    }
        .join(u'\n');
}

// The titles every receivable branch leaves out, read once per statement instead of once
// per branch: those tied to a cancelled or denied sales invoice.
const QString kCancelledReceivables = QStringLiteral(
    "TITULO_RECEBER_CANCELADO AS MATERIALIZED (\n"
    "    SELECT RT.SEQUENCIAL_TITULO_RECEBER\n"
    "      FROM TALOR_FIN.RELACIONAMENTO_TITULO_RECEBER RT, TALOR_MAT.NOTA_SAIDA NS,\n"
    "           TALOR_NFE.NOTA_FISCAL NF\n"
    "     WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "       AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
    "       AND NF.SITUACAO IN ('C','G'))\n");

// Gives the conditions shared by the branches that read payable titles, under the same aliases as
// the receivable ones. The flag picks which advance rule applies, so a title goes either to the
// ordinary branches or to the invoice branches P7 and P8. The two cancelled lists it names come
// from kCancelledPayables.
QString payableConditions(bool reversedAdvance)
{
    return QStringList{
        kindRule(),
        QStringLiteral("AND :FORNECEDOR = 1"),
        QStringLiteral("AND T.SITUACAO_APROVACAO <> 'R'"),
        QStringLiteral("AND ") + permittedCompany(QStringLiteral("T.CODIGO_EMPRESA")),
        QStringLiteral("AND ") + permittedCompany(QStringLiteral("T.CODIGO_EMPRESA_LOCAL")),
        QStringLiteral("AND T.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA"),
        QStringLiteral("AND T.ORIGEM NOT IN ('T','P')"),
        // The counterpart is the supplier or the favoured party (CODIGO_FORNECEDOR below); the
        // projection keeps only the one asked for. Naming both here lets their indexes apply.
        QStringLiteral("AND (:CODIGO_FAVORECIDO = 0 OR T.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO"
                       " OR T.CODIGO_FAVORECIDO = :CODIGO_FAVORECIDO)"),
        QStringLiteral("AND ") + (reversedAdvance ? kReversedAdvanceRule : kAdvanceRule),
        // No cancelled entry invoice, through the due dates or named by the title: the two
        // halves of one test, as two anti-joins PostgreSQL can hash.
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM TITULO_PAGAR_CANCELADO X"),
        QStringLiteral("     WHERE X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"),
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM NOTA_ENTRADA_CANCELADA X"),
        QStringLiteral("     WHERE X.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA)"),
    }
        .join(u'\n');
}

// What every payable branch leaves out, read once per statement instead of once per
// branch: the entry invoices cancelled or denied, and the titles their due dates name.
const QString kCancelledPayables =
    QStringLiteral("NOTA_ENTRADA_CANCELADA AS MATERIALIZED (\n"
                   "    SELECT NE.SEQUENCIAL_NOTA_ENTRADA\n"
                   "      FROM TALOR_MAT.NOTA_ENTRADA NE, TALOR_NFE.NOTA_FISCAL NF\n"
                   "     WHERE NF.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL\n"
                   "       AND NF.SITUACAO IN ('C','G')),\n"
                   "TITULO_PAGAR_CANCELADO AS MATERIALIZED (\n"
                   "    SELECT VN.SEQUENCIAL_TITULO_PAGAR\n"
                   "      FROM TALOR_MAT.VENCIMENTOS_NOTA VN, NOTA_ENTRADA_CANCELADA X\n"
                   "     WHERE VN.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA)\n");

// The companies of the scope, planned and read once per side instead of once per branch.
const QString kScopeName = QStringLiteral("EMPRESA_ESCOPO");

// A side's WITH list: the scope, then what its branches leave out.
QString sideDefinitions(const QString& leftOut)
{
    // A comma follows the scope, so leftOut must hold at least one complete definition, without
    // its own WITH and without a trailing comma. Order inside leftOut counts too: a plain WITH
    // item sees only the items before it, which is why NOTA_ENTRADA_CANCELADA comes ahead of
    // TITULO_PAGAR_CANCELADO.
    return QStringLiteral("WITH %1 AS MATERIALIZED %2,\n").arg(kScopeName, companyScope()) +
           leftOut;
}

// Share of one cost line in its title. A title of amount 0 shares nothing (instead of
// failing the whole statement with a division by zero).
const QString kShare = QStringLiteral("(CASE WHEN C.VALOR IS NULL THEN 1 WHEN T.VALOR = 0 THEN 0 "
                                      "ELSE (((C.VALOR * 100) / T.VALOR) / 100) END)");

// The host switch is read once per statement (a scalar subquery), not once per title with
// a favoured party: the function reads a table and is never inlined.
const QString kSupplier =
    QStringLiteral("CASE WHEN (T.CODIGO_FAVORECIDO IS NOT NULL)"
                   " AND ((SELECT TALOR.VISUALIZA_FORNECEDOR_FAVORECID()) = 1)"
                   " THEN T.CODIGO_FAVORECIDO ELSE T.CODIGO_FORNECEDOR END CODIGO_FORNECEDOR");

// Freight link (X1): titles tied to a freight-carrier current-account item.
const QString kFreightLink =
    QStringLiteral("AND NOT EXISTS (SELECT 1\n"
                   "      FROM TALOR_VEN.CONTA_CORRENTE_ENTIDADE CE, TALOR_FRO.TIPO_DESPESA TD\n"
                   "     WHERE CE.SEQUENCIAL_TIPO_DESPESA = TD.SEQUENCIAL_TIPO_DESPESA\n"
                   "       AND CE.TIPO = 'FV'\n"
                   "       AND TD.CONTABILIZAR = 1\n"
                   "       AND COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1\n"
                   "       AND CE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)");

// Excluded kind (X2): the kind named by the accounting parameter.
const QString kExcludedKind = QStringLiteral(
    "AND NOT EXISTS (SELECT 1\n"
    "      FROM TALOR_FIN.ESPECIE_TITULO ES\n"
    "     WHERE ES.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "       AND ES.SEQUENCIAL_ESPECIE_TITULO IN (COALESCE(CAST((SELECT PC.VALOR_C\n"
    "              FROM TALOR_FIS.PARAMETRO_CONTABIL PC\n"
    "             WHERE PC.NOME LIKE 'v$especie_nao_contabiliza_entrada_titulo_avulso#%'\n"
    "               AND PC.VALOR_C IS NOT NULL) AS NUMERIC), 0)))");

// Decides which cost-line shares are worth a row. A share that rounds above zero passes; one that
// rounds to exactly zero passes only while its title is unsettled or was settled no earlier than
// the period's first day. For a period from 1 March the date must be later than 28 February (29 in
// a leap year). A negative share is dropped.
QString zeroShareRule()
{
    // The share needs aliases T and C. A cost line of 30 in a title of 120 gives 30 * 100 / 120 /
    // 100 = 0.25, and 120 * 0.25 rounds to 30.00. A title without cost lines meets a null C.VALOR,
    // has share 1 and so keeps its whole amount.
    return QStringLiteral("AND ((ROUND(T.VALOR * %1, 2) > 0) OR ((ROUND(T.VALOR * %1, 2) = 0)"
                          " AND ((T.DATA_BAIXA > (:DATA_INICIAL - 1)) OR (T.DATA_BAIXA IS NULL))))")
        .arg(kShare);
}

// Supplier account: the supplier's own or the company's parameter for it.
QString supplierAccount(const QString& company)
{
    // The company is passed as an SQL expression because callers hold it under different aliases;
    // the supplier must be under F. The result is null when neither place names an account, and
    // two parameter rows for one company and supplier would fail the statement.
    return QStringLiteral("COALESCE(F.CODIGO_CONTA_CONTABIL, (SELECT FO.CODIGO_CONTA_CONTABIL"
                          " FROM TALOR_FIS.PARAMETRO_FORNECEDOR FO WHERE FO.CODIGO_EMPRESA = %1"
                          " AND FO.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR))")
        .arg(company);
}

// Starts at the operator, so a column has to stand directly before it. Both end dates belong to
// the period.
const QString kInPeriod = QStringLiteral("BETWEEN :DATA_INICIAL AND :DATA_FINAL");

// Carrier current-account items of one operation ('D' debits, 'C' credits).
QString carrierItems(const QString& operation, const QString& accountName)
{
    // Returns a complete FROM text: a derived table W that already holds the filters, then the
    // account join. That is why the branches using it have no conditions of their own beyond TRUE.
    // accountName is both the alias given to the supplier's account inside W and the column read
    // from W outside, so the two uses must stay the same. The left join keeps an item whose
    // account is null or unknown.
    return QStringList{
        QStringLiteral("(SELECT E.DATA, E.VALOR, %1 %2, F.CODIGO_FORNECEDOR")
            .arg(supplierAccount(QStringLiteral("FI.CODIGO_EMPRESA")), accountName),
        QStringLiteral("   FROM TALOR_FRO.TIPO_DESPESA TD, TALOR_VEN.ENTIDADE ENT, "
                       "TALOR_FIN.ESPECIE_COMISSAO ES,"),
        QStringLiteral("        TALOR_VEN.CONTA_CORRENTE_ENTIDADE E, TALOR_MAT.FORNECEDOR F, %1 FI")
            .arg(kScopeName),
        QStringLiteral("  WHERE E.CODIGO_EMPRESA = FI.CODIGO_EMPRESA"),
        QStringLiteral("    AND ") + permittedCompany(QStringLiteral("E.CODIGO_EMPRESA")),
        QStringLiteral("    AND E.TIPO = 'FV'"),
        QStringLiteral("    AND E.SEQUENCIAL_TIPO_DESPESA = TD.SEQUENCIAL_TIPO_DESPESA"),
        QStringLiteral("    AND ES.SEQUENCIAL_ESPECIE_COMISSAO = E.SEQUENCIAL_ESPECIE_COMISSAO"),
        QStringLiteral("    AND TD.CONTABILIZAR = 1"),
        QStringLiteral("    AND COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1"),
        QStringLiteral("    AND E.ID_ENTIDADE = ENT.ID_ENTIDADE"),
        QStringLiteral("    AND E.ID_ENTIDADE = F.ID_ENTIDADE"),
        QStringLiteral("    AND E.DATA BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
        QStringLiteral("    AND :FORNECEDOR = 1"),
        QStringLiteral("    AND ES.OPERACAO = '%1') W").arg(operation),
        QStringLiteral("  LEFT JOIN TALOR_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = W.%1")
            .arg(accountName),
    }
        .join(u'\n');
}

// Conditions on an analytic balance row of the company's accounts, common to every
// accounting read. The accounts and the branches are arrays rather than joins: the scan
// then keeps the balance key's index order, which the opening balances read in one pass.
QString balanceConditions(const QString& s)
{
    // The argument is the alias of the balance table. accountingFigures uses this text for the
    // period's movements and again for the opening balances, so both halves cover the same
    // accounts, branches and counterparts. A balance without a branch counts as branch 0 and is
    // read only if key 4 lists 0. Customers go with 'DAC' and suppliers with 'DAF', each switched
    // by its own parameter.
    return QStringList{
        QStringLiteral("%1.CODIGO_CONTA_CONTABIL = ANY (ARRAY(SELECT CC.CODIGO_CONTA_CONTABIL")
            .arg(s),
        QStringLiteral("      FROM TALOR_FIS.CONTA_CONTABIL CC"),
        QStringLiteral("     WHERE CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("       AND ((:CONTA = 0) OR ((:CONTA = 1) AND (CC.CONTA IN %1)))))")
            .arg(keySet(1)),
        QStringLiteral("AND COALESCE(%1.ID_FILIAL, 0) = ANY (ARRAY%2)").arg(s, keySet(4)),
        QStringLiteral(
            "AND ((:CLIENTE = 1 AND %1.ORIGEM_ANALITICA = 'DAC') OR (:FORNECEDOR = 1 AND "
            "%1.ORIGEM_ANALITICA = 'DAF'))")
            .arg(s),
        QStringLiteral("AND ") + counterpartFilter(s + QStringLiteral(".CODIGO_ANALITICO")),
    }
        .join(u'\n');
}

// A number as the host's TO_CHAR writes it: its digits, without trailing decimal zeros.
QString numberText(const QString& number)
{
    // For example 1200.00 becomes 1200 and 12.50 becomes 12.5. A null stays null, which the
    // callers need: their COALESCE then moves on to the next candidate.
    return QStringLiteral("CAST(TRIM_SCALE(%1) AS TEXT)").arg(number);
}

// The detail's document of an issued or open receivable: the number of its sales invoice,
// else the title number. More than one invoice fails the statement, as a single-row
// subquery does.
QString salesInvoiceDocument()
{
    // The subquery is tied to the current title through T. Because the electronic invoice is
    // joined as well, a sales invoice without one gives no row, and the title number is used
    // instead.
    return QStringList{
        QStringLiteral("COALESCE((SELECT ") + numberText(QStringLiteral("NS.NOTA_SAIDA")),
        QStringLiteral("             FROM TALOR_FIN.RELACIONAMENTO_TITULO_RECEBER RT, "
                       "TALOR_MAT.NOTA_SAIDA NS, TALOR_NFE.NOTA_FISCAL NF"),
        QStringLiteral("            WHERE RT.SEQUENCIAL_TITULO_RECEBER = "
                       "T.SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("              AND RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"),
        QStringLiteral("              AND NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL), "
                       "T.NUMERO_TITULO)"),
    }
        .join(u'\n');
}

// The detail's document of an issued or open payable: the entry invoice that its due dates
// name, else the one the title names, else the title number.
QString entryInvoiceDocument()
{
    // COALESCE tries the candidates in this order and stops at the first that is not null, so the
    // title's own invoice is looked up only when the due dates name none. The first subquery must
    // find at most one invoice row: a title named by two due dates fails the statement.
    return QStringList{
        QStringLiteral("COALESCE((SELECT ") + numberText(QStringLiteral("NE.NOTA_ENTRADA")),
        QStringLiteral(
            "             FROM TALOR_MAT.VENCIMENTOS_NOTA VN, TALOR_MAT.NOTA_ENTRADA NE"),
        QStringLiteral("            WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"),
        QStringLiteral("              AND VN.SEQUENCIAL_NOTA_ENTRADA = "
                       "NE.SEQUENCIAL_NOTA_ENTRADA),"),
        QStringLiteral("         (SELECT ") + numberText(QStringLiteral("NE.NOTA_ENTRADA")),
        QStringLiteral("            FROM TALOR_MAT.NOTA_ENTRADA NE"),
        QStringLiteral("           WHERE NE.SEQUENCIAL_NOTA_ENTRADA = "
                       "T.SEQUENCIAL_NOTA_ENTRADA),"),
        QStringLiteral("         T.NUMERO_TITULO)"),
    }
        .join(u'\n');
}

// Sets the detail's document and origin code of the branches, by name.
void describeForDetail(QList<Branch>& branches,
                       const std::map<QString, std::pair<QString, QString>>& documents)
{
    // Changes the list in place through references, so it has to run before the list is returned.
    // Branches that share a name, such as the three called P6, receive the same document and code.
    for (Branch& branch : branches) {
        // at throws std::out_of_range for a name that is not in the map. A new branch therefore
        // needs an entry here even if only the comparison is wanted, since the builders do this
        // for both purposes.
        const auto& [document, code] = documents.at(branch.name);
        branch.document = document;
        branch.originCode = code;
    }
}

// Joins the selects by position, so they must agree in number, order and type of columns, and the
// first one gives the result its column names. UNION without ALL would merge two movements that
// happen to be equal and lose an amount.
QString unionAll(const QStringList& selects)
{
    return selects.join(QStringLiteral("\nUNION ALL\n"));
}

} // namespace

// Gives the list of numbers stored under one key as a bracketed subquery, usable after IN and
// after ARRAY alike. In this code key 1 limits accounts, key 3 title kinds and key 4 branches. The
// rows are read when the statement runs, so they must be in place by then; a key without rows
// matches nothing.
QString keySet(int key)
{
    return QStringLiteral("(SELECT NUMERO FROM TALOR.CLAUSULA_IN WHERE CHAVE = %1)").arg(key);
}

// Gives the letter for a signed amount: above zero is 'C', below zero is 'D'. Zero gives a blank,
// and so does null, since neither comparison is then true. The expression is written into the text
// twice, so one with operators that bind more loosely than > needs its own brackets.
QString sign(const QString& expression)
{
    return QStringLiteral("CASE WHEN %1 > 0 THEN 'C' WHEN %1 < 0 THEN 'D' ELSE ' ' END")
        .arg(expression);
}

// Returns one FROM item called CV whose FATOR multiplies an amount. It has to follow the table
// that holds the currency, because LATERAL only sees earlier items. The inner SELECT has no FROM
// and so gives exactly one row, which means that adding it neither drops nor repeats movements.
// The side is 'R' for receivables and 'P' for payables.
QString conversionFactor(const QString& currency, char side)
{
    // A fenced lateral subquery rather than the call in the amount: PostgreSQL then caches
    // the factor per currency (a memoized nested loop) and calls the host function once
    // per distinct currency instead of once per movement row and again in pushed-down
    // filters.
    return QStringLiteral("LATERAL (SELECT TALOR_FIN.CONVERSAO_MOEDAS(%1, (SELECT MOEDA_NACIONAL "
                          "FROM TALOR.CONFIG_TALOR), :DATA_BASE, '%2') FATOR OFFSET 0) CV")
        .arg(currency)
        .arg(QLatin1Char(side));
}

// Collects the companies whose titles belong to the selected one: those of its listed branches
// with COLIGADA = 0, its own listed branch rows with COLIGADA = 1, and the company itself, which
// stays in scope whatever key 4 lists. The grouping leaves one row per company. If company 5 comes
// once with branch 12 and once with the constant 0, the minimum gives 5 with branch 0. Each MIN is
// taken separately, so the columns of one row may come from different branches.
QString companyScope()
{
    // The three parts may name one company more than once (a branch row for the company
    // itself, two branch rows of one company); it counts once, or its titles would too.
    return QStringList{
        QStringLiteral("(SELECT MIN(SC.ID_FILIAL) ID_FILIAL, SC.CODIGO_EMPRESA,"),
        QStringLiteral("        MIN(SC.CODIGO_EMPRESA_FILIAL) CODIGO_EMPRESA_FILIAL, "
                       "MIN(SC.CODIGO_FILIAL) CODIGO_FILIAL"),
        QStringLiteral("   FROM (SELECT F.ID_FILIAL, F.CODIGO_EMPRESA_FILIAL CODIGO_EMPRESA,"),
        QStringLiteral("                F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL"),
        QStringLiteral("           FROM TALOR_FIS.FILIAL F"),
        QStringLiteral("          WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA AND F.COLIGADA = 0"),
        QStringLiteral("            AND F.ID_FILIAL IN %1").arg(keySet(4)),
        QStringLiteral("         UNION ALL"),
        QStringLiteral("         SELECT F.ID_FILIAL, F.CODIGO_EMPRESA_FILIAL CODIGO_EMPRESA,"),
        QStringLiteral("                F.CODIGO_EMPRESA_FILIAL, F.CODIGO_FILIAL"),
        QStringLiteral("           FROM TALOR_FIS.FILIAL F"),
        QStringLiteral(
            "          WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA AND F.COLIGADA = 1"),
        QStringLiteral("            AND F.ID_FILIAL IN %1").arg(keySet(4)),
        QStringLiteral("         UNION ALL"),
        QStringLiteral("         SELECT 0, E.CODIGO_EMPRESA, 0, 0"),
        QStringLiteral("           FROM TALOR_FIS.EMPRESA E"),
        QStringLiteral("          WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA) SC"),
        QStringLiteral("  GROUP BY SC.CODIGO_EMPRESA)"),
    }
        .join(u'\n');
}

// Applies the account filter to a movement row MOV. With :CONTA at 0 everything passes. At 1 a row
// passes if its own account is listed under key 1, or if its counterpart has a ledger balance of
// the given origin on a listed account, dated up to the end of the period. A movement with a null
// or different account thus stays when the ledger knows its counterpart on a listed account.
QString accountRule(const QString& origin, const QString& counterpart)
{
    return QStringList{
        QStringLiteral(
            "((:CONTA = 0) OR ((:CONTA = 1) AND ((MOV.CONTA_CONTABIL IN %1) OR EXISTS (SELECT 1")
            .arg(keySet(1)),
        QStringLiteral("      FROM TALOR_FIS.SALDO_CONTA SA, TALOR_FIS.CONTA_CONTABIL CA"),
        QStringLiteral("     WHERE SA.CODIGO_CONTA_CONTABIL = CA.CODIGO_CONTA_CONTABIL"),
        QStringLiteral("       AND CA.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("       AND CA.CONTA IN %1").arg(keySet(1)),
        QStringLiteral("       AND COALESCE(SA.ID_FILIAL, 0) IN %1").arg(keySet(4)),
        QStringLiteral("       AND SA.ORIGEM_ANALITICA = '%1'").arg(origin),
        QStringLiteral("       AND ") + counterpartFilter(QStringLiteral("SA.CODIGO_ANALITICO")),
        QStringLiteral("       AND SA.CODIGO_ANALITICO = %1").arg(counterpart),
        QStringLiteral("       AND SA.DATA <= :DATA_FINAL))))"),
    }
        .join(u'\n');
}

// Assembles the statement of one branch. The extra columns go between lead and trail, so they take
// the same position in each branch of a union, and the extra tables and conditions are appended at
// the end. An empty argument adds neither text nor separator.
QString Branch::select(const QString& extraColumns, const QString& extraSources,
                       const QString& extraConditions) const
{
    QString columns = lead;
    if (!extraColumns.isEmpty())
        columns += QStringLiteral(",\n       ") + extraColumns;
    columns += QStringLiteral(",\n       ") + trail;
    // DISTINCT applies to the finished column list, extra columns included, so rows that differ
    // only in their document remain separate.
    QString text =
        (distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ")) + columns;
    text += QStringLiteral("\n  FROM ") + sources;
    // The comma makes this a plain join whose link has to be given in extraConditions. Without
    // that condition every row would be paired with every row of the added table.
    if (!extraSources.isEmpty())
        text += QStringLiteral(", ") + extraSources;
    text += QStringLiteral("\n WHERE ") + conditions;
    // The text is added with AND and no brackets, so a condition with an OR at its top level must
    // bring its own.
    if (!extraConditions.isEmpty())
        text += QStringLiteral("\n   AND ") + extraConditions;
    return text;
}

// Comparison uses none of the detail fields, which keeps those joins and subqueries out of the
// summed statement. A branch whose detailConditions narrow its rows can therefore return fewer
// rows for the detail than for the comparison.
QString Branch::select(Purpose purpose) const
{
    if (purpose == Purpose::Comparison)
        return select();
    // arg works on the literal only, before the concatenation, so percent signs within the
    // document expression are left alone. The origin code is written between quotes and reaches
    // the result as text.
    return select(document + QStringLiteral(" DOCUMENTO, '%1' ORIGEM_FINANCEIRO").arg(originCode),
                  detailSources, detailConditions);
}

// Builds the receivable side as seven selects with the same columns. TIPO tells the projection
// where an amount goes: 'S' is an amount still open at the end of the period, 'P' a title issued
// in it, 'L' a settlement. R1 gives the first, R2 the second, R3 to R5 read three receipt tables,
// and R6 and R7 read collection instructions. Positions matter, since R4 is addressed by index
// below.
QList<Branch> receivableBranches()
{
    const QString common = receivableConditions();
    const QString sources = QStringLiteral("TALOR_FIN.TITULO_RECEBER T, %1 EMP").arg(kScopeName);
    // The three places are the integration identifier, the movement's date and its amount. The
    // account and the issue date come from the title in every branch, even where a receipt or an
    // instruction supplies the date.
    const QString titleTrail = QStringLiteral(
        "T.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM, %1 ID_INTEGRACAO_CONTABIL, T.CODIGO_CLIENTE, "
        "%2 DATA, T.DATA_EMISSAO,\n       %3 VALOR");
    // The date is used twice, because a movement must lie within the period and also not after
    // :DATA_BASE. With a period up to 31 March and a base date of 15 March, movements after the
    // 15th are left out.
    const QString inPeriod =
        QStringLiteral("\nAND %1 ") + kInPeriod + QStringLiteral("\nAND %1 <= :DATA_BASE");
    const QString titleFactor =
        QStringLiteral(", ") + conversionFactor(QStringLiteral("T.CODIGO_INDICE"), 'R');
    // R3 and R4 convert by the currency of the receipt itself, while the other converted branches
    // go by the title's. Both variants name their item CV, so a branch may add only one of them.
    const QString receiptFactor =
        QStringLiteral(", ") + conversionFactor(QStringLiteral("R.MOEDA_RECEBIMENTO"), 'R');
    const QString instructionSources =
        sources +
        QStringLiteral(", TALOR_FIN.PARAMETROS P, TALOR_FIN.INSTRUCAO_COBRANCA IC, "
                       "TALOR_FIN.INSTRUCAO_TITULO I") +
        titleFactor;
    // Links each title to its instructions and to its company's parameters, and keeps only
    // instructions marked as changing the title. A title with several such instructions gives a
    // row for each.
    const QString instructionJoins =
        QStringLiteral("\nAND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
                       "\nAND IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA"
                       "\nAND I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
                       "\nAND IC.ATUALIZA_TITULO = 1");
    // The amount of an instruction is its COMPLEMENTO cast to a number; a value that cannot be
    // cast makes the whole statement fail rather than skipping the row.
    const QString instructionTrail =
        titleTrail.arg(QStringLiteral("I.ID_INTEGRACAO_CONTABIL"), QStringLiteral("I.DATA"),
                       QStringLiteral("CAST(I.COMPLEMENTO AS NUMERIC) * CV.FATOR"));
    // A full-settlement instruction counts unless a receipt of the period carries the
    // same amount as its discounts.
    QString noDiscountReceipt = QStringLiteral("\nAND NOT EXISTS (");
    // The loop below writes the same test for each of these tables, so they must share the title,
    // DATA and both discount columns.
    const QStringList receiptTables{QStringLiteral("TALOR_FIN.RECEBIMENTO_TITULO"),
                                    QStringLiteral("TALOR_FIN.RECEBIMENTO_TITULO_CHEQUE"),
                                    QStringLiteral("TALOR_FIN.RECEBIMENTO_FATURA")};
    QStringList receiptTests;
    for (const QString& table : receiptTables)
        receiptTests << QStringLiteral(
                            "SELECT 1 FROM %1 R WHERE R.SEQUENCIAL_TITULO_RECEBER = "
                            "I.SEQUENCIAL_TITULO_RECEBER AND R.DESCONTO1 + R.DESCONTO2 = "
                            "CAST(I.COMPLEMENTO AS NUMERIC) AND R.DATA %2")
                            .arg(table, kInPeriod);
    // One receipt in any of the three tables is enough to drop the instruction. For an instruction
    // of 15, a receipt of the period with discounts 10 and 5 matches, since 10 + 5 = 15. If either
    // discount is null the sum is null and there is no match.
    noDiscountReceipt +=
        receiptTests.join(QStringLiteral("\n    UNION ALL\n    ")) + QStringLiteral(")");

    QList<Branch> b;
    // R1 takes titles issued up to the end of the period and not settled by then, however old they
    // are. With a period ending 31 March, a title settled on 5 April is still open while one
    // settled on 31 March is not. Its amount comes straight from VALOR_ABERTO, so this branch
    // joins no conversion factor.
    b.append(
        {QStringLiteral("R1"), false,
         QStringLiteral("'S' TIPO, 'PE' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
         titleTrail.arg(
             QStringLiteral("T.ID_INTEGRACAO_CONTABIL"), QStringLiteral("T.DATA_EMISSAO"),
             QStringLiteral("PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, "
                            ":DATA_FINAL)")),
         sources,
         common + QStringLiteral("\nAND T.DATA_EMISSAO <= :DATA_FINAL"
                                 "\nAND (T.DATA_BAIXA > :DATA_FINAL OR T.DATA_BAIXA IS NULL)")});
    // R2 takes the full amount of titles issued in the period. A title issued and still open
    // appears here and in R1 without being counted twice, because 'P' feeds the debit and 'S' the
    // closing amount.
    b.append(
        {QStringLiteral("R2"), false,
         QStringLiteral("'P' TIPO, 'PE' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
         titleTrail.arg(QStringLiteral("T.ID_INTEGRACAO_CONTABIL"),
                        QStringLiteral("T.DATA_EMISSAO"), QStringLiteral("T.VALOR * CV.FATOR")),
         sources + titleFactor, common + inPeriod.arg(QStringLiteral("T.DATA_EMISSAO"))});
    // R3 gives one row per receipt, dated by the receipt, so a title paid in three parts appears
    // three times with the same issue date.
    b.append(
        {QStringLiteral("R3"), false,
         QStringLiteral("'L' TIPO, 'RT' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
         titleTrail.arg(QStringLiteral("R.ID_INTEGRACAO_CONTABIL"), QStringLiteral("R.DATA"),
                        QStringLiteral("R.VALOR_BRUTO * CV.FATOR")),
         sources + QStringLiteral(", TALOR_FIN.RECEBIMENTO_TITULO R") + receiptFactor,
         common +
             QStringLiteral("\nAND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER") +
             inPeriod.arg(QStringLiteral("R.DATA"))});
    // R4 reads cheque receipts through their link row, which supplies the integration identifier
    // and leads to the cheque in the detail. A receipt without a link row does not appear, and one
    // with several appears once for each.
    b.append(
        {QStringLiteral("R4"), false,
         QStringLiteral("'L' TIPO, 'RC' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
         titleTrail.arg(QStringLiteral("LR.ID_INTEGRACAO_CONTABIL"), QStringLiteral("R.DATA"),
                        QStringLiteral("R.VALOR_BRUTO * CV.FATOR")),
         sources +
             QStringLiteral(", TALOR_FIN.RECEBIMENTO_TITULO_CHEQUE R, "
                            "TALOR_FIN.LINK_RECEBIMENTO_CHEQUE LR") +
             receiptFactor,
         common +
             QStringLiteral("\nAND R.ID_RECEBIMENTO_TITULO_CHEQUE = LR.ID_RECEBIMENTO_TITULO_CHEQUE"
                            "\nAND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER") +
             inPeriod.arg(QStringLiteral("R.DATA"))});
    // R5 reads invoice receipts and keeps only those whose settlement type is one of the four
    // listed. The amount is converted by the title's currency, not by a currency of the receipt.
    b.append({QStringLiteral("R5"), false,
              QStringLiteral("'L' TIPO, 'RF' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
              titleTrail.arg(QStringLiteral("R.ID_INTEGRACAO_CONTABIL"), QStringLiteral("R.DATA"),
                             QStringLiteral("R.VALOR_BRUTO * CV.FATOR")),
              sources + QStringLiteral(", TALOR_FIN.TIPO_BAIXA B, TALOR_FIN.RECEBIMENTO_FATURA R") +
                  titleFactor,
              common +
                  QStringLiteral("\nAND B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA"
                                 "\nAND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
                                 "\nAND B.TIPO IN ('D', 'F', 'N', 'CD')") +
                  inPeriod.arg(QStringLiteral("R.DATA"))});
    // R6 takes the instructions named by the company's two full-settlement parameters. A null
    // parameter simply matches nothing here. DISTINCT merges rows that are equal in every selected
    // column.
    b.append(
        {QStringLiteral("R6"), true,
         QStringLiteral("'L' TIPO, 'INST' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
         instructionTrail, instructionSources,
         common + instructionJoins +
             QStringLiteral("\nAND I.CODIGO_INSTRUCAO_COBRANCA IN (P.INSTRUCAO_INTEGRAL_DEPOSITO, "
                            "P.CODIGO_INSTRUCAO_INTEGRAL)") +
             inPeriod.arg(QStringLiteral("I.DATA")) + noDiscountReceipt});
    // R7 takes the remaining instructions, and only those with CAMPO_MODIFICACAO 'A'. The COALESCE
    // is essential: with a null in the list NOT IN is never true, so a company lacking one of the
    // parameters would lose all its rows here. It also keeps R6 and R7 from both taking one
    // instruction.
    b.append({QStringLiteral("R7"), true,
              QStringLiteral("'L' TIPO, 'INST' TIPO_LIQUIDACAO, T.SEQUENCIAL_TITULO_RECEBER"),
              instructionTrail, instructionSources,
              common + instructionJoins +
                  QStringLiteral("\nAND I.CODIGO_INSTRUCAO_COBRANCA NOT IN "
                                 "(COALESCE(P.INSTRUCAO_INTEGRAL_DEPOSITO, 0), "
                                 "COALESCE(P.CODIGO_INSTRUCAO_INTEGRAL, 0))"
                                 "\nAND IC.CAMPO_MODIFICACAO = 'A'") +
                  inPeriod.arg(QStringLiteral("I.DATA"))});

    const QString titleNumber = QStringLiteral("T.NUMERO_TITULO");
    // Each pair holds the document expression and the origin code. Branches showing the same sort
    // of movement share a code, as R1 with R2 and R6 with R7.
    describeForDetail(
        b, {{QStringLiteral("R1"), {salesInvoiceDocument(), QStringLiteral("1")}},
            {QStringLiteral("R2"), {salesInvoiceDocument(), QStringLiteral("1")}},
            {QStringLiteral("R3"), {titleNumber, QStringLiteral("2")}},
            {QStringLiteral("R4"),
             {QStringLiteral("COALESCE(") + numberText(QStringLiteral("C.NUMERO_CHEQUE")) +
                  QStringLiteral(", T.NUMERO_TITULO)"),
              QStringLiteral("3")}},
            // CONCAT, as the host's || does, keeps "NF " when the title has no number.
            {QStringLiteral("R5"),
             {QStringLiteral("CONCAT('NF ', T.NUMERO_TITULO)"), QStringLiteral("4")}},
            {QStringLiteral("R6"), {titleNumber, QStringLiteral("5")}},
            {QStringLiteral("R7"), {titleNumber, QStringLiteral("5")}}});
    // Cheque receipts without their cheque are left out of the detail.
    b[3].detailSources = QStringLiteral("TALOR_FIN.CHEQUE_PRE C");
    // Index 3 is R4 because of the order of the appends, so a branch inserted before it would move
    // these settings to the wrong select. The condition relies on LR from R4's own sources, and
    // the alias C is what R4's document expression reads.
    b[3].detailConditions = QStringLiteral("C.SEQUENCIAL_CHEQUE_PRE = LR.SEQUENCIAL_CHEQUE_PRE");
    return b;
}

// Builds the payable side. The two branches of open amounts must stay first, since
// payableMovements picks them by index and wraps them together. After them come issued titles
// (P3), payments (P4 and P5), abatements (P6), invoice titles with origin 'A' (P7 and P8) and
// carrier account items (P9 and P10).
QList<Branch> payableBranches()
{
    const QString ordinary = payableConditions(false);
    const QString advances = payableConditions(true);
    const QString title = QStringLiteral("TALOR_FIN.TITULO_PAGAR T");
    // Splits a title into one row per cost line; the left join leaves a title without lines as a
    // single row with null cost columns. The place marker takes the alias of the table written
    // just before the join: JOIN binds tighter than the comma, so in a list T, P the ON clause can
    // see P but not T.
    const QString costOf = QStringLiteral(" LEFT JOIN TALOR_FIN.CUSTO_TITULO_PAGAR C ON "
                                          "C.SEQUENCIAL_TITULO_PAGAR = %1.SEQUENCIAL_TITULO_PAGAR");
    const QString scopeSource = QStringLiteral(", %1 EMP").arg(kScopeName);
    const QString titleSources = title + costOf.arg(QStringLiteral("T")) + scopeSource;
    // The account comes from the cost line rather than from the title, so one title can spread
    // over several accounts. The three places are the movement's date, the issue date and the
    // amount, and the supplier column is decided by kSupplier.
    const QString trail = QStringLiteral("C.CODIGO_EMPENHO CONTA_CONTABIL, T.ORIGEM, ") +
                          kSupplier +
                          QStringLiteral(",\n       %1 DATA, %2 DATA_EMISSAO, %3 VALOR");
    const QString inPeriod =
        QStringLiteral("\nAND %1 ") + kInPeriod + QStringLiteral("\nAND %1 <= :DATA_BASE");
    // Amounts in the title's currency are multiplied by CV.FATOR, from this FROM item.
    const QString converted = QStringLiteral(" * CV.FATOR");
    const QString titleFactor =
        QStringLiteral(", ") + conversionFactor(QStringLiteral("T.CODIGO_INDICE"), 'P');
    // Scales the cost line to the amount paid on the due date. With a cost of 200 and 50 paid, 50
    // * 100 / 200 / 100 = 0.25, and 200 * 0.25 gives 50.00. A null VALOR_PAGO leaves the cost as
    // it is. NULLIF turns a cost of 0 into a null amount instead of a division error, and
    // payableProjection then drops that row.
    const QString notePaid =
        QStringLiteral("ROUND(C.VALOR * (CASE WHEN VN.VALOR_PAGO IS NULL THEN 1 ELSE "
                       "(((VN.VALOR_PAGO * 100) / NULLIF(C.VALOR, 0)) / 100) END), 2)");
    const QString noteSources =
        titleSources + QStringLiteral(", TALOR_MAT.NOTA_ENTRADA N, TALOR_MAT.VENCIMENTOS_NOTA VN") +
        titleFactor;
    // Selects by the title's issue date in the period, while the rows carry the invoice's entry
    // date, which is only held to :DATA_BASE. A row's DATA may therefore lie outside the period.
    // The newline before zeroShareRule is needed because its text begins directly with AND.
    const QString noteConditions =
        advances +
        QStringLiteral("\nAND N.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA"
                       "\nAND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n") +
        zeroShareRule() + QStringLiteral("\nAND T.DATA_EMISSAO ") + kInPeriod +
        QStringLiteral("\nAND N.DATA_ENTRADA <= :DATA_BASE");
    // Carrier items belong to no title, so the title column is null here. ABATIMENTO 'N' puts them
    // under the rule in payableProjection that keeps only amounts above zero.
    const QString carrierLead =
        QStringLiteral("'N' ABATIMENTO, '%1' TIPO, NULL SEQUENCIAL_TITULO_PAGAR");
    const QString carrierTrail =
        QStringLiteral("W.%1 CONTA_CONTABIL, NULL ORIGEM, W.CODIGO_FORNECEDOR, W.DATA, W.DATA "
                       "DATA_EMISSAO, W.VALOR");

    QList<Branch> b;
    // P1 splits the open amount by the cost lines' shares of the full title. With 90 open on a
    // title of 120 and cost lines of 40 and 80, the rows are 30.00 and 60.00. The filters sit
    // inside the derived table; TRUE stands outside because Branch::select always writes a WHERE.
    // The additional DATA_BAIXA column must have its partner in P2, and payableMovements drops
    // both.
    b.append(
        {QStringLiteral("P1"), false,
         QStringLiteral("'N' ABATIMENTO, 'S' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
         trail.arg(QStringLiteral("T.DATA_EMISSAO"), QStringLiteral("T.DATA_EMISSAO"),
                   QStringLiteral("ROUND(T.VALOR_ABERTO_TITULO * %1, 2)").arg(kShare)) +
             QStringLiteral(", T.DATA_BAIXA"),
         // The open titles first, with their open amount once per title (OFFSET 0 keeps the
         // planner from merging the call into the cost-line rows), then split by cost line.
         QStringLiteral("(SELECT T.*, PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, "
                        ":DATA_FINAL) VALOR_ABERTO_TITULO\n"
                        "   FROM TALOR_FIN.TITULO_PAGAR T") +
             scopeSource + QStringLiteral("\n  WHERE ") + ordinary +
             QStringLiteral("\nAND T.DATA_EMISSAO <= :DATA_FINAL"
                            "\nAND (T.DATA_BAIXA > :DATA_FINAL OR T.DATA_BAIXA IS NULL)\n") +
             kExcludedKind + QStringLiteral("\n OFFSET 0) T") + costOf.arg(QStringLiteral("T")),
         QStringLiteral("TRUE")});
    // P2 adds carriers' current-account balances as open amounts without a title, if
    // :CONTA_CORRENTE_ENTIDADE is 1. A null TIPO counts as 'FV' both here and in ULT, and the two
    // must agree, or the latest date could come from a row this select refuses. With balances on
    // 31 March in one company and 28 March in another, only the first has the latest date and is
    // kept. The unnamed S.DATA at the end fills P1's DATA_BAIXA position.
    b.append(
        {QStringLiteral("P2"), false,
         QStringLiteral("'N' ABATIMENTO, 'S' TIPO, NULL SEQUENCIAL_TITULO_PAGAR"),
         supplierAccount(QStringLiteral("S.CODIGO_EMPRESA")) +
             QStringLiteral(" CONTA_CONTABIL, NULL ORIGEM, F.CODIGO_FORNECEDOR,\n"
                            "       S.DATA DATA, S.DATA DATA_EMISSAO, S.SALDO_ATUAL VALOR, S.DATA"),
         QStringLiteral(
             "TALOR_VEN.SALDO_ENTIDADE S, TALOR_MAT.FORNECEDOR F, TALOR_VEN.CALCULO_FRETE CF,\n"
             "       TALOR_VEN.TRANSPORTADORA_FRETE_VENDA TFV, TALOR_FRO.TIPO_DESPESA TD, ") +
             kScopeName + QStringLiteral(" EMP,\n") +
             // Each carrier's latest balance date among the companies of the scope, read in
             // one grouped pass rather than once per balance row.
             QStringList{
                 QStringLiteral("       (SELECT SE.ID_ENTIDADE, MAX(SE.DATA) DATA"),
                 QStringLiteral("          FROM TALOR_VEN.SALDO_ENTIDADE SE"),
                 QStringLiteral("         WHERE SE.CODIGO_EMPRESA IN (SELECT SS.CODIGO_EMPRESA "
                                "FROM %1 SS)")
                     .arg(kScopeName),
                 QStringLiteral("           AND COALESCE(SE.TIPO, 'FV') = 'FV'"),
                 QStringLiteral("           AND SE.DATA <= :DATA_FINAL"),
                 QStringLiteral("         GROUP BY SE.ID_ENTIDADE) ULT"),
             }
                 .join(u'\n'),
         QStringList{
             QStringLiteral("F.ID_ENTIDADE = S.ID_ENTIDADE"),
             QStringLiteral(
                 "AND F.CODIGO_FORNECEDOR = CASE WHEN COALESCE(:CODIGO_FAVORECIDO, 0) = 0 "
                 "THEN F.CODIGO_FORNECEDOR ELSE :CODIGO_FAVORECIDO END"),
             QStringLiteral("AND S.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA"),
             QStringLiteral("AND ") + permittedCompany(QStringLiteral("S.CODIGO_EMPRESA")),
             QStringLiteral("AND COALESCE(S.TIPO, 'FV') = 'FV'"),
             QStringLiteral("AND COALESCE(:CONTA_CORRENTE_ENTIDADE, 0) = 1"),
             QStringLiteral("AND S.ID_ENTIDADE = TFV.SEQUENCIAL_TRANSPORTADORA"),
             QStringLiteral("AND TFV.CODIGO_EMPRESA = S.CODIGO_EMPRESA"),
             QStringLiteral("AND TFV.ID_CALCULO_FRETE = CF.ID_CALCULO_FRETE"),
             QStringLiteral("AND CF.ID_TIPO_DESPESA = TD.SEQUENCIAL_TIPO_DESPESA"),
             QStringLiteral("AND TD.CONTABILIZAR = 1"),
             QStringLiteral("AND S.SALDO_ATUAL > 0"),
             // The carrier's latest balance among the companies of the scope.
             QStringLiteral("AND ULT.ID_ENTIDADE = F.ID_ENTIDADE"),
             QStringLiteral("AND S.DATA = ULT.DATA"),
         }
             .join(u'\n')});
    // P3 takes titles issued in the period. The freight link leaves out those tied to a carrier
    // item that is posted through the current account; when that switch is not 1 its subquery is
    // empty and removes nothing.
    b.append({QStringLiteral("P3"), false,
              QStringLiteral("'N' ABATIMENTO, 'P' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
              trail.arg(QStringLiteral("T.DATA_EMISSAO"), QStringLiteral("T.DATA_EMISSAO"),
                        QStringLiteral("ROUND(T.VALOR * %1, 2)").arg(kShare) + converted),
              titleSources + titleFactor,
              ordinary + u'\n' + zeroShareRule() + inPeriod.arg(QStringLiteral("T.DATA_EMISSAO")) +
                  u'\n' + kFreightLink + u'\n' + kExcludedKind});
    // P4 divides each payment by cost line: a gross payment of 60 on a title of 120 with a cost
    // line of 30 gives 60 * 0.25 = 15.00. The cost join hangs on P, the table right before it, and
    // the amount is converted by the payment's own currency.
    b.append({QStringLiteral("P4"), false,
              QStringLiteral("'N' ABATIMENTO, 'L' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
              trail.arg(QStringLiteral("P.DATA"), QStringLiteral("T.DATA_EMISSAO"),
                        QStringLiteral("ROUND(P.VALOR_BRUTO * %1, 2) * CV.FATOR").arg(kShare)),
              title + QStringLiteral(", TALOR_FIN.PAGAMENTO_TITULO P") +
                  costOf.arg(QStringLiteral("P")) + scopeSource + QStringLiteral(", ") +
                  conversionFactor(QStringLiteral("P.MOEDA_PAGAMENTO"), 'P'),
              ordinary +
                  QStringLiteral("\nAND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR") +
                  inPeriod.arg(QStringLiteral("P.DATA"))});
    // P5 treats invoice payments as P4 does title payments, but converts them by the currency of
    // the title.
    b.append({QStringLiteral("P5"), false,
              QStringLiteral("'N' ABATIMENTO, 'L' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
              trail.arg(QStringLiteral("P.DATA"), QStringLiteral("T.DATA_EMISSAO"),
                        QStringLiteral("ROUND(P.VALOR_BRUTO * %1, 2)").arg(kShare) + converted),
              title + QStringLiteral(", TALOR_FIN.PAGAMENTO_FATURA P") +
                  costOf.arg(QStringLiteral("P")) + scopeSource + titleFactor,
              ordinary +
                  QStringLiteral("\nAND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR") +
                  inPeriod.arg(QStringLiteral("P.DATA"))});
    // P6: the abatement's date is its occurrence's, or the title's issue date when it has
    // no dated occurrence; one branch for each, so that either date can use its index. The
    // issue-date rows come from titles without any occurrence (the title's own abatement)
    // and from undated occurrences: written apart, the first is an anti-join the planner
    // counts right, where a null-extended row tested for a null date looked like no row.
    const QString abatementLead =
        QStringLiteral("'S' ABATIMENTO, 'L' TIPO, T.SEQUENCIAL_TITULO_PAGAR");
    // An occurrence's own amount goes first, and the title's abatement stands in when it is null.
    // As in the other branches the result is divided by cost line, rounded, and only then
    // converted.
    const QString abatementAmount =
        QStringLiteral("ROUND(COALESCE(CAST(H.COMPLEMENTO AS NUMERIC), T.ABATIMENTO) * %1, 2)")
            .arg(kShare) +
        converted;
    const QString titleAbatementAmount =
        QStringLiteral("ROUND(T.ABATIMENTO * %1, 2)").arg(kShare) + converted;
    // Has to be appended after the join that brings in H, since its ON clause reads H. The left
    // join keeps occurrences whose kind is not found.
    const QString occurrenceKind =
        QStringLiteral("\n  LEFT JOIN TALOR_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = "
                       "H.ID_OCORRENCIA_PAGAR");
    // A missing kind, or a null in either column, counts as 'N' and 'A' and so passes. Plain
    // comparisons would reject those rows and undo the left join.
    const QString occurrenceRules =
        QStringLiteral("\nAND COALESCE(O.TIPO_COMPLEMENTO, 'N') = 'N'"
                       "\nAND COALESCE(O.CAMPO_MODIFICACAO, 'A') = 'A'");
    const QString occurrences =
        QStringLiteral("\n  JOIN TALOR_FIN.HISTORICO_OCORRENCIA H ON "
                       "H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR");
    // The first P6 select serves titles with no occurrence at all, so H is absent from its sources
    // and the amount is the title's own abatement. This test, the null date and the dated case
    // exclude one another, which is what lets the three be united without counting an abatement
    // twice.
    b.append({QStringLiteral("P6"), false, abatementLead,
              trail.arg(QStringLiteral("T.DATA_EMISSAO"), QStringLiteral("T.DATA_EMISSAO"),
                        titleAbatementAmount),
              titleSources + titleFactor,
              ordinary +
                  QStringLiteral("\nAND NOT EXISTS (SELECT 1 FROM TALOR_FIN.HISTORICO_OCORRENCIA H"
                                 "\n                 WHERE H.SEQUENCIAL_TITULO_PAGAR = "
                                 "T.SEQUENCIAL_TITULO_PAGAR)") +
                  inPeriod.arg(QStringLiteral("T.DATA_EMISSAO"))});
    // An occurrence without a date is placed on the title's issue date. Its amount may still come
    // from the occurrence, which is why H is joined here.
    b.append({QStringLiteral("P6"), false, abatementLead,
              trail.arg(QStringLiteral("T.DATA_EMISSAO"), QStringLiteral("T.DATA_EMISSAO"),
                        abatementAmount),
              title + costOf.arg(QStringLiteral("T")) + occurrences + occurrenceKind + scopeSource +
                  titleFactor,
              ordinary + occurrenceRules + QStringLiteral("\nAND H.DATA IS NULL") +
                  inPeriod.arg(QStringLiteral("T.DATA_EMISSAO"))});
    // A dated occurrence is placed in the period by its own date, so an abatement granted in March
    // counts in March even when its title was issued in January.
    b.append(
        {QStringLiteral("P6"), false, abatementLead,
         trail.arg(QStringLiteral("H.DATA"), QStringLiteral("T.DATA_EMISSAO"), abatementAmount),
         title + costOf.arg(QStringLiteral("T")) + occurrences + occurrenceKind + scopeSource +
             titleFactor,
         ordinary + occurrenceRules + inPeriod.arg(QStringLiteral("H.DATA"))});
    // P7 and P8 use the same sources and amounts, so a title of origin 'A' is shown once as a
    // settlement and once as an issue, both on the invoice's entry date. P7 is the settlement half
    // and feeds the debit.
    b.append({QStringLiteral("P7"), false,
              QStringLiteral("'N' ABATIMENTO, 'L' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
              trail.arg(QStringLiteral("N.DATA_ENTRADA"), QStringLiteral("N.DATA_ENTRADA"),
                        notePaid + converted),
              noteSources, noteConditions});
    // The issue half also applies the freight link, so a title tied to a posted carrier item can
    // appear in P7 without appearing here.
    b.append({QStringLiteral("P8"), false,
              QStringLiteral("'N' ABATIMENTO, 'P' TIPO, T.SEQUENCIAL_TITULO_PAGAR"),
              trail.arg(QStringLiteral("N.DATA_ENTRADA"), QStringLiteral("N.DATA_ENTRADA"),
                        notePaid + converted),
              noteSources, noteConditions + u'\n' + kFreightLink});
    // Carrier items of operation 'D' become TIPO 'L' and end up as debits. The account name is
    // given twice and must be the same in both calls, since carrierTrail reads the column that
    // carrierItems defines.
    b.append({QStringLiteral("P9"), false, carrierLead.arg(QLatin1Char('L')),
              carrierTrail.arg(QStringLiteral("CONTA_DEBITO")),
              carrierItems(QStringLiteral("D"), QStringLiteral("CONTA_DEBITO")),
              QStringLiteral("TRUE")});
    // Items of operation 'C' become TIPO 'P' and end up as credits.
    b.append({QStringLiteral("P10"), false, carrierLead.arg(QLatin1Char('P')),
              carrierTrail.arg(QStringLiteral("CONTA_CREDITO")),
              carrierItems(QStringLiteral("C"), QStringLiteral("CONTA_CREDITO")),
              QStringLiteral("TRUE")});

    const QString titleNumber = QStringLiteral("T.NUMERO_TITULO");
    // P7 and P8 already have the invoice in their sources as N, so its number is read directly
    // instead of through entryInvoiceDocument's subqueries.
    const QString noteNumber = QStringLiteral("COALESCE(") +
                               numberText(QStringLiteral("N.NOTA_ENTRADA")) +
                               QStringLiteral(", T.NUMERO_TITULO)");
    const QString none = QStringLiteral("NULL");
    // The codes go on from the receivable ones, which end at 5, so a code never stands for both
    // sides. The carrier branches have no title or invoice and get a null document. P5 and P6
    // share code 10.
    describeForDetail(b, {{QStringLiteral("P1"), {entryInvoiceDocument(), QStringLiteral("6")}},
                          {QStringLiteral("P2"), {none, QStringLiteral("7")}},
                          {QStringLiteral("P3"), {entryInvoiceDocument(), QStringLiteral("8")}},
                          {QStringLiteral("P4"), {titleNumber, QStringLiteral("9")}},
                          {QStringLiteral("P5"), {titleNumber, QStringLiteral("10")}},
                          {QStringLiteral("P6"), {titleNumber, QStringLiteral("10")}},
                          {QStringLiteral("P7"), {noteNumber, QStringLiteral("11")}},
                          {QStringLiteral("P8"), {noteNumber, QStringLiteral("12")}},
                          {QStringLiteral("P9"), {none, QStringLiteral("13")}},
                          {QStringLiteral("P10"), {none, QStringLiteral("14")}}});
    return b;
}

// Returns a text that starts with WITH. It is valid as a subquery, and the projection puts it in
// brackets, so the scope defined here and the one of the payable side can bear the same name
// within one statement.
QString receivableMovements(Purpose purpose)
{
    QStringList selects;
    for (const Branch& branch : receivableBranches())
        selects << branch.select(purpose);
    return sideDefinitions(kCancelledReceivables) + unionAll(selects);
}

QString payableMovements(Purpose purpose)
{
    const QList<Branch> branches = payableBranches();
    // The wrapper lists its columns by name, so the detail's two have to be named as well, in the
    // place where Branch::select inserts them. Otherwise the wrapped branches would not line up
    // with the others.
    const QString detailColumns = purpose == Purpose::Detail
                                      ? QStringLiteral(" T2.DOCUMENTO, T2.ORIGEM_FINANCEIRO,")
                                      : QString();
    // Wraps P1 and P2 for two reasons: it leaves out their last column, which the other branches
    // do not have, and it keeps only open amounts above zero.
    const QString openBalances =
        QStringLiteral("SELECT T2.ABATIMENTO, T2.TIPO, T2.SEQUENCIAL_TITULO_PAGAR,") +
        detailColumns +
        QStringLiteral(" T2.CONTA_CONTABIL, T2.ORIGEM, T2.CODIGO_FORNECEDOR,\n"
                       "       T2.DATA, T2.DATA_EMISSAO, T2.VALOR\n"
                       "  FROM (") +
        unionAll({branches[0].select(purpose), branches[1].select(purpose)}) +
        QStringLiteral(") T2\n WHERE T2.VALOR > 0");
    QStringList selects{openBalances};
    // Starts at 2 because the first two branches are already inside openBalances; starting at 0
    // would add the open amounts twice.
    for (qsizetype i = 2; i < branches.size(); ++i)
        selects << branches[i].select(purpose);
    return sideDefinitions(kCancelledPayables) + unionAll(selects);
}

namespace {

// A projection's columns around its three amounts, for either statement. The detail names
// the payable's title SEQUENCIAL_TITULO_RECEBER too, and types its nulls so that the union
// with the ledger rows needs no guessing.
struct ProjectionColumns
{
    QString counterpart; // the code expression
    QString name;        // the counterpart's name
    QString title;       // the title sequence number
    QString closingAlias;
    QString detailNameSource;    // how the detail's movement rows meet the counterpart's table
    QString detailNameCondition; // its join condition (with a trailing AND), or nothing
    QString nameJoin;            // the counterpart's table joined to the comparison's sums AG
};

// Turns movement rows into the final columns. debit, credit and closing are expressions over MOV,
// and filters is its WHERE text. The long movement and filter texts are added by concatenation
// rather than through arg, since they contain percent signs of their own. In the comparison the
// counterpart is grouped first, and nameJoin then finds its name by AG.CODIGO.
QString projection(Purpose purpose, const ProjectionColumns& p, const QString& debit,
                   const QString& credit, const QString& closing, const QString& movements,
                   const QString& filters)
{
    // The comparison sums each counterpart's rows here, before its name is joined, so that
    // the outer grouping meets one row per counterpart and side instead of every movement.
    if (purpose == Purpose::Comparison)
        return QStringLiteral("SELECT AG.CODIGO, %1, AG.VALOR_DEBITO, AG.VALOR_CREDITO, AG.%2\n"
                              "  FROM (SELECT %3 CODIGO,\n"
                              "               SUM(%4) VALOR_DEBITO,\n"
                              "               SUM(%5) VALOR_CREDITO,\n"
                              "               SUM(%6) %2\n"
                              "          FROM (")
                   .arg(p.name, p.closingAlias, p.counterpart, debit, credit, closing) +
               movements + QStringLiteral(") MOV\n WHERE ") + filters +
               QStringLiteral("\n GROUP BY %1) AG\n").arg(p.counterpart) + p.nameJoin;
    // The detail keeps one row per movement, with no grouping. Columns that only ledger rows can
    // fill are typed nulls, and their order is part of the contract with whatever is united to
    // them. detailNameCondition stands before the filters and therefore brings its own AND when it
    // is not empty.
    return QStringLiteral(
               "SELECT %1 SEQUENCIAL_TITULO_RECEBER, MOV.DOCUMENTO, CAST(NULL AS TEXT) ORIGEM,\n"
               "       MOV.ORIGEM_FINANCEIRO, MOV.DATA, MOV.CONTA_CONTABIL,\n"
               "       %2 VALOR_DEBITO,\n"
               "       %3 VALOR_CREDITO,\n"
               "       %4 VALOR_ATUAL,\n"
               "       CAST(NULL AS NUMERIC) VALOR_DEBITO_CONTABIL, "
               "CAST(NULL AS NUMERIC) VALOR_CREDITO_CONTABIL,\n"
               "       CAST(NULL AS TEXT) ORIGEM_ANALITICA, CAST(NULL AS NUMERIC) "
               "CODIGO_ANALITICO,\n"
               "       CAST(NULL AS NUMERIC) CODIGO_CONTA_DEBITO, "
               "CAST(NULL AS NUMERIC) CODIGO_CONTA_CREDITO\n")
               .arg(p.title, debit, credit, closing) +
           QStringLiteral("  FROM (") + movements + QStringLiteral(") MOV") + p.detailNameSource +
           QStringLiteral("\n WHERE ") + p.detailNameCondition + filters;
}

} // namespace

QString receivableProjection(Purpose purpose)
{
    // Ordinary rows need an amount above zero, while instruction rows pass with any amount,
    // including zero or below. The account rule looks for ledger balances of origin 'DAC', the one
    // used for customers.
    const QString filters =
        QStringList{
            QStringLiteral("(((MOV.TIPO_LIQUIDACAO <> 'INST') AND (MOV.VALOR > 0)) OR "
                           "(MOV.TIPO_LIQUIDACAO = 'INST'))"),
            QStringLiteral("   AND ") +
                accountRule(QStringLiteral("DAC"), QStringLiteral("MOV.CODIGO_CLIENTE")),
        }
            .join(u'\n');
    // Issues are debits, settlements credits, and the open amount is negated, so a receivable
    // closes below zero. A title of 100 issued in the period with 40 received gives debit 100,
    // credit 40 and closing -60. The customer is an inner join, so a movement whose customer is
    // missing from the table does not appear.
    return projection(
        purpose,
        {QStringLiteral("MOV.CODIGO_CLIENTE"), QStringLiteral("C.RAZAO_SOCIAL"),
         QStringLiteral("MOV.SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("VALOR_ATUAL"),
         QStringLiteral(", TALOR_FIN.CLIENTE C"),
         QStringLiteral("MOV.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n   AND "),
         QStringLiteral("  JOIN TALOR_FIN.CLIENTE C ON C.CODIGO_CLIENTE = AG.CODIGO")},
        QStringLiteral("CASE WHEN MOV.TIPO NOT IN ('L','S') THEN MOV.VALOR ELSE 0 END"),
        QStringLiteral("CASE MOV.TIPO WHEN 'L' THEN MOV.VALOR ELSE 0 END"),
        QStringLiteral("CASE MOV.TIPO WHEN 'S' THEN MOV.VALOR * (-1) ELSE 0 END"),
        receivableMovements(purpose), filters);
}

QString payableProjection(Purpose purpose)
{
    // Abatements pass with any amount, other rows only above zero. The counterpart is tested again
    // because the branches accept a title on either of its two codes, while the supplier finally
    // shown is one of them. A title that was the source of a conversion dated up to :DATA_BASE is
    // left out; rows without a title find no match there and stay.
    const QString filters =
        QStringList{
            QStringLiteral(
                "((MOV.ABATIMENTO = 'N') AND (MOV.VALOR > 0) OR (MOV.ABATIMENTO = 'S'))"),
            QStringLiteral("   AND ") + counterpartFilter(QStringLiteral("MOV.CODIGO_FORNECEDOR")),
            QStringLiteral("   AND ") +
                accountRule(QStringLiteral("DAF"), QStringLiteral("MOV.CODIGO_FORNECEDOR")),
            QStringLiteral("   AND NOT EXISTS (SELECT 1"),
            QStringLiteral("         FROM TALOR_FIN.ITEM_CONVERSAO_PAGAR IC, "
                           "TALOR_FIN.CONVERSAO_TITULO_PAGAR CV"),
            QStringLiteral("        WHERE CV.SEQUENCIAL_CONVERSAO = IC.SEQUENCIAL_CONVERSAO"),
            QStringLiteral("          AND CV.DATA <= :DATA_BASE"),
            QStringLiteral(
                "          AND IC.SEQUENCIAL_TITULO_ORIGEM = MOV.SEQUENCIAL_TITULO_PAGAR)"),
        }
            .join(u'\n');
    // A left join, so a movement whose supplier is not found keeps its amounts and gets a null
    // name. The place is filled with the movement's code for the detail and with the grouped code
    // for the comparison.
    const QString supplierName =
        QStringLiteral("  LEFT JOIN TALOR_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = %1");
    // The sides are reversed from the receivables: settlements are debits, issues dated up to the
    // end of the period are credits, and the open amount stays positive. The alias VALOR_ANTERIOR
    // holds this closing amount; in a union the column takes its name from the receivable select,
    // provided that one comes first.
    return projection(purpose,
                      {QStringLiteral("MOV.CODIGO_FORNECEDOR"), QStringLiteral("F.RAZAO_SOCIAL"),
                       QStringLiteral("MOV.SEQUENCIAL_TITULO_PAGAR"),
                       QStringLiteral("VALOR_ANTERIOR"),
                       u'\n' + supplierName.arg(QStringLiteral("MOV.CODIGO_FORNECEDOR")), QString(),
                       supplierName.arg(QStringLiteral("AG.CODIGO"))},
                      QStringLiteral("CASE MOV.TIPO WHEN 'L' THEN MOV.VALOR ELSE 0 END"),
                      QStringLiteral("CASE WHEN MOV.TIPO = 'S' THEN 0\n"
                                     "            WHEN MOV.DATA_EMISSAO <= :DATA_FINAL AND "
                                     "MOV.TIPO <> 'L' THEN MOV.VALOR\n"
                                     "            ELSE 0 END"),
                      QStringLiteral("CASE MOV.TIPO WHEN 'S' THEN MOV.VALOR ELSE 0 END"),
                      payableMovements(purpose), filters);
}

QString financialFigures()
{
    // Works back to the opening amount as closing minus credit plus debit. A payable side with 120
    // open, 100 issued and 30 paid opened at 120 - 100 + 30 = 50; a receivable closing at -60
    // after debit 100 and credit 40 opened at 0. The receivable select must stay first, as its
    // names are the ones read here. Grouping by code and name keeps a customer and a supplier with
    // the same code but different names apart.
    return QStringList{
        QStringLiteral("SELECT FIN.CODIGO, FIN.RAZAO_SOCIAL,"),
        QStringLiteral(
            "       COALESCE((FIN.VALOR_SALDO_ATUAL - FIN.VALOR_CREDITO + FIN.VALOR_DEBITO), 0) "
            "VALOR_ANTERIOR_FINANCEIRO,"),
        QStringLiteral("       FIN.VALOR_CREDITO VALOR_CREDITO_FINANCEIRO,"),
        QStringLiteral("       FIN.VALOR_DEBITO VALOR_DEBITO_FINANCEIRO,"),
        QStringLiteral("       COALESCE(FIN.VALOR_SALDO_ATUAL, 0) VALOR_ATUAL_FINANCEIRO"),
        QStringLiteral(
            "  FROM (SELECT MV.CODIGO, MV.RAZAO_SOCIAL, SUM(MV.VALOR_CREDITO) VALOR_CREDITO,"),
        QStringLiteral("               SUM(MV.VALOR_DEBITO) VALOR_DEBITO, SUM(MV.VALOR_ATUAL) "
                       "VALOR_SALDO_ATUAL"),
        QStringLiteral("          FROM (") + receivableProjection(),
        QStringLiteral("UNION ALL"),
        payableProjection() + QStringLiteral(") MV"),
        QStringLiteral("         GROUP BY MV.CODIGO, MV.RAZAO_SOCIAL) FIN"),
    }
        .join(u'\n');
}

QString accountingFigures()
{
    // The opening balance of a key (account, branch, cost object, origin, counterpart) is
    // its balance rows on the latest date before the period. Read in the key's index order,
    // the latest date is a window over each key's rows: one pass, no sort, no second read.
    const QString balanceKey = QStringLiteral(
        "S.CODIGO_CONTA_CONTABIL, COALESCE(S.ID_FILIAL, -1), COALESCE(S.CODIGO_OBJETO_CUSTO, -1),\n"
        "                                    COALESCE(S.ORIGEM_ANALITICA, '.'), "
        "COALESCE(S.CODIGO_ANALITICO, -1)");
    // The first half supplies the period's debits and credits with an opening of 0, the second the
    // opening with no movement. Since one reads BETWEEN the period's dates and the other strictly
    // before its start, no day counts twice. SALDO_ATUAL is negated to match the financial
    // figures: a stored 60 opens at -60, and with credit 40 and debit 100 closes at -60 + 40 - 100
    // = -120. The latest date is found per key, so a balance that last changed long ago still
    // counts.
    return QStringList{
        QStringLiteral("SELECT B.CODIGO_ANALITICO,"),
        QStringLiteral("       SUM(B.VALOR_ANTERIOR_CONTABIL) VALOR_ANTERIOR_CONTABIL,"),
        QStringLiteral("       SUM(B.VALOR_CREDITO_CONTABIL) VALOR_CREDITO_CONTABIL,"),
        QStringLiteral("       SUM(B.VALOR_DEBITO_CONTABIL) VALOR_DEBITO_CONTABIL,"),
        QStringLiteral("       SUM(B.VALOR_ANTERIOR_CONTABIL + B.VALOR_CREDITO_CONTABIL - "
                       "B.VALOR_DEBITO_CONTABIL) VALOR_ATUAL_CONTABIL"),
        QStringLiteral("  FROM (SELECT A.CODIGO_ANALITICO, A.CODIGO_CONTA_CONTABIL, A.ID_FILIAL,"),
        QStringLiteral("               SUM(A.VALOR_ANTERIOR_CONTABIL) VALOR_ANTERIOR_CONTABIL,"),
        QStringLiteral("               SUM(A.VALOR_CREDITO_CONTABIL) VALOR_CREDITO_CONTABIL,"),
        QStringLiteral("               SUM(A.VALOR_DEBITO_CONTABIL) VALOR_DEBITO_CONTABIL"),
        QStringLiteral(
            "          FROM (SELECT S.CODIGO_ANALITICO, S.CODIGO_CONTA_CONTABIL, S.ID_FILIAL,"),
        QStringLiteral("                       0 VALOR_ANTERIOR_CONTABIL, S.TOTAL_CREDITO "
                       "VALOR_CREDITO_CONTABIL,"),
        QStringLiteral("                       S.TOTAL_DEBITO VALOR_DEBITO_CONTABIL"),
        QStringLiteral("                  FROM TALOR_FIS.SALDO_CONTA S"),
        QStringLiteral("                 WHERE ") + balanceConditions(QStringLiteral("S")),
        QStringLiteral("                   AND S.DATA ") + kInPeriod,
        QStringLiteral("                UNION ALL"),
        QStringLiteral("                SELECT S.CODIGO_ANALITICO, S.CODIGO_CONTA_CONTABIL, "
                       "S.ID_FILIAL, S.SALDO_ATUAL * (-1), 0, 0"),
        QStringLiteral(
            "                  FROM (SELECT S.CODIGO_ANALITICO, S.CODIGO_CONTA_CONTABIL, "
            "S.ID_FILIAL, S.SALDO_ATUAL, S.DATA,"),
        QStringLiteral("                               MAX(S.DATA) OVER (PARTITION BY ") +
            balanceKey + QStringLiteral(") ULTIMA"),
        QStringLiteral("                          FROM TALOR_FIS.SALDO_CONTA S"),
        QStringLiteral("                         WHERE ") + balanceConditions(QStringLiteral("S")),
        QStringLiteral("                           AND S.DATA < :DATA_INICIAL) S"),
        QStringLiteral("                 WHERE S.DATA = S.ULTIMA) A"),
        QStringLiteral(
            "         GROUP BY A.CODIGO_ANALITICO, A.CODIGO_CONTA_CONTABIL, A.ID_FILIAL) B"),
        QStringLiteral(" GROUP BY B.CODIGO_ANALITICO"),
    }
        .join(u'\n');
}

} // namespace finctb::balance::fragments
