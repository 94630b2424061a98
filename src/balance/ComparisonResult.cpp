#include "balance/ComparisonResult.h"

#include "platform/db/Query.h"

namespace finctb::balance {

namespace {

core::Decimal decimalOf(const db::Field& field)
{
    if (field.isNull())
        return {};
    return core::Decimal::parse(field.asString()).value_or(core::Decimal());
}

// The column numbers of the fields a row is read from, looked up once per result.
class ColumnIndex
{
public:
    explicit ColumnIndex(const db::Query& query) : query_(query)
    {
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

ComparisonRow readRow(const ColumnIndex& columns, int r)
{
    auto decimal = [&](const char* name) { return decimalOf(columns.cell(r, name)); };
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
    row.difference = {decimal("DIFF_VALOR_INICIO"), decimal("DIFF_DEBITO"), decimal("DIFF_CREDITO"),
                      decimal("DIFF_VALOR_FINAL")};
    row.closingDifference = decimal("DIFERENCA_SALDO");
    row.status = text("STATUS");
    row.closingStatus = text("STATUS_SALDO");
    row.user = text("USUARIO");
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

ComparisonRow ComparisonTotals::asRow() const
{
    ComparisonRow row;
    row.financial = financial;
    row.ledger = ledger;
    row.difference = difference;
    row.closingDifference = closingDifference;
    return row;
}

ComparisonResult::ComparisonResult(BalanceSearch search, QList<ComparisonRow> rows)
    : search_(std::move(search)), rows_(std::move(rows))
{
    totals_.rows = int(rows_.size());
    for (int r = 0; r < rows_.size(); ++r) {
        const ComparisonRow& row = rows_[r];
        totals_.financial += row.financial;
        totals_.ledger += row.ledger;
        totals_.difference += row.difference;
        totals_.closingDifference += row.closingDifference;
        index_.insert(row.key(), r);
    }
}

ComparisonResult ComparisonResult::read(const db::Query& comparison, BalanceSearch search)
{
    const ColumnIndex columns(comparison);
    QList<ComparisonRow> rows;
    rows.reserve(comparison.recordCount());
    for (int r = 0; r < comparison.recordCount(); ++r)
        rows << readRow(columns, r);
    return ComparisonResult(std::move(search), std::move(rows));
}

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
