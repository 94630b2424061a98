#pragma once

#include "balance/ComparisonResult.h"

#include <QColor>
#include <QList>
#include <QString>
#include <variant>

namespace finctb::balance {

// A cell of the comparison: a number as an exact decimal, or a text.
using ComparisonCell = std::variant<core::Decimal, QString>;

// The bands people read the comparison in: the counterpart, each side's figures, their
// differences, and what explains them.
enum class Band
{
    Counterpart,
    Financial,
    Ledger,
    Difference,
    Cause,
};

struct BandStyle
{
    Band band;
    QString caption; // "Financeiro", "Contabil", "Diferença"; empty for the counterpart's
    QColor colour;   // invalid: the header's own
};

// A column people read: the consultation's grid, its export and the tool's workbook.
struct ShownColumn
{
    QString field; // the statement's column
    QString caption;
    Band band;
    bool amount = false;
};

// A column of the statement's result, in its order, with how a row's cell is derived.
struct ResultColumn
{
    QString field;
    bool number = false;
    ComparisonCell (*cell)(const ComparisonRow& row, const ComparisonTotals& totals);
};

// The comparison's captions, bands, colours and formats, in one place.
class ComparisonColumns
{
public:
    static const QList<BandStyle>& bands();
    static const BandStyle& band(Band band);
    // Code, name, kind and status; the twelve amounts in their three bands.
    static const QList<ShownColumn>& shown();
    // The statement's 37 columns in its order, as the files and the printed layouts read them.
    static const QList<ResultColumn>& result();
    // -1 when the statement has no such column; without regard to case.
    static int resultIndex(const QString& field);

    // The grid's display format of an amount, and a workbook's.
    static QString gridAmountFormat() { return QStringLiteral(",0.00"); }
    static QString footerAmountFormat() { return QStringLiteral("#,0.00"); }
    static QString workbookAmountFormat() { return QStringLiteral("#,##0.00"); }
    // A divergent row of the consultation; the even rows of the detail.
    static QColor divergentRow() { return QColor(253, 226, 225); }
    static QColor evenDetailRow() { return QColor(219, 219, 219); }
};

// The native value of a cell (a number as a double, for display), and its exact text.
QVariant cellValue(const ComparisonCell& cell);
QString cellText(const ComparisonCell& cell);

} // namespace finctb::balance
