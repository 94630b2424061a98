#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace finctb::grid {

class BandedGrid;

// A text as the search compares it: accents dropped, case folded ("São" and "SAO" alike).
QString searchFolded(const QString& text);

// The line that finds a row of a grid: a code or part of a name, accents and case ignored.
// Enter moves to the next row that matches (after the current one, from the top again past
// the last); Esc closes the line and gives the focus back to the rows.
class GridSearchBar final : public QWidget
{
    Q_OBJECT

public:
    explicit GridSearchBar(BandedGrid& grid, QWidget* parent = nullptr);

    // The grid columns (by name) the text is looked for in.
    void setColumns(const QStringList& columnNames) { columns_ = columnNames; }
    QLineEdit* line() const { return line_; }
    // Shows the line with its text selected and the focus in it.
    void open();
    void close();
    // Moves the grid's current row to the next match: a number equal to a column's text, any
    // other text within it; false (and a note) when none.
    bool findNext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool matches(int viewRow, const QString& folded) const;
    void showFound(bool found);

    BandedGrid& grid_;
    QLineEdit* line_;
    QLabel* note_;
    QStringList columns_;
    QString lastFolded_;
};

} // namespace finctb::grid
