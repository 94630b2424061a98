/*
 * Turns the rows of an open comparison query into typed rows and adds up their totals. read() maps
 * column names to positions once, reads each row through that map and passes the list to the
 * constructor, which fills the overall sums and those of each kind. The sums are not updated
 * afterwards, and the class offers no way to change its rows.
 */
#include "balance/ComparisonResult.h"

#include "platform/db/Query.h"

#include <QSet>

namespace finctb::balance {

namespace {

// The column numbers of the fields a row is read from, looked up once per result.
class ColumnIndex
{
public:
    explicit ColumnIndex(const db::Query& query) : query_(query)
    {
        // Names are stored in upper case, so lookups must use upper case too. If two columns share
        // a name, the later one wins.
        for (int c = 0; c < query.fieldCount(); ++c)
            columns_.insert(query.fieldAt(c).name().toUpper(), c);
    }
    db::Field cell(int row, const char* name) const
    {
        return query_.cell(row, columns_.value(QLatin1String(name), -1));
    }

private:
    const db::Query& query_;
    QHash<QString, int> columns_;
};

// The few texts every row repeats (kind, status, user), kept once.
class SharedTexts
{
public:
    QString shared(const QString& text)
    {
        // A returned QString shares its character data with the stored one, so thousands of rows
        // with the same status hold that text once.
        const auto found = texts_.constFind(text);
        if (found != texts_.constEnd())
            return *found;
        texts_.insert(text);
        return text;
    }

private:
    QSet<QString> texts_;
};

// ledgerOnly is not among the columns read here and keeps its default of false.
ComparisonRow readRow(const ColumnIndex& columns, int r, SharedTexts& texts)
{
    auto decimal = [&](const char* name) { return columns.cell(r, name).asDecimal(); };
    auto text = [&](const char* name) { return columns.cell(r, name).asString(); };
    ComparisonRow row;
    row.code = columns.cell(r, "CODIGO").asInteger();
    row.name = text("RAZAO_SOCIAL");
    row.kind = text("TIPO");
    row.analyticCode = columns.cell(r, "CODIGO_ANALITICO").asInteger();
    row.financial = {decimal("VALOR_ANTERIOR_FINANCEIRO"), decimal("VALOR_DEBITO_FINANCEIRO"),
                     decimal("VALOR_CREDITO_FINANCEIRO"), decimal("VALOR_ATUAL_FINANCEIRO")};
    row.ledger = {decimal("VALOR_ANTERIOR_CONTABIL"), decimal("VALOR_DEBITO_CONTABIL"),
                  decimal("VALOR_CREDITO_CONTABIL"), decimal("VALOR_ATUAL_CONTABIL")};
    row.status = texts.shared(text("STATUS"));
    row.closingStatus = texts.shared(text("STATUS_SALDO"));
    row.user = texts.shared(text("USUARIO"));
    row.kind = texts.shared(row.kind);
    return row;
}

} // namespace

Amounts& Amounts::operator+=(const Amounts& other)
{
    opening += other.opening;
    debits += other.debits;
    credits += other.credits;
    closing += other.closing;
    return *this;
}

Amounts Amounts::operator-(const Amounts& other) const
{
    return {opening - other.opening, debits - other.debits, credits - other.credits,
            closing - other.closing};
}

bool Amounts::operator==(const Amounts& other) const
{
    return opening == other.opening && debits == other.debits && credits == other.credits &&
           closing == other.closing;
}

void RowSums::add(const ComparisonRow& row)
{
    ++rows;
    financial += row.financial;
    ledger += row.ledger;
}

// Code, name, kind and status stay at their defaults, so divergent() is false on this row even
// when the sums differ.
ComparisonRow RowSums::asRow() const
{
    ComparisonRow row;
    row.financial = financial;
    row.ledger = ledger;
    return row;
}

QString netTotalCaption()
{
    return QString::fromUtf8("Total geral (líquido)");
}

// The read time is taken when the object is built, which in read() is after the last row has been
// fetched.
ComparisonResult::ComparisonResult(BalanceSearch search, QList<ComparisonRow> rows, LeftOut leftOut)
    : search_(std::move(search)), rows_(std::move(rows)), leftOut_(std::move(leftOut)),
      readAt_(QDateTime::currentDateTime())
{
    // The kinds are compared with each row's kind by exact text, and their order is the order of
    // the subtotals. "Ambos" must stay last, because the removal below looks only at the last
    // entry.
    static const std::pair<const char*, const char*> kinds[] = {
        {"Cliente", "Clientes"}, {"Fornecedor", "Fornecedores"}, {"Ambos", "Ambos"}};
    for (const auto& [kind, caption] : kinds) {
        KindTotals sums;
        sums.kind = QString::fromLatin1(kind);
        sums.caption = QString::fromLatin1(caption);
        totals_.byKind << sums;
    }
    for (const ComparisonRow& row : std::as_const(rows_)) {
        // A row whose kind matches none of the three still counts in the overall total, so the
        // subtotals need not add up to it.
        totals_.add(row);
        for (KindTotals& sums : totals_.byKind)
            if (sums.kind == row.kind)
                sums.add(row);
    }
    // Clients and suppliers keep their subtotals even at zero rows; only the last kind is dropped
    // when it has none.
    if (totals_.byKind.last().rows == 0)
        totals_.byKind.removeLast();
}

// leftOut() is empty on a result built this way, since only the rows are passed on.
ComparisonResult ComparisonResult::read(const db::Query& comparison, BalanceSearch search)
{
    const ColumnIndex columns(comparison);
    SharedTexts texts;
    QList<ComparisonRow> rows;
    rows.reserve(comparison.recordCount());
    for (int r = 0; r < comparison.recordCount(); ++r)
        rows << readRow(columns, r, texts);
    return ComparisonResult(std::move(search), std::move(rows));
}

// False for a result without rows. It relies on the status text the statement gave and does not
// compare the amounts again.
bool ComparisonResult::anyDivergent() const
{
    return std::any_of(rows_.cbegin(), rows_.cend(),
                       [](const ComparisonRow& row) { return row.divergent(); });
}

QString signText(const core::Decimal& amount)
{
    switch (amount.sign()) {
    case 1:
        return QStringLiteral("C");
    case -1:
        return QStringLiteral("D");
    }
    return QStringLiteral(" ");
}

} // namespace finctb::balance
