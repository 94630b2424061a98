/*
 * Lays out a table on one sheet of a SheetWriter: title lines, a row of band captions, column
 * captions, data rows and shaded sum rows. start() must come first, since it adds the sheet and
 * registers the styles the cells use; addRow() then appends rows from top to bottom, and finish()
 * adds the sums. Cells with a value also update the widest length seen in their column, and
 * finish() turns these lengths into column widths.
 */
#include "platform/sheet/TableSheet.h"

#include "platform/report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace finctb::sheet {

namespace {

constexpr int kMinWidth = 6;
constexpr int kMaxWidth = 60;
const QColor kTotalFill(0xE8, 0xE8, 0xE8);

// How many characters a number takes under a format such as "#,##0.00".
int shownLength(double value, const QString& format)
{
    // For 1234567.891 under "#,##0.00": 10 characters with 2 decimals, 7 of them before the point,
    // so (7 - 1) / 3 = 2 separators and 12 in all. Without a format, 2 decimals are assumed.
    const qsizetype point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.mid(point + 1).count(u'0'));
    const QString digits = QString::number(std::fabs(value), 'f', format.isEmpty() ? 2 : decimals);
    const qsizetype whole = digits.indexOf(u'.') < 0 ? digits.size() : digits.indexOf(u'.');
    const int groups = format.contains(u',') ? int((whole - 1) / 3) : 0;
    return int(digits.size()) + groups + (value < 0 ? 1 : 0);
}

} // namespace

const QString TableSheet::kTotalCaption = QStringLiteral("Total");

TableSheet::TableSheet(SheetWriter& writer, QList<TableBand> bands, QList<TableColumn> columns)
    : writer_(writer), bands_(std::move(bands)), columns_(std::move(columns)),
      widths_(size_t(columns_.size()), 0)
{
}

bool TableSheet::hasBandRow() const
{
    return std::any_of(bands_.begin(), bands_.end(),
                       [](const TableBand& band) { return !band.caption.isEmpty(); });
}

// rows is the expected number of data rows and serves just to size the filter: with the captions
// in row 4, 100 rows end it at row 104. A negative count is taken as 0, and the end is held to the
// last row of the format.
void TableSheet::start(const QString& sheetName, int rows)
{
    writer_.addSheet(sheetName);
    styles_.clear();
    for (const TableColumn& column : std::as_const(columns_)) {
        ColumnStyles s;
        CellStyle number;
        number.numberFormat = column.numberFormat;
        s.number = column.numberFormat.isEmpty() ? 0 : writer_.addStyle(number);
        s.date = writer_.addStyle(CellStyle{QStringLiteral("dd/mm/yyyy"), false, {}, {}});
        s.dateTime = writer_.addStyle(CellStyle{QStringLiteral("dd/mm/yyyy hh:mm"), false, {}, {}});
        s.totalNumber = writer_.addStyle(CellStyle{column.numberFormat, true, kTotalFill, {}});
        styles_.push_back(s);
    }
    totalText_ = writer_.addStyle(CellStyle{{}, true, kTotalFill, {}});
    if (landscape_)
        writer_.setLandscapeFitToWidth();

    // Two title lines take rows 0 and 1, row 2 stays empty, the bands go to row 3 and the captions
    // to row 4. The rows used here must agree with headerRows(), where addRow() starts.
    int row = 0;
    // Long lines spill over the empty cells to their right; they set no column's width.
    for (const QString& line : std::as_const(titleLines_))
        writer_.writeText(row++, 0, line);
    if (!titleLines_.isEmpty())
        ++row;
    if (hasBandRow()) {
        // Adjacent columns of one band share one merged caption.
        for (int first = 0; first < columns_.size();) {
            // Columns with bands 0, 0, 1 give one merged cell over the first two and a plain one
            // for the third. A number outside the list, such as -1, means no band and leaves its
            // cells empty.
            const int band = columns_[first].band;
            int last = first;
            while (last + 1 < columns_.size() && columns_[last + 1].band == band)
                ++last;
            if (band >= 0 && band < bands_.size() &&
                (!bands_[band].caption.isEmpty() || bands_[band].colour.isValid()))
                writer_.mergeCells(
                    row, first, last, bands_[band].caption,
                    writer_.addStyle(CellStyle{{}, true, bands_[band].colour, Qt::AlignHCenter}));
            first = last + 1;
        }
        ++row;
    }
    for (int c = 0; c < columns_.size(); ++c) {
        const int band = columns_[c].band;
        const QColor colour = band >= 0 && band < bands_.size() ? bands_[band].colour : QColor();
        writer_.writeText(row, c, columns_[c].caption,
                          writer_.addStyle(CellStyle{{}, true, colour, Qt::AlignHCenter}));
        widths_[size_t(c)] = int(columns_[c].caption.size()) + 3; // room for the filter button
    }
    // Before the rows: a streamed sheet takes no range over rows already written.
    if (!columns_.isEmpty())
        writer_.setAutoFilter(row, 0, std::min(row + std::max(rows, 0), writer_.maxRows() - 1),
                              int(columns_.size()) - 1);
}

void TableSheet::measure(int column, const QVariant& value)
{
    int length = 0;
    // The lengths follow the date styles set in start(): "dd/mm/yyyy" takes 10 characters,
    // "dd/mm/yyyy hh:mm" takes 16.
    if (value.typeId() == QMetaType::QDate)
        length = 10;
    else if (value.typeId() == QMetaType::QDateTime)
        length = 16;
    else if (report::isNumber(value))
        length = shownLength(value.toDouble(), columns_[column].numberFormat);
    else
        length = int(value.toString().size());
    int& width = widths_[size_t(column)];
    width = std::max(width, length);
}

void TableSheet::writeCell(int row, int column, const QVariant& value, bool total)
{
    const ColumnStyles& s = styles_[size_t(column)];
    if (!value.isNull())
        measure(column, value);
    if (value.typeId() == QMetaType::QDate)
        writer_.writeDate(row, column, value.toDate(), s.date);
    else if (value.typeId() == QMetaType::QDateTime)
        writer_.writeDateTime(row, column, value.toDateTime(), s.dateTime);
    else if (report::isNumber(value))
        writer_.writeValue(row, column, value, total ? s.totalNumber : s.number);
    else
        writer_.writeValue(row, column, value, total ? totalText_ : 0);
}

void TableSheet::addRow(const QVariantList& values)
{
    const int row = headerRows() + rows_;
    // A short list leaves the columns at the end unwritten, and surplus values are ignored. The
    // row counts either way.
    for (int c = 0; c < columns_.size() && c < values.size(); ++c)
        writeCell(row, c, values[c], false);
    ++rows_;
}

void TableSheet::finish(const QVariantList& totals)
{
    // Without totals no sum row is written, but the widths and the frozen rows are still set.
    finish(totals.isEmpty() ? QList<SummaryRow>{} : QList<SummaryRow>{{kTotalCaption, totals}});
}

void TableSheet::finish(const QList<SummaryRow>& sums)
{
    int row = headerRows() + rows_;
    for (const SummaryRow& sum : sums) {
        bool labelled = false;
        for (int c = 0; c < columns_.size(); ++c) {
            // The caption takes the first column without a value: null, null, 10 becomes caption,
            // shaded blank, 10. Columns beyond the end of the list count as null; a row with a
            // value in every column shows no caption.
            QVariant value = sum.values.value(c);
            if (value.isNull() && !labelled) {
                value = sum.caption;
                labelled = true;
            }
            writeCell(row, c, value, true);
        }
        ++row;
    }
    // Two characters of margin, within the limits: a longest length of 9 gives 11, 80 is held to
    // 60, and 1 is raised to 6.
    for (int c = 0; c < columns_.size(); ++c)
        writer_.setColumnWidth(c, std::clamp(widths_[size_t(c)] + 2, kMinWidth, kMaxWidth));
    writer_.freezeRows(headerRows());
}

} // namespace finctb::sheet
