/*
 * Decides which columns of an open detail people see, in which order its rows are read and what
 * the causes say of each row. Fields are looked up by name, and rows stay where the query has
 * them: the order is a list of row numbers, and the cause lists are indexed by those same numbers.
 */
#include "balance/DetailColumns.h"

#include "balance/CauseTables.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace finctb::balance {

namespace {

// Ignores case because PostgreSQL folds unquoted column names to lower case while the names here
// are in capitals; -1 when the result has no such field.
int columnOf(const db::Query& query, const char* name)
{
    for (int c = 0; c < query.fieldCount(); ++c)
        if (query.fieldAt(c).name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

const char* const kSideAmounts[] = {"VALOR_DEBITO_FIN", "VALOR_CREDITO_FIN", "VALOR_CTB_DEBITO",
                                    "VALOR_CTB_CREDITO"};

} // namespace

// The debit and credit captions repeat, so only the band tells VALOR_DEBITO_FIN from
// VALOR_CTB_DEBITO or DIF_DEBITO on screen.
const QList<DetailColumn>& detailShownColumns()
{
    static const QList<DetailColumn> columns{
        {QStringLiteral("DATA"), QStringLiteral("Data"), Band::Counterpart},
        {QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Título"), Band::Counterpart},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), Band::Counterpart},
        {QStringLiteral("ORIGEM_FINANCEIRO"), QStringLiteral("Origem"), Band::Counterpart},
        {QStringLiteral("ORIGEM_CONTABIL"), QStringLiteral("O"), Band::Counterpart},
        {QStringLiteral("CODIGO_CONTA_DEBITO"), QStringLiteral("Conta Débito"), Band::Counterpart},
        {QStringLiteral("CODIGO_CONTA_CREDITO"), QStringLiteral("Conta Crédito"),
         Band::Counterpart},
        {QString::fromLatin1(kDetailCauseField), QStringLiteral("Causa"), Band::Counterpart},
        {QString::fromLatin1(kDetailNoteField), QStringLiteral("Observação"), Band::Counterpart},
        {QStringLiteral("VALOR_DEBITO_FIN"), QStringLiteral("Débito"), Band::Financial, true},
        {QStringLiteral("VALOR_CREDITO_FIN"), QStringLiteral("Crédito"), Band::Financial, true},
        {QStringLiteral("VALOR_CTB_DEBITO"), QStringLiteral("Débito"), Band::Ledger, true},
        {QStringLiteral("VALOR_CTB_CREDITO"), QStringLiteral("Crédito"), Band::Ledger, true},
        {QStringLiteral("DIF_DEBITO"), QStringLiteral("Débito"), Band::Difference, true},
        {QStringLiteral("DIF_CREDITO"), QStringLiteral("Crédito"), Band::Difference, true},
    };
    return columns;
}

// Each amount is tested by itself, so a debit of 10 against a credit of 10 is not empty. Rounding
// to two decimals first makes 0.004 count as zero, and a column the result lacks counts as zero
// too.
bool detailRowIsEmpty(const db::Query& detail, int row)
{
    for (const char* field : kSideAmounts) {
        const int c = columnOf(detail, field);
        if (c >= 0 && detail.cell(row, c).asDecimal().rounded(2).sign() != 0)
            return false;
    }
    return true;
}

std::vector<int> detailRowOrder(const db::Query& detail)
{
    const int date = columnOf(detail, "DATA");
    const int document = columnOf(detail, "DOCUMENTO");
    struct Key
    {
        bool empty;
        QDate date;
        QString document;
    };
    std::vector<Key> keys;
    std::vector<int> order;
    for (int r = 0; r < detail.recordCount(); ++r) {
        // A missing column gives every row the same blank key, so that criterion drops out of the
        // sort.
        keys.push_back({detailRowIsEmpty(detail, r),
                        date < 0 ? QDate() : detail.cell(r, date).asDate(),
                        document < 0 ? QString() : detail.cell(r, document).asString()});
        order.push_back(r);
    }
    // Sorts row numbers, not rows; those equal in all three keys keep the statement's order.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        // True puts x first: when only y is empty, x precedes it whatever their dates.
        if (x.empty != y.empty)
            return y.empty;
        if (x.date != y.date)
            return x.date < y.date;
        return x.document < y.document;
    });
    return order;
}

DetailRowCauses detailRowCauses(const db::Query& detail, const CauseTables& causes)
{
    DetailRowCauses rows;
    const int document = columnOf(detail, "DOCUMENTO");
    const int date = columnOf(detail, "DATA");
    for (int r = 0; r < detail.recordCount(); ++r) {
        const QString text = detail.cell(r, document).asString();
        const QDate day = detail.cell(r, date).asDate();
        rows.causes << causes.documentCauses(text, day);
        rows.notes << causes.documentNotes(text, day);
    }
    return rows;
}

} // namespace finctb::balance
