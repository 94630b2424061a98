#pragma once

#include "platform/sheet/TableSheet.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace finctb::balance {
class CauseTables;
class ComparisonResult;
} // namespace finctb::balance
namespace finctb::db {
class Query;
}

namespace finctb::tools {

struct LastClose;

// A result as people read it, for the workbooks and the spreadsheet CSV: band and column
// captions, rows, and one totals row (the row count, then the exact sum of each amount).
// Amounts are exact decimal texts, dates dates, texts texts, empty cells null.
class ReadableTable
{
public:
    struct Column
    {
        QString caption;
        int band = -1; // into bands(); -1 for none
        bool amount = false;
    };

    virtual ~ReadableTable();
    const QList<sheet::TableBand>& bands() const { return bands_; }
    const QList<Column>& columns() const { return columns_; }
    virtual int rowCount() const = 0;
    virtual QVariantList row(int index) const = 0;
    // The count of the result's rows under the first column, the sums under the amounts.
    QVariantList totals() const;
    // The rows of sums under the table, top to bottom: the totals alone unless the table
    // has subtotals.
    virtual QList<sheet::SummaryRow> summaryRows() const;
    // "Financeiro Débito": a caption that reads alone, for a file without a band row.
    QString qualifiedCaption(int column) const;

protected:
    // How many of the result's rows the table's rows show (one result row may take several).
    virtual int resultRows() const { return rowCount(); }
    QList<sheet::TableBand> bands_;
    QList<Column> columns_;
};

// The comparison as the consultation shows it; with `causes`, a divergent row is followed
// by a line per further cause, its code, name and kind repeated and its figures left empty,
// so that every total is its rows' sum and a filter on the code keeps a row's causes.
// With `last` (what it carries from the company's last close), each divergent row says
// whether it is new or known since when, its latest disposition and its days open, and the
// last close's differences that no longer show follow the rows, named as the causes' lines
// are, their figures empty, as "Regularizada" with their latest disposition.
std::unique_ptr<ReadableTable> comparisonTable(const balance::ComparisonResult& result,
                                               const balance::CauseTables* causes,
                                               const LastClose* last = nullptr);

// The detail as its window shows it, in its order, with the causes and their notes when
// `causes` is given.
std::unique_ptr<ReadableTable> detailTable(const db::Query& detail,
                                           const balance::CauseTables* causes);

} // namespace finctb::tools
