#pragma once

#include <QStringList>
#include <QWidget>

class QPainter;
class QTableView;

namespace finctb::grid {

// The footer of a grid: one summary text per column, painted under the column it belongs
// to, following the view's column widths and horizontal scrolling; above it, optionally,
// lines of subtotals, each with its caption in one column.
class GridFooter final : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(QTableView* view, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts); // per view column; empty: no summary there
    const QStringList& texts() const { return texts_; }
    // The first `count` columns stay in place, as the grid's frozen ones do.
    void setFrozenColumns(int count);
    // The lines above the totals, each a text per view column; the texts of captionColumn
    // are captions, aligned left.
    void setSubtotals(const QList<QStringList>& lines, int captionColumn);
    const QList<QStringList>& subtotals() const { return subtotals_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLine(QPainter& painter, const QStringList& texts, int top, int origin);

    QTableView* view_;
    QStringList texts_;
    int frozen_ = 0;
    QList<QStringList> subtotals_;
    int captionColumn_ = -1;
};

} // namespace finctb::grid
