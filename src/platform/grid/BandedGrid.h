#pragma once

#include "platform/grid/GridSource.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollBar;
class QTableView;

namespace finctb::grid {

class BandedHeader;
class GridFooter;
class GridModel;
class GridSearchBar;

// A band of columns with a caption over them. A width above zero fixes the band's width:
// its columns are scaled to fill it, as the grid suite does.
struct GridBand
{
    QString caption;
    QColor headerColor; // invalid: the default header look
    int width = 0;
};

struct GridColumn
{
    QString name;    // the column's own name ("DBTVConsultaCodigo")
    QString caption; // header text
    QString field;   // source field, matched without regard to case
    int band = 0;
    int position = 0; // place within the band
    int width = 64;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool bandHeaderColor = false; // the column header takes its band's colour
};

enum class Summary
{
    None,
    Sum,
    Count
};

// A line of subtotals in a grid's footer, above the totals: the rows whose field reads
// `value`, with `caption`; shown when it has rows, or always.
struct SubtotalGroup
{
    QString value;
    QString caption;
    bool always = false;
};

// A line of the footer, unformatted: the count as an integer, a sum as a double (from the
// exact sum), null where there is no summary.
struct FooterLine
{
    QString caption;
    QVariantList values;
};

// A read-only banded table: band captions over column captions, the rows of a GridSource
// formatted on demand, and a footer of sums and counts, kept aligned under the columns.
// Sorting by a click on a column caption, Ctrl+C copies the selected cells.
class BandedGrid : public QWidget
{
    Q_OBJECT

public:
    explicit BandedGrid(QWidget* parent = nullptr);
    ~BandedGrid() override;

    void setBands(QList<GridBand> bands);
    // Columns show in band order, then by position within the band.
    void setColumns(QList<GridColumn> columns);
    // A sum (exact, of the column's decimal texts) or the count of rows, formatted with
    // format ("#,0.00"); a sum without a format uses the field's display format.
    // A count reads with its `unit` when given, in the plural but for one ("12 linhas",
    // "1 linha").
    void setSummary(const QString& columnName, Summary kind, const QString& format = {},
                    const QString& unit = {});
    // Subtotals of the same summaries by the value of `field`, a line per group above the
    // totals, the groups' captions and `totalCaption` in the column captionColumn.
    void setSubtotals(const QString& field, QList<SubtotalGroup> groups,
                      const QString& captionColumn, const QString& totalCaption);
    // Replaces the rows, keeps the columns and the sort order, recomputes the footer and
    // focuses the first row; nullptr empties the grid.
    void setSource(std::unique_ptr<GridSource> source);
    const GridSource* source() const;

    int rowCount() const;
    // The source row of the current row, -1 when there is none.
    int focusedRow() const;
    QVariant focusedValue(const QString& field) const;
    QString footerText(const QString& columnName) const;
    // What the footer of each view column shows, unformatted: the count as an integer, a
    // sum as a double (from the exact sum), null where there is no summary.
    const QVariantList& footerValues() const { return footerValues_; }
    // The subtotal lines shown, top to bottom, and the totals' caption (empty: none).
    const QList<FooterLine>& subtotalValues() const { return subtotalValues_; }
    const QString& totalCaption() const { return totalCaption_; }
    // The text of a subtotal line under a column, as the footer shows it.
    QString subtotalText(int line, const QString& columnName) const;
    // The text the cell of a view row (in the current order) shows.
    QString cellText(int viewRow, const QString& columnName) const;
    // In display order.
    const QList<GridColumn>& columns() const;
    const QList<GridBand>& bands() const { return bands_; }
    void setEvenRowColor(const QColor& color);
    // Rows whose field reads `value` are shown on `color` (the "DIF" rows).
    void setRowMark(const QString& field, const QString& value, const QColor& color);
    // Rows whose field reads `value` are written in `color`.
    void setDimmedRows(const QString& field, const QString& value, const QColor& color);
    // The first `count` columns stay in place while the others scroll sideways, so that a
    // row's code and name are seen beside any of its figures.
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenCount_; }
    // The view over the frozen columns (null while none are).
    QTableView* frozenView() const { return frozen_; }
    // The column takes the width the others leave in the grid (at least its own).
    void setStretchColumn(const QString& columnName);
    // Ctrl+F opens a line that finds a row by the text of these columns.
    void setSearchColumns(const QStringList& columnNames);
    GridSearchBar* searchBar() const { return searchBar_; }
    // Shows the search line with the focus in it.
    Q_INVOKABLE void openSearch();
    QTableView* view() const;

    // The source row shown at a view row, -1 when out of range.
    int sourceRow(int viewRow) const;
    // The view column of a column name (without regard to case), -1 when none.
    int columnIndex(const QString& columnName) const;
    // The selected cells (the current one when nothing is selected) as tab-separated
    // lines, in the order shown.
    QString selectionText() const;
    void copySelection() const;

signals:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout();
    // The bands and their columns' header looks, on the grid's header or the frozen one's.
    void setHeaderBands(BandedHeader& header) const;
    void applyWidths();
    void stretchColumn();
    void recomputeFooter();
    // One line of summaries over `rows` (all of them when null).
    QStringList footerLine(const std::vector<int>* rows, QVariantList& values) const;
    void syncScrollBar();
    void keepCurrentVisible();
    void placeFrozen();
    void copyFrozenLayout();

    struct SummarySpec
    {
        Summary kind = Summary::None;
        QString format;
        QString unit; // plural, ending in "s"
    };

    GridModel* model_;
    QTableView* view_;
    BandedHeader* header_;
    GridFooter* footer_;
    QScrollBar* scrollBar_;
    GridSearchBar* searchBar_;
    QString stretchColumn_;
    int stretchBase_ = 0; // the stretched column's own width
    QList<GridBand> bands_;
    QList<GridColumn> columns_;
    QHash<QString, SummarySpec> summaries_; // by upper-case column name
    QVariantList footerValues_;
    QTableView* frozen_ = nullptr;
    BandedHeader* frozenHeader_ = nullptr;
    int frozenCount_ = 0;
    QString subtotalField_;
    QList<SubtotalGroup> subtotalGroups_;
    QString captionColumn_;
    QString totalCaption_;
    QList<FooterLine> subtotalValues_;
};

} // namespace finctb::grid
