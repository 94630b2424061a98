#pragma once

#include "balance/BalanceSearch.h"
#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace finctb::db {
class Query;
}

namespace finctb::balance {

// A balance and its movements over the period: opening, debits, credits, closing.
struct Amounts
{
    core::Decimal opening;
    core::Decimal debits;
    core::Decimal credits;
    core::Decimal closing;

    Amounts& operator+=(const Amounts& other);
    Amounts operator-(const Amounts& other) const;
    bool operator==(const Amounts& other) const;
};

// The row of a counterpart: its code and its kind as the comparison names it ("Cliente",
// "Fornecedor", "Ambos"); a client and a different supplier sharing a code are two rows.
using RowKey = QPair<qint64, QString>;

// One row of the comparison, typed.
struct ComparisonRow
{
    qint64 code = 0;
    QString name;
    QString kind; // TIPO: "Cliente", "Fornecedor" or "Ambos"
    qint64 analyticCode = 0;
    Amounts financial;
    Amounts ledger;
    QString status;        // "DIF" when any of the four differ, else "OK"
    QString closingStatus; // STATUS_SALDO: "DIF" when the closing balances differ
    QString user;          // the session's login
    // A ledger balance that no financial row carries: its financial figures are zero.
    bool ledgerOnly = false;

    // Financial minus ledger, as the statement subtracts them (not kept: a result of 50,000
    // rows is 10 MB smaller).
    Amounts difference() const { return financial - ledger; }
    // DIFERENCA_SALDO: the closing balances' difference.
    core::Decimal closingDifference() const { return financial.closing - ledger.closing; }
    bool divergent() const { return status == QLatin1String("DIF"); }
    RowKey key() const { return {code, kind}; }
};

// The sums of some rows, exact.
struct RowSums
{
    int rows = 0;
    Amounts financial;
    Amounts ledger;

    void add(const ComparisonRow& row);
    Amounts difference() const { return financial - ledger; }
    // The sums as a row, whose amounts read as the totals of each amount column.
    ComparisonRow asRow() const;
};

// The sums of the rows of one kind ("Cliente", "Fornecedor", "Ambos"), with its caption.
struct KindTotals : RowSums
{
    QString kind;
    QString caption; // "Clientes", "Fornecedores", "Ambos"
};

// The sums of a result's rows, exact: all of them, and each kind's apart. The total nets
// clients against suppliers; only the subtotals mean something to either ledger.
struct ComparisonTotals : RowSums
{
    // Clients, then suppliers (both even when without rows), then "Ambos" when any row is.
    QList<KindTotals> byKind;
};

// The caption of the total of all rows, which nets clients against suppliers.
QString netTotalCaption();

// What the listing rules left out of a search although it differs, read beside the
// comparison with the same snapshot and filters.
struct LeftOut
{
    // Counterparts without movement in the period whose closing balances differ, not listed.
    QList<ComparisonRow> withoutMovement;
    // Ledger balances of the selected origins that no financial row carries.
    QList<ComparisonRow> ledgerOnly;

    bool isEmpty() const { return withoutMovement.isEmpty() && ledgerOnly.isEmpty(); }
};

// The rows of one search, read once from the comparison statement, with their totals and
// the search that produced them. Every view of a search (grid, printed layouts, files,
// causes) reads this, never the statement's columns.
class ComparisonResult
{
public:
    ComparisonResult() = default;
    ComparisonResult(BalanceSearch search, QList<ComparisonRow> rows, LeftOut leftOut = {});

    // Every row of an open comparison, its cursor left where it is: the one place that reads
    // the statement's columns by name.
    static ComparisonResult read(const db::Query& comparison, BalanceSearch search);

    const BalanceSearch& search() const { return search_; }
    const QList<ComparisonRow>& rows() const { return rows_; }
    const ComparisonRow& row(int index) const { return rows_.at(index); }
    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const ComparisonTotals& totals() const { return totals_; }
    bool anyDivergent() const;
    // What the listing left out although it differs; what the search asked to list (the
    // ledger-only balances with BalanceSearch::ledgerOnlyBalances) is among the rows instead.
    const LeftOut& leftOut() const { return leftOut_; }
    // When the rows were read.
    const QDateTime& readAt() const { return readAt_; }

private:
    BalanceSearch search_;
    QList<ComparisonRow> rows_;
    ComparisonTotals totals_;
    LeftOut leftOut_;
    QDateTime readAt_;
};

// The sign letter of an amount as the statement gives it: "C" for a credit (positive), "D"
// for a debit, a blank otherwise.
QString signText(const core::Decimal& amount);

} // namespace finctb::balance
