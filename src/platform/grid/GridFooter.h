#pragma once

#include <QStringList>
#include <QWidget>

class QTableView;

namespace finctb::grid {

// The footer row of a grid: one summary text per column, painted under the column it
// belongs to, following the view's column widths and horizontal scrolling.
class GridFooter final : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(QTableView* view, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts); // per view column; empty: no summary there
    const QStringList& texts() const { return texts_; }
    // The first `count` columns stay in place, as the grid's frozen ones do.
    void setFrozenColumns(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* view_;
    QStringList texts_;
    int frozen_ = 0;
};

} // namespace finctb::grid
