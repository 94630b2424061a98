/*
 * Fills a PostgreSQL world with clients, suppliers, their titles and a ledger that agrees with
 * them, then plants known faults and notes what each should do to the financial minus ledger
 * differences. Every counterpart has a fault class, and the class decides by its remainder which
 * faults it gets. The constructor builds the agreeing state, inject spoils it,
 * balancesFromPostings derives the ledger balances from the postings, and adjustBalances spoils
 * those balances directly. The calls need that order, because balances are computed from the
 * spoilt postings and recomputing them wipes the adjustments. Amounts are read back from the
 * statements that plant the faults, so the expectations follow the data actually stored.
 */
#include "FaultWorld.h"

#include <libpq-fe.h>
#include <stdexcept>

namespace finctb::test {

using balance::Cause;
using balance::Differences;
using core::Decimal;

namespace {

// Throws on text that is not a decimal, so that a wrong column in a RETURNING list stops the test
// instead of entering the expectations as some other amount.
Decimal amount(const QString& text)
{
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        throw std::runtime_error("not an amount: " + text.toStdString());
    return *value;
}

// The effect on the four differences (financial minus ledger) of an amount the financial
// side has more of in its debits, its credits or its opening balance.
Differences debits(const Decimal& v)
{
    // The four places are opening, debits, credits and closing. Closing follows as opening plus
    // credits minus debits, so the balance counts credits as positive for clients and suppliers
    // alike. For example, debits(10) is {0, 10, 0, -10}. A negative argument means that the ledger
    // has more than the financial side.
    return {{}, v, {}, -v};
}
Differences credits(const Decimal& v)
{
    // A surplus of credits raises the closing difference by the same amount: credits(10) is {0, 0,
    // 10, 10}.
    return {{}, {}, v, v};
}
Differences opening(const Decimal& v)
{
    // An opening difference is carried unchanged to the closing: opening(10) is {10, 0, 0, 10}.
    return {v, {}, {}, v};
}
Differences both(Differences a, const Differences& b)
{
    // The first argument is taken by value, so the sum is built in a copy and the caller's
    // operands stay as they are.
    a += b;
    return a;
}

// Client i: code 1000 + i, titles 100000 + 10 i + k; supplier j: code 5000 + j, titles
// 500000 + 10 j + k. A movement's ledger entry is title * 10 + 1 (issue) or + 2
// (settlement); its item on the analytic account carries the code.
const char* const kClean[] = {
    "INSERT INTO talor_fin.cliente (codigo_cliente, razao_social)"
    " SELECT 1000 + i, 'CLIENTE ' || lpad(i::text, 4, '0') FROM generate_series(1, $1::int) i",
    "INSERT INTO talor_mat.fornecedor (codigo_fornecedor, razao_social)"
    " SELECT 5000 + i, 'FORNECEDOR ' || lpad(i::text, 4, '0') FROM generate_series(1, $1::int) i",
    "INSERT INTO talor_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa,"
    "   codigo_empresa_local, codigo_cliente, sequencial_especie_titulo, numero_titulo, origem,"
    "   codigo_empenho, data_emissao, data_baixa, valor)"
    " SELECT 100000 + 10 * i + k, 1, 1, 1000 + i, 1, 'R' || (100000 + 10 * i + k), 'N', 1120,"
    "        e.emissao, e.baixa, (100 + ((i * 7919 + k * 104729) % 90000) / 100.0)::numeric(12, 2)"
    "   FROM generate_series(1, $1::int) i,"
    "        (VALUES (1, DATE '2024-02-10', DATE '2024-03-15'), (2, DATE '2024-03-05', NULL),"
    "                (3, DATE '2024-03-12', NULL)) e(k, emissao, baixa)",
    "INSERT INTO talor_fin.recebimento_titulo (sequencial_titulo_receber, data, valor_bruto)"
    " SELECT t.sequencial_titulo_receber,"
    "        CASE t.sequencial_titulo_receber % 10 WHEN 1 THEN DATE '2024-03-15' ELSE DATE "
    "'2024-03-20' END,"
    "        CASE t.sequencial_titulo_receber % 10 WHEN 1 THEN t.valor ELSE round(t.valor / 2, 2) "
    "END"
    "   FROM talor_fin.titulo_receber t"
    "  WHERE t.sequencial_titulo_receber BETWEEN 100000 AND 499999"
    "    AND t.sequencial_titulo_receber % 10 IN (1, 3)",
    "INSERT INTO talor_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa,"
    "   codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo, situacao_aprovacao,"
    "   numero_titulo, origem, data_emissao, data_baixa, valor)"
    " SELECT 500000 + 10 * i + k, 1, 1, 5000 + i, 1, 'A', 'P' || (500000 + 10 * i + k), 'N',"
    "        e.emissao, e.baixa, (80 + ((i * 6007 + k * 7919) % 80000) / 100.0)::numeric(12, 2)"
    "   FROM generate_series(1, $1::int) i,"
    "        (VALUES (1, DATE '2024-02-08', DATE '2024-03-14'), (2, DATE '2024-03-06', NULL),"
    "                (3, DATE '2024-03-11', NULL)) e(k, emissao, baixa)",
    "INSERT INTO talor_fin.pagamento_titulo (sequencial_titulo_pagar, data, valor_bruto)"
    " SELECT t.sequencial_titulo_pagar,"
    "        CASE t.sequencial_titulo_pagar % 10 WHEN 1 THEN DATE '2024-03-14' ELSE DATE "
    "'2024-03-22' END,"
    "        CASE t.sequencial_titulo_pagar % 10 WHEN 1 THEN t.valor ELSE round(t.valor / 2, 2) END"
    "   FROM talor_fin.titulo_pagar t"
    "  WHERE t.sequencial_titulo_pagar >= 500000 AND t.sequencial_titulo_pagar % 10 IN (1, 3)",
    // Every movement's entry: the analytic item and its contra item (revenue, bank, expense).
    "CREATE TEMP TABLE fault_movement ON COMMIT DROP AS"
    " SELECT t.sequencial_titulo_receber * 10 + 1 id, t.data_emissao data, t.numero_titulo "
    "documento,"
    "        11120 conta, 'D' tipo, 13110 contra, t.valor, t.codigo_cliente codigo"
    "   FROM talor_fin.titulo_receber t WHERE t.sequencial_titulo_receber BETWEEN 100000 AND 499999"
    " UNION ALL"
    " SELECT r.sequencial_titulo_receber * 10 + 2, r.data, t.numero_titulo, 11120, 'C', 11110,"
    "        r.valor_bruto, t.codigo_cliente"
    "   FROM talor_fin.recebimento_titulo r"
    "   JOIN talor_fin.titulo_receber t ON t.sequencial_titulo_receber = "
    "r.sequencial_titulo_receber"
    "  WHERE t.sequencial_titulo_receber BETWEEN 100000 AND 499999"
    " UNION ALL"
    " SELECT t.sequencial_titulo_pagar * 10 + 1, t.data_emissao, t.numero_titulo, 12110, 'C', "
    "14110,"
    "        t.valor, t.codigo_fornecedor"
    "   FROM talor_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar >= 500000"
    " UNION ALL"
    " SELECT p.sequencial_titulo_pagar * 10 + 2, p.data, t.numero_titulo, 12110, 'D', 11110,"
    "        p.valor_bruto, t.codigo_fornecedor"
    "   FROM talor_fin.pagamento_titulo p"
    "   JOIN talor_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar"
    "  WHERE t.sequencial_titulo_pagar >= 500000",
    "INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil, codigo_empresa, data,"
    "   documento, origem)"
    " SELECT id, 1, data, documento, 'F' FROM fault_movement",
    "INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil, codigo_conta_contabil,"
    "   tipo, valor, codigo_analitico)"
    " SELECT id, conta, tipo, valor, codigo FROM fault_movement"
    " UNION ALL"
    " SELECT id, contra, CASE tipo WHEN 'D' THEN 'C' ELSE 'D' END, valor, NULL FROM fault_movement",
};

} // namespace

// Leaves a state in which every movement has its posting. Client codes start at 1001 and supplier
// codes at 5001, and the expectations are keyed by code without saying which kind it is. The count
// therefore must not exceed 4000: client 4001 would get code 5001, which is also the first
// supplier.
FaultWorld::FaultWorld(HostWorld& world, int counterparts, int seed)
    : world_(world), counterparts_(counterparts)
{
    // Counterpart i's fault class: i itself, or with a seed a hash of it, so that the faults
    // fall at random on the counterparts.
    const QByteArray create =
        "CREATE FUNCTION pg_temp.fault_class(i int) RETURNS int LANGUAGE sql IMMUTABLE AS $$"
        " SELECT CASE WHEN " +
        QByteArray::number(seed) + " = 0 THEN i ELSE (hashint4(i + " + QByteArray::number(seed) +
        ") & 2147483647) % 48 END $$";
    // The seed is written into the text because CREATE FUNCTION takes no bound parameters.
    // hashint4 can be negative, so the mask clears the sign bit before the remainder is taken; a
    // negative class would match none of the faults. 48 is a multiple of both 12 and 24, so the
    // coarser remainders used by the faults stay evenly represented. The function lives in the
    // session's temporary schema and has to be called with the pg_temp prefix.
    run(create.constData());
    // The SQL statements name these accounts with 10000 added: 1120 appears as 11120 and 2110 as
    // 12110. The neighbours 1121 and 2111 have to exist because one fault moves a posting to the
    // account number plus one.
    world_.account(1120, QStringLiteral("C"));
    world_.account(1121, QStringLiteral("C")); // a client account outside the selection
    world_.account(2110, QStringLiteral("F"));
    world_.account(2111, QStringLiteral("F"));
    // Bank, revenue and expense take the contra items. Those items carry no counterpart code, so
    // they do not enter the balances per counterpart.
    world_.account(1110); // bank
    world_.account(3110); // revenue
    world_.account(4110); // expense
    // The order of the list matters: titles need their counterparts, settlements read the titles,
    // and the ledger is copied from both through fault_movement. That table is dropped at commit,
    // so the whole list has to run within one open transaction on the world's connection. Amounts
    // are computed from the number: title 100011 is worth 100 + ((7919 + 104729) % 90000) / 100 =
    // 326.48. Of the three titles per counterpart, the first is issued in February and settled in
    // full in March, the second stays open, and the third is half settled.
    for (const char* sql : kClean)
        run(sql);
}

// Runs one statement and returns its rows as text, with an empty list for a statement that returns
// none. Statements that mention $1 get the number of counterparts there. Any database error
// becomes an exception that carries the statement, because a fault that was not planted would make
// the expectations wrong.
QList<QStringList> FaultWorld::run(const char* sql)
{
    // Kept in a named variable because the values array below only points into its buffer, which
    // has to live until the call returns.
    const QByteArray n = QByteArray::number(counterparts_);
    const char* values[] = {n.constData()};
    // PostgreSQL refuses a call that supplies more parameters than the statement uses, so the
    // count is zero when $1 does not occur.
    const int parameters = QByteArray(sql).contains("$1") ? 1 : 0;
    // No parameter types are given, so the server infers them; the statements write $1::int to
    // make the type definite. The final 0 asks for results as text, the form that amount and the
    // comparisons with single letters rely on.
    PGresult* r =
        PQexecParams(world_.connection(), sql, parameters, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    // Both outcomes are successes: a plain INSERT or DELETE ends as a command, and one with
    // RETURNING, like a SELECT, ends with tuples.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The message belongs to the result, so it is copied before PQclear frees it.
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message + " in: " + sql);
    }
    QList<QStringList> rows;
    for (int row = 0; row < PQntuples(r); ++row) {
        QStringList cells;
        // An SQL NULL comes out as an empty string here, the same as an empty text.
        for (int c = 0; c < PQnfields(r); ++c)
            cells << QString::fromUtf8(PQgetvalue(r, row, c));
        rows << cells;
    }
    PQclear(r);
    return rows;
}

// Rebuilds the balance table from the postings as they stand, one row per account, branch, origin,
// code and day on which something was posted. It has to follow inject, or the balances would still
// describe the agreeing ledger.
void FaultWorld::balancesFromPostings()
{
    run("DELETE FROM talor_fis.saldo_conta");
    // The inner query adds up each day, and the window sum turns the days into a running balance
    // of debits minus credits. In the clean data client 1001 has 326.48 after 10 February and
    // 800.25 after the 473.77 issued on 5 March. Items without a code are left out, so a posting
    // that lost its code disappears from the counterpart's balance. The origin becomes DAC or DAF,
    // the values adjustBalances writes as well.
    run("INSERT INTO talor_fis.saldo_conta (codigo_conta_contabil, id_filial, origem_analitica,"
        "   codigo_analitico, data, total_credito, total_debito, saldo_atual)"
        " SELECT x.conta, x.filial, x.origem, x.codigo, x.data, x.credito, x.debito,"
        "        SUM(x.debito - x.credito) OVER (PARTITION BY x.conta, x.filial, x.origem, x.codigo"
        "                                        ORDER BY x.data)"
        "   FROM (SELECT i.codigo_conta_contabil conta, i.id_filial filial,"
        "                'DA' || c.origem_analitica origem, i.codigo_analitico codigo, l.data,"
        "                SUM(CASE i.tipo WHEN 'C' THEN i.valor ELSE 0 END) credito,"
        "                SUM(CASE i.tipo WHEN 'D' THEN i.valor ELSE 0 END) debito"
        "           FROM talor_fis.lancamento_contabil l"
        "           JOIN talor_fis.item_lancamento_contabil i"
        "             ON i.id_lancamento_contabil = l.id_lancamento_contabil"
        "           JOIN talor_fis.conta_contabil c ON c.codigo_conta_contabil = "
        "i.codigo_conta_contabil"
        "          WHERE c.origem_analitica IN ('C', 'F') AND i.codigo_analitico IS NOT NULL"
        "          GROUP BY 1, 2, 3, 4, 5) x");
}

void FaultWorld::expect(qint64 code, Cause cause, const Differences& effect)
{
    // Effects with the same code and cause add up, as several faults or several rows may hit one
    // counterpart. The first access creates the entry, so an effect of zero is recorded too, as
    // for an issue split into two items that add up exactly.
    expected_[{code, cause}] += effect;
}

// Plants the faults in the postings and, for two of them, in the financial tables. It has to run
// once, on the clean state, since entry numbers are computed from the clean numbering. With seed 0
// the class is the counterpart's own number: client 1001 loses entry (100000 + 10 + 1) * 10 + 2 =
// 1000112, its settlement of 326.48, and credits(326.48) is expected. Classes with remainder 10 of
// 12 collect several faults at once, each under its own cause. The code in datesInside_ is worked
// back from the entry number: 1001032 gives title 100103, counterpart 10 and client 1010.
void FaultWorld::inject()
{
    // 1: the settlement's posting is missing (clients and suppliers 1, and 10).
    for (const QStringList& r :
         run("DELETE FROM talor_fis.item_lancamento_contabil"
             " WHERE codigo_analitico IS NOT NULL AND id_lancamento_contabil IN ("
             "   SELECT (100000 + 10 * i + 1) * 10 + 2 FROM generate_series(1, $1::int) i"
             "    WHERE pg_temp.fault_class(i) % 12 IN (1, 10)"
             "   UNION ALL"
             "   SELECT (500000 + 10 * i + 1) * 10 + 2 FROM generate_series(1, $1::int) i"
             "    WHERE pg_temp.fault_class(i) % 12 IN (1, 10))"
             " RETURNING codigo_analitico, valor, tipo"))
        expect(r[0].toLongLong(), Cause::MovementWithoutPosting,
               r[2] == QLatin1String("C") ? credits(amount(r[1])) : debits(amount(r[1])));

    // 2: a manual entry without a movement (2, and every other 10).
    run("INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil, codigo_empresa, data,"
        "   documento, origem)"
        " SELECT 900000000 + s * 100000 + i, 1, DATE '2024-03-25', 'MAN' || s || '-' || i, 'M'"
        "   FROM generate_series(1, $1::int) i, (VALUES (1), (5)) v(s)"
        "  WHERE pg_temp.fault_class(i) % 12 = 2 OR pg_temp.fault_class(i) % 24 = 10");
    // The items need the entries inserted just before, so both statements must select the same
    // counterparts and compute the same numbers. For class 2 these are entry 900100002, a debit of
    // 12.37 for client 1002, and entry 900500002, a credit of 12.37 for supplier 5002. The amounts
    // enter the effects negated because only the ledger has them.
    for (const QStringList& r :
         run("INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil,"
             "   codigo_conta_contabil, tipo, valor, codigo_analitico)"
             " SELECT 900000000 + s * 100000 + i, CASE s WHEN 1 THEN 11120 ELSE 12110 END,"
             "        CASE s WHEN 1 THEN 'D' ELSE 'C' END, (10 + i + 0.37)::numeric(12, 2), s * "
             "1000 + i"
             "   FROM generate_series(1, $1::int) i, (VALUES (1), (5)) v(s)"
             "  WHERE pg_temp.fault_class(i) % 12 = 2 OR pg_temp.fault_class(i) % 24 = 10"
             " RETURNING codigo_analitico, valor, tipo"))
        expect(r[0].toLongLong(), Cause::PostingWithoutMovement,
               r[2] == QLatin1String("D") ? debits(-amount(r[1])) : credits(-amount(r[1])));

    // 3: the issue posted with another amount (3 and 10).
    for (const QStringList& r :
         run("UPDATE talor_fis.item_lancamento_contabil it"
             "   SET valor = it.valor + round(1.11 * (s.i % 7 + 1), 2)"
             "  FROM (SELECT i, (base + 10 * i + 2) * 10 + 1 id"
             "          FROM generate_series(1, $1::int) i, (VALUES (100000), (500000)) b(base)"
             "         WHERE pg_temp.fault_class(i) % 12 IN (3, 10)) s"
             " WHERE it.id_lancamento_contabil = s.id AND it.codigo_analitico IS NOT NULL"
             " RETURNING it.codigo_analitico, round(1.11 * (s.i % 7 + 1), 2), it.tipo"))
        expect(r[0].toLongLong(), Cause::AmountDiffers,
               r[2] == QLatin1String("D") ? debits(-amount(r[1])) : credits(-amount(r[1])));

    // 4: the issue posted after the period (4) or before it (5).
    const char* moveEntry =
        "UPDATE talor_fis.lancamento_contabil l SET data = s.data"
        "  FROM (SELECT (base + 10 * i + k) * 10 + 1 id, d.data"
        "          FROM generate_series(1, $1::int) i, (VALUES (100000), (500000)) b(base),"
        "               (VALUES (4, 3, DATE '2024-04-02'), (5, 2, DATE '2024-02-27')) d(r, k, data)"
        "         WHERE pg_temp.fault_class(i) % 12 = d.r) s, talor_fis.item_lancamento_contabil it"
        " WHERE l.id_lancamento_contabil = s.id AND it.id_lancamento_contabil = "
        "l.id_lancamento_contabil"
        "   AND it.codigo_analitico IS NOT NULL"
        " RETURNING it.codigo_analitico, it.valor, it.tipo, l.data < DATE '2024-03-01'";
    // One statement makes both moves: class 4 sends the issue of its third title to April, class 5
    // that of its second title back to February. Requiring a code on the joined item gives one row
    // per entry, although its contra item changes date with it.
    for (const QStringList& r : run(moveEntry)) {
        const Decimal v = amount(r[1]);
        const bool debit = r[2] == QLatin1String("D");
        // In both cases the period's financial figure has an amount that the ledger's figure of
        // the period lacks.
        Differences effect = debit ? debits(v) : credits(v);
        // PostgreSQL writes a true boolean as t. For a debit v the sum is {v, v, 0, 0}: the
        // ledger's opening is lower by v because a debit counts as negative, and by the end of the
        // period both sides agree again. An issue moved to April gets no such correction, and its
        // closing keeps the difference.
        if (r[3] == QLatin1String("t")) // the ledger's opening balance has it instead
            effect += opening(debit ? v : -v);
        expect(r[0].toLongLong(), Cause::DateDiffers, effect);
    }
    // ...or on another day of the period (client 10): no amount, shown for information.
    for (const QStringList& r :
         run("UPDATE talor_fis.lancamento_contabil SET data = DATE '2024-03-21'"
             " WHERE id_lancamento_contabil IN ("
             "   SELECT (100000 + 10 * i + 3) * 10 + 2 FROM generate_series(1, $1::int) i"
             "    WHERE pg_temp.fault_class(i) % 12 = 10)"
             " RETURNING id_lancamento_contabil"))
        datesInside_ << 1000 + (r[0].toLongLong() / 10 - 100000) / 10;

    // 5: the issue posted under the next counterpart's code (6 onto 7).
    for (const QStringList& r :
         run("UPDATE talor_fis.item_lancamento_contabil it SET codigo_analitico = "
             "it.codigo_analitico + 1"
             "  FROM (SELECT (base + 10 * i + 2) * 10 + 1 id"
             "          FROM generate_series(1, $1::int - 1) i, (VALUES (100000), (500000)) b(base)"
             "         WHERE pg_temp.fault_class(i) % 12 = 6) s"
             " WHERE it.id_lancamento_contabil = s.id AND it.codigo_analitico IS NOT NULL"
             " RETURNING it.codigo_analitico, it.valor, it.tipo")) {
        // RETURNING shows the row after the update, so the code in the first column is already
        // that of the counterpart that wrongly received the posting.
        const Decimal v = amount(r[1]);
        const bool debit = r[2] == QLatin1String("D");
        // The rightful owner is one code lower. Its financial side has an amount that the ledger
        // does not show under its code.
        expect(r[0].toLongLong() - 1, Cause::OtherCounterpart, debit ? debits(v) : credits(v));
        // The receiver sees the opposite, so the two effects cancel over the whole account. For
        // class 6 with seed 0 client 1006 gets debits(869.72) and client 1007 debits(-869.72). The
        // statement stops one short of the last counterpart, which has no successor to receive its
        // posting.
        expect(r[0].toLongLong(), Cause::OtherCounterpart, debit ? debits(-v) : credits(-v));
    }

    // 6: the partial settlement posted without a code (8) or to an account outside the
    // selection (20 of 24).
    for (const QStringList& r :
         run("UPDATE talor_fis.item_lancamento_contabil it"
             "   SET codigo_analitico = CASE WHEN pg_temp.fault_class(s.i) % 24 = 8 THEN NULL ELSE "
             "it.codigo_analitico "
             "END,"
             "       codigo_conta_contabil = CASE WHEN pg_temp.fault_class(s.i) % 24 = 8 THEN "
             "it.codigo_conta_contabil"
             "                                    ELSE it.codigo_conta_contabil + 1 END"
             "  FROM (SELECT i, code + i code, (base + 10 * i + 3) * 10 + 2 id"
             "          FROM generate_series(1, $1::int) i,"
             "               (VALUES (100000, 1000), (500000, 5000)) b(base, code)"
             "         WHERE pg_temp.fault_class(i) % 12 = 8) s"
             " WHERE it.id_lancamento_contabil = s.id AND it.codigo_analitico IS NOT NULL"
             " RETURNING s.code, it.valor, it.tipo"))
        expect(r[0].toLongLong(), Cause::OutsideSelection,
               r[2] == QLatin1String("C") ? credits(amount(r[1])) : debits(amount(r[1])));

    // 9: the February issue posted in March (11): a posting of the period whose movement
    // lies before it; the financial opening has the amount, the ledger's figure of the
    // period has it.
    for (const QStringList& r :
         run("UPDATE talor_fis.lancamento_contabil l SET data = s.data"
             "  FROM (SELECT (base + 10 * i + 1) * 10 + 1 id, d.data"
             "          FROM generate_series(1, $1::int) i,"
             "               (VALUES (100000, DATE '2024-03-05'), (500000, DATE '2024-03-06')) "
             "d(base, data)"
             "         WHERE pg_temp.fault_class(i) % 12 = 11) s, "
             "talor_fis.item_lancamento_contabil it"
             " WHERE l.id_lancamento_contabil = s.id"
             "   AND it.id_lancamento_contabil = l.id_lancamento_contabil"
             "   AND it.codigo_analitico IS NOT NULL"
             " RETURNING it.codigo_analitico, it.valor, it.tipo")) {
        // The amount alone does not give the effect: the item's type decides the signs, a debit
        // being a client's issue and a credit a supplier's.
        const Decimal v = amount(r[1]);
        // The closing differences cancel, because by the end of the period both sides have the
        // issue. With seed 0 client 1011 has 218.38 here, and the sum is {-218.38, -218.38, 0, 0}.
        // For a supplier's credit of v it is {v, 0, -v, 0}.
        expect(r[0].toLongLong(), Cause::DateDiffers,
               r[2] == QLatin1String("D") ? both(opening(-v), debits(-v))
                                          : both(opening(v), credits(-v)));
    }

    // 10: an abatement of a March payable, posted, that its open amount does not follow
    // (suppliers 13 of 24): the financial opening breaks continuity with February's close.
    for (const QStringList& r :
         run("WITH t AS (UPDATE talor_fin.titulo_pagar t SET abatimento = (5 + i % 7)::numeric(12, "
             "2)"
             "             FROM generate_series(1, $1::int) i"
             "            WHERE t.sequencial_titulo_pagar = 500000 + 10 * i + 2 AND "
             "pg_temp.fault_class(i) % 24 = 13"
             "           RETURNING t.sequencial_titulo_pagar seq, t.codigo_fornecedor, "
             "t.abatimento,"
             "                     t.numero_titulo, t.data_emissao),"
             "     l AS (INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil,"
             "             codigo_empresa, data, documento, origem)"
             "           SELECT seq * 10 + 3, 1, data_emissao, numero_titulo, 'F' FROM t),"
             "     i AS (INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil,"
             "             codigo_conta_contabil, tipo, valor, codigo_analitico)"
             "           SELECT seq * 10 + 3, 12110, 'D', abatimento, codigo_fornecedor FROM t"
             "           UNION ALL"
             "           SELECT seq * 10 + 3, 14110, 'C', abatimento, NULL FROM t)"
             " SELECT codigo_fornecedor, abatimento FROM t"))
        expect(r[0].toLongLong(), Cause::OpenAmountBreak, opening(amount(r[1])));

    // 11: a March payable split by three cost lines whose rounded shares do not add up to
    // its amount, posted as one item of the amount (suppliers 11 of 24).
    for (const QStringList& r :
         run("WITH c AS (INSERT INTO talor_fin.custo_titulo_pagar (sequencial_titulo_pagar,"
             "             codigo_empenho, valor)"
             "           SELECT t.sequencial_titulo_pagar, 2110, round(t.valor / 3, 2)"
             "             FROM talor_fin.titulo_pagar t, generate_series(1, $1::int) i,"
             "                  generate_series(1, 3) line"
             "            WHERE t.sequencial_titulo_pagar = 500000 + 10 * i + 2 AND "
             "pg_temp.fault_class(i) % 24 = 11"
             "           RETURNING sequencial_titulo_pagar, valor)"
             " SELECT t.codigo_fornecedor, SUM(c.valor) - t.valor"
             "   FROM c JOIN talor_fin.titulo_pagar t USING (sequencial_titulo_pagar)"
             "  GROUP BY t.codigo_fornecedor, t.valor"))
        expect(r[0].toLongLong(), Cause::AmountDiffers, credits(amount(r[1])));

    // 12: a March issue posted as two items (clients 23 of 24), their sum the amount (23 of
    // 48: they agree) or a cent short (47 of 48).
    for (const QStringList& r :
         run("WITH s AS (SELECT it.id_item_lancamento_contabil id, it.id_lancamento_contabil entry,"
             "                  it.codigo_analitico code, it.valor,"
             "                  round(it.valor * 0.6, 2) first,"
             "                  CASE WHEN pg_temp.fault_class(i) % 48 = 47 THEN 0.01 ELSE 0 END "
             "short"
             "             FROM talor_fis.item_lancamento_contabil it, generate_series(1, $1::int) "
             "i"
             "            WHERE it.id_lancamento_contabil = (100000 + 10 * i + 2) * 10 + 1"
             "              AND it.codigo_analitico IS NOT NULL AND pg_temp.fault_class(i) % 24 = "
             "23),"
             "     u AS (UPDATE talor_fis.item_lancamento_contabil it SET valor = s.first"
             "             FROM s WHERE it.id_item_lancamento_contabil = s.id),"
             "     n AS (INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil,"
             "             codigo_conta_contabil, tipo, valor, codigo_analitico)"
             "           SELECT entry, 11120, 'D', valor - first - short, code FROM s)"
             " SELECT code, short FROM s"))
        expect(r[0].toLongLong(), Cause::AmountDiffers, debits(amount(r[1])));

    // 14: an entry and its reversal without a movement (5 of 24): both figures move.
    run("INSERT INTO talor_fis.lancamento_contabil (id_lancamento_contabil, codigo_empresa, data,"
        "   documento, origem)"
        " SELECT 910000000 + s * 100000 + i, 1, DATE '2024-03-26', 'EST' || s || '-' || i, 'M'"
        "   FROM generate_series(1, $1::int) i, (VALUES (1), (5)) v(s)"
        "  WHERE pg_temp.fault_class(i) % 24 = 5");
    // Each entry gets a debit and a credit of the same amount on the same account and code, so the
    // two effects add up under one cause. For class 5 with seed 0 the amount is 20 + 5 + 0.45 =
    // 25.45 and the total {0, -25.45, -25.45, 0}: the movements differ while the closing agrees.
    // The number base 910000000 keeps these entries apart from the manual ones above.
    for (const QStringList& r :
         run("INSERT INTO talor_fis.item_lancamento_contabil (id_lancamento_contabil,"
             "   codigo_conta_contabil, tipo, valor, codigo_analitico)"
             " SELECT 910000000 + s * 100000 + i, CASE s WHEN 1 THEN 11120 ELSE 12110 END, d.tipo,"
             "        (20 + i + 0.45)::numeric(12, 2), s * 1000 + i"
             "   FROM generate_series(1, $1::int) i, (VALUES (1), (5)) v(s), (VALUES ('D'), ('C')) "
             "d(tipo)"
             "  WHERE pg_temp.fault_class(i) % 24 = 5"
             " RETURNING codigo_analitico, valor, tipo"))
        expect(r[0].toLongLong(), Cause::PostingWithoutMovement,
               r[2] == QLatin1String("D") ? debits(-amount(r[1])) : credits(-amount(r[1])));

    // 7: the February issue never posted (9): the opening balances differ.
    for (const QStringList& r :
         run("DELETE FROM talor_fis.item_lancamento_contabil"
             " WHERE codigo_analitico IS NOT NULL AND id_lancamento_contabil IN ("
             "   SELECT (base + 10 * i + 1) * 10 + 1"
             "     FROM generate_series(1, $1::int) i, (VALUES (100000), (500000)) b(base)"
             "    WHERE pg_temp.fault_class(i) % 12 = 9)"
             " RETURNING codigo_analitico, valor, tipo"))
        // A missing debit leaves the ledger's opening higher, a missing credit lower.
        expect(r[0].toLongLong(), Cause::OpeningDiffers,
               opening(r[2] == QLatin1String("D") ? -amount(r[1]) : amount(r[1])));
}

// Changes the balance rows without touching any posting, so it has to come after
// balancesFromPostings, which would delete both changes. The first fault finds its row by the day
// of the February issue, so that posting must still be there; class 3 keeps it. With seed 0 client
// 1003 gets 1.23 + 3 = 4.23. The stored balance is debits minus credits while the differences
// count credits as positive, so raising it lowers the ledger's opening and the expected difference
// is positive.
void FaultWorld::adjustBalances()
{
    // 13: a February running balance off by a few cents from its rows (3 of 24): the
    // ledger's opening breaks continuity with February's close.
    for (const QStringList& r :
         run("UPDATE talor_fis.saldo_conta s SET saldo_atual = s.saldo_atual + x.delta"
             "  FROM (SELECT code + i code, conta, data, (1.23 + i % 5)::numeric(12, 2) delta"
             "          FROM generate_series(1, $1::int) i,"
             "               (VALUES (1000, 11120, DATE '2024-02-10'),"
             "                       (5000, 12110, DATE '2024-02-08')) b(code, conta, data)"
             "         WHERE pg_temp.fault_class(i) % 24 = 3) x"
             " WHERE s.codigo_analitico = x.code AND s.codigo_conta_contabil = x.conta"
             "   AND s.data = x.data"
             " RETURNING s.codigo_analitico, x.delta"))
        expect(r[0].toLongLong(), Cause::LedgerBalanceBreak, opening(amount(r[1])));

    // 8: a balance moved by something other than a posting (10).
    for (const QStringList& r :
         run("INSERT INTO talor_fis.saldo_conta (codigo_conta_contabil, origem_analitica,"
             "   codigo_analitico, data, total_credito, total_debito, saldo_atual)"
             " SELECT CASE s WHEN 1 THEN 11120 ELSE 12110 END, CASE s WHEN 1 THEN 'DAC' ELSE 'DAF' "
             "END,"
             "        s * 1000 + i, DATE '2024-03-28',"
             "        CASE s WHEN 1 THEN (7.77 + i)::numeric(12, 2) ELSE 0 END,"
             "        CASE s WHEN 5 THEN (5.55 + i)::numeric(12, 2) ELSE 0 END, 0"
             "   FROM generate_series(1, $1::int) i, (VALUES (1), (5)) v(s)"
             "  WHERE pg_temp.fault_class(i) % 12 = 10"
             " RETURNING codigo_analitico, total_credito, total_debito")) {
        // Each returned row has an amount on one side only: a credit for a client, a debit for a
        // supplier. A zero credit therefore identifies the supplier's row.
        const Decimal credit = amount(r[1]);
        // Only the ledger has these amounts, hence the minus signs. For class 10 with seed 0
        // client 1010 gets credits(-17.77) and supplier 5010 debits(-15.55).
        expect(r[0].toLongLong(), Cause::Unexplained,
               credit.isZero() ? debits(-amount(r[2])) : credits(-credit));
    }
}

// The faults are laid out around March 2024, with entries moved just before and just after it, so
// another period would not match the recorded expectations.
balance::BalanceParameters FaultWorld::parameters() const
{
    balance::BalanceParameters p = marchParameters();
    p.conta = true;
    return p;
}

KeySets FaultWorld::keys() const
{
    KeySets k;
    // Only the two main accounts are selected. Leaving out 1121 and 2111 is what makes a
    // settlement posted there count as outside the selection.
    k.accounts = {1120, 2110};
    return k;
}

} // namespace finctb::test
