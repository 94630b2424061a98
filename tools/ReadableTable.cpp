/*
 * Turns a comparison result or a divergence detail into captioned columns and rows of plain
 * values, for workbooks and for CSV. Both tables settle their layout in the constructor: it fills
 * bands_ and columns_ and a list that maps table lines to source rows, and row() later computes
 * the cells of one line from that list. Totals are added up from row()'s own cells or taken from
 * the result's sums, in the same column order. The tables hold references to what they are built
 * from, which must outlive them.
 */
#include "ReadableTable.h"

#include "CarriedColumns.h"

#include "balance/CauseTables.h"
#include "balance/ComparisonColumns.h"
#include "balance/DetailColumns.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"

#include <vector>

namespace finctb::tools {

namespace {

using balance::Band;
using balance::ComparisonColumns;

// Keeps the order of ComparisonColumns::bands(), because Column::band is an index into this list.
QList<sheet::TableBand> valueBands()
{
    QList<sheet::TableBand> bands;
    for (const balance::BandStyle& band : ComparisonColumns::bands())
        bands.append({band.caption, band.colour});
    return bands;
}

// Takes the enum's value as the position in valueBands(), so Band and ComparisonColumns::bands()
// must stay in the same order. Counterpart columns stand under no band and give -1.
int bandIndex(Band band)
{
    return band == Band::Counterpart ? -1 : int(band);
}

// Text instead of a double, so that no digit is rounded; totals() and summaryRows() feed the same
// text back into a DecimalSum.
QVariant amountCell(const core::Decimal& value)
{
    return value.toString();
}

// Turns an empty text into a null cell, the mark both tables use for a cell without content.
QVariant textCell(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

class ComparisonTable final : public ReadableTable
{
public:
    // Columns are appended as shown columns, causes, last close. row() and clearedRow() append
    // their cells in the same sequence, so a column added here needs a cell in both.
    ComparisonTable(const balance::ComparisonResult& result, const balance::CauseTables* causes,
                    const LastClose* last)
        : result_(result), causes_(causes), last_(last),
          carried_(last && last->carried ? &*last->carried : nullptr)
    {
        bands_ = valueBands();
        for (const balance::ShownColumn& column : ComparisonColumns::shown()) {
            columns_.append({column.caption, bandIndex(column.band), column.amount});
            // Filled for the shown columns alone, so fields_[c] is valid only while c is below
            // shown().size().
            fields_.append(ComparisonColumns::resultIndex(column.field));
        }
        // Six columns, matched by the six cells row() writes for a cause and by the six nulls that
        // it and clearedRow() write without one.
        if (causes_) {
            const int band = bandIndex(Band::Cause);
            columns_.append({QStringLiteral("Causa"), band, false});
            for (const char* caption : {"Inicio", "Débito", "Crédito", "Final"})
                columns_.append({QString::fromUtf8(caption), band, true});
            columns_.append({QStringLiteral("Observação"), band, false});
        }
        if (last_) {
            columns_.append({QStringLiteral("Fechamento anterior"), -1, false});
            columns_.append({QStringLiteral("Situação"), -1, false});
            columns_.append({QStringLiteral("Dias em aberto"), -1, false});
        }
        // One line per cause, or a single line for a row without any: result row 4 with three
        // causes gives {4, 0}, {4, 1}, {4, 2}, and without causes {4, -1}.
        for (int r = 0; r < result_.size(); ++r) {
            const balance::RowCauses* explained =
                causes_ ? causes_->causesOf(result_.row(r).key()) : nullptr;
            const int parts = explained ? int(explained->parts.size()) : 0;
            lines_.push_back({r, parts > 0 ? 0 : -1, explained});
            for (int p = 1; p < parts; ++p)
                lines_.push_back({r, p, explained});
        }
        // Cleared differences come last and are coded as negative rows, since they have no place
        // in result_: the first is -1, the third -3.
        if (carried_)
            for (int c = 0; c < carried_->cleared().size(); ++c)
                lines_.push_back({-1 - c, -1, nullptr});
    }

    int rowCount() const override { return int(lines_.size()); }

    QVariantList row(int index) const override
    {
        const Line& line = lines_[size_t(index)];
        // Has to come before result_.row(), which takes no negative row. The coding undoes itself:
        // -1 - (-3) = 2, the third cleared difference.
        if (line.row < 0)
            return clearedRow(carried_->cleared()[-1 - line.row]);
        const balance::ComparisonRow& row = result_.row(line.row);
        QVariantList cells;
        const QList<balance::ShownColumn>& shown = ComparisonColumns::shown();
        for (int c = 0; c < shown.size(); ++c) {
            // A further cause of a row repeats only what names the row.
            if (line.part > 0 && shown[c].band != Band::Counterpart) {
                cells.append(QVariant());
                continue;
            }
            // On a further line only the Counterpart band gets this far; a status found there is
            // left empty too, so that it is not repeated per cause.
            if (line.part > 0 && shown[c].field == QLatin1String("STATUS")) {
                cells.append(QVariant());
                continue;
            }
            const balance::ComparisonCell cell =
                ComparisonColumns::result().at(fields_[c]).cell(row, result_.totals());
            // A decimal in a column not marked as an amount goes out as a whole number, not as
            // decimal text.
            if (const auto* d = std::get_if<core::Decimal>(&cell))
                cells.append(shown[c].amount ? amountCell(*d)
                                             : QVariant(d->toString().toLongLong()));
            else
                cells.append(textCell(std::get<QString>(cell)));
        }
        if (causes_) {
            // The part decides, not the pointer: a RowCauses may be there with no parts in it, and
            // then parts[line.part] must not be read.
            if (line.part < 0) {
                for (int i = 0; i < 6; ++i)
                    cells.append(QVariant());
            } else {
                const balance::CausePart& part = line.causes->parts[line.part];
                cells << balance::causeText(part.cause) << amountCell(part.amounts.opening)
                      << amountCell(part.amounts.debits) << amountCell(part.amounts.credits)
                      << amountCell(part.amounts.closing) << textCell(balance::causePartNote(part));
            }
        }
        if (last_)
            cells << carriedCells(row, line.part > 0);
        return cells;
    }

    // Each kind's subtotal, then the total, which nets them, as the grid's footer shows them;
    // the causes' parts summed over the lines of that kind.
    QList<sheet::SummaryRow> summaryRows() const override
    {
        const QList<balance::ShownColumn>& shown = ComparisonColumns::shown();
        // Builds one summary line. asRow() presents the sums as a comparison row, so the cell
        // functions that fill the rows give the subtotals too; the causes' amounts have no such
        // field and are added up from the lines.
        const auto sumsRow = [&](const balance::RowSums& sums, const QString& kind) {
            const balance::ComparisonRow asRow = sums.asRow();
            std::vector<core::DecimalSum> causeSums(size_t(columns_.size()));
            for (int line = 0; line < rowCount(); ++line) {
                // A cleared difference belongs to no subtotal, and its negative row must not reach
                // result_.row() below.
                if (lines_[size_t(line)].row < 0)
                    continue;
                // An empty kind stands for the net total and lets the lines of every kind through.
                if (!kind.isEmpty() && result_.row(lines_[size_t(line)].row).kind != kind)
                    continue;
                const QVariantList cells = this->row(line);
                // Starts after the shown columns, whose figures come from `sums`, which leaves the
                // causes' amounts to add.
                for (qsizetype c = shown.size(); c < columns_.size(); ++c)
                    if (columns_[c].amount)
                        causeSums[size_t(c)].add(cells[c].toString());
            }
            QVariantList cells;
            for (qsizetype c = 0; c < columns_.size(); ++c) {
                if (c == 0)
                    cells.append(qint64(sums.rows));
                else if (c < shown.size() && shown[c].amount)
                    cells.append(amountCell(std::get<core::Decimal>(
                        ComparisonColumns::result().at(fields_[c]).cell(asRow, result_.totals()))));
                else if (c >= shown.size() && columns_[c].amount)
                    cells.append(amountCell(causeSums[size_t(c)].total()));
                else
                    cells.append(QVariant());
            }
            return cells;
        };
        QList<sheet::SummaryRow> sums;
        for (const balance::KindTotals& kind : result_.totals().byKind)
            sums.append({kind.caption, sumsRow(kind, kind.kind)});
        sums.append({balance::netTotalCaption(), sumsRow(result_.totals(), QString())});
        return sums;
    }

protected:
    // totals() puts this under the first column, so a row split over three causes counts once and
    // cleared differences do not count.
    int resultRows() const override { return result_.size(); }

private:
    // A divergent row's standing beside the last close, on its first line only.
    QVariantList carriedCells(const balance::ComparisonRow& row, bool furtherLine) const
    {
        // Three nulls, one for each column of the last close; a null here means "nothing to say",
        // unlike the 0 days of a new difference.
        if (furtherLine || !row.divergent())
            return {QVariant(), QVariant(), QVariant()};
        // `last` was given but carries nothing forward, so a divergent row is new, without a
        // disposition and 0 days open.
        if (!carried_)
            return {close::newDifferenceText(), QVariant(), qint64(0)};
        const close::CarriedRow* known = carried_->of(row.key());
        if (!known)
            return {QVariant(), QVariant(), QVariant()};
        return {known->text(),
                known->disposition ? QVariant(close::dispositionText(*known->disposition))
                                   : QVariant(),
                qint64(known->daysOpen)};
    }

    // A cleared difference names its counterpart only, so that the sums stay the result's.
    QVariantList clearedRow(const close::ClosedRow& cleared) const
    {
        QVariantList cells;
        const QList<balance::ShownColumn>& shown = ComparisonColumns::shown();
        for (int c = 0; c < shown.size(); ++c) {
            // The reverse of a further cause's line, with the same outcome: only the Counterpart
            // columns other than the status are filled.
            if (shown[c].band != Band::Counterpart || shown[c].field == QLatin1String("STATUS")) {
                cells.append(QVariant());
                continue;
            }
            const balance::ComparisonCell cell =
                ComparisonColumns::result().at(fields_[c]).cell(cleared.row, result_.totals());
            // An amount stays null even in a column that names the row, so the line adds no figure
            // to the table.
            if (const auto* d = std::get_if<core::Decimal>(&cell))
                cells.append(shown[c].amount ? QVariant() : QVariant(d->toString().toLongLong()));
            else
                cells.append(textCell(std::get<QString>(cell)));
        }
        if (causes_)
            for (int i = 0; i < 6; ++i)
                cells.append(QVariant());
        // last_ is not null here: cleared lines exist only when carried_ does, and carried_ is
        // taken from last_.
        cells << close::clearedText() << textCell(last_->disposition(cleared.row.key()))
              << QVariant();
        return cells;
    }

    // Where a table line comes from. The constructor writes these once, and row() and
    // summaryRows() read them by line index.
    struct Line
    {
        int row;  // -1 - n: the last close's n-th cleared difference
        int part; // -1: a row without causes
        // Read only when part is 0 or more; null when causes_ has nothing for the row.
        const balance::RowCauses* causes;
    };
    const balance::ComparisonResult& result_;
    const balance::CauseTables* causes_;
    const LastClose* last_;
    const close::CarriedForward* carried_;
    QList<int> fields_;
    std::vector<Line> lines_;
};

// Shows the query's rows in the order detailRowOrder() gives. A column whose field the query lacks
// is still listed, with null cells.
class DetailTable final : public ReadableTable
{
public:
    DetailTable(const db::Query& detail, const balance::CauseTables* causes)
        : detail_(detail), order_(balance::detailRowOrder(detail))
    {
        bands_ = valueBands();
        if (causes)
            causes_ = balance::detailRowCauses(detail, *causes);
        for (const balance::DetailColumn& column : balance::detailShownColumns()) {
            const bool fromCauses = column.field == QLatin1String(balance::kDetailCauseField) ||
                                    column.field == QLatin1String(balance::kDetailNoteField);
            // Left out together with its entry in sources_, so that sources_ and columns_ keep the
            // same indexes.
            if (fromCauses && !causes)
                continue;
            columns_.append({column.caption, bandIndex(column.band), column.amount});
            // Stays -1 when no field has that name, which row() answers with a null cell; letter
            // case is ignored in the match.
            int field = -1;
            for (int c = 0; c < detail.fieldCount(); ++c)
                if (detail.fieldAt(c).name().compare(column.field, Qt::CaseInsensitive) == 0)
                    field = c;
            sources_.append({field, column.field == QLatin1String(balance::kDetailNoteField) ? 2
                                    : fromCauses                                             ? 1
                                                                                             : 0});
        }
    }

    int rowCount() const override { return int(order_.size()); }

    QVariantList row(int index) const override
    {
        // From here on r is the query's own row number; the causes and notes are looked up by it
        // too, not by the table's index.
        const int r = order_[size_t(index)];
        QVariantList cells;
        for (qsizetype c = 0; c < sources_.size(); ++c) {
            const Source& source = sources_[c];
            if (source.fromCauses == 1) {
                cells.append(textCell(causes_.causes.value(r)));
                continue;
            }
            if (source.fromCauses == 2) {
                cells.append(textCell(causes_.notes.value(r)));
                continue;
            }
            if (source.field < 0 || detail_.cell(r, source.field).isNull()) {
                cells.append(QVariant());
                continue;
            }
            const db::Field cell = detail_.cell(r, source.field);
            // Amounts become exact decimal text; other fields keep the type the query gave them,
            // so a date stays a date.
            cells.append(columns_[c].amount ? amountCell(cell.asDecimal()) : cell.value());
        }
        return cells;
    }

private:
    struct Source
    {
        int field;
        int fromCauses; // 0: the statement's field; 1: the causes; 2: their notes
    };
    const db::Query& detail_;
    std::vector<int> order_;
    balance::DetailRowCauses causes_;
    QList<Source> sources_;
};

} // namespace

ReadableTable::~ReadableTable() = default;

// Adds up the cells that row() returns, so each total is the sum of the lines as shown. The first
// column holds the row count even if it were an amount.
QVariantList ReadableTable::totals() const
{
    std::vector<core::DecimalSum> sums(size_t(columns_.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const QVariantList cells = row(r);
        for (qsizetype c = 0; c < columns_.size(); ++c)
            if (columns_[c].amount)
                sums[size_t(c)].add(cells[c].toString());
    }
    QVariantList totals;
    for (qsizetype c = 0; c < columns_.size(); ++c)
        totals.append(c == 0               ? QVariant(qint64(resultRows()))
                      : columns_[c].amount ? QVariant(sums[size_t(c)].total().toString())
                                           : QVariant());
    return totals;
}

QList<sheet::SummaryRow> ReadableTable::summaryRows() const
{
    return {{sheet::TableSheet::kTotalCaption, totals()}};
}

// The band is put in front unless it is missing or equals the caption, which would only say the
// same word twice.
QString ReadableTable::qualifiedCaption(int column) const
{
    const Column& c = columns_.at(column);
    const QString band = c.band >= 0 ? bands_.at(c.band).caption : QString();
    return band.isEmpty() || band == c.caption ? c.caption : band + u' ' + c.caption;
}

// `causes` and `last` may be null and then add no columns. The table keeps all three by reference
// or pointer, so they must outlive it.
std::unique_ptr<ReadableTable> comparisonTable(const balance::ComparisonResult& result,
                                               const balance::CauseTables* causes,
                                               const LastClose* last)
{
    return std::make_unique<ComparisonTable>(result, causes, last);
}

// The table keeps a reference to `detail`, which must outlive it; without `causes` the cause and
// note columns are absent.
std::unique_ptr<ReadableTable> detailTable(const db::Query& detail,
                                           const balance::CauseTables* causes)
{
    return std::make_unique<DetailTable>(detail, causes);
}

} // namespace finctb::tools
