#pragma once

#include "lookup/SearchStatement.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QWidget;

namespace finctb::ui {
class SpeedButton;
}
namespace finctb::grid {
class RowSnapshotModel;
}

namespace finctb::lookup {

// Search style of a lookup: a plain list, or a list with the search panel.
enum class pgStyle
{
    pgSingle = 0,
    pgWordSearch = 1
};

// What the filtered lookups share: the toolbar, the search panel (column, operator, text,
// case option), the grid, and the search and sort by rewriting the statement between its
// marker lines. The search value always travels as a bound parameter.
class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    // What the search panel holds: the column, operator and case controls, or only the
    // search text (a derived dialog adds its own controls; the others stay null).
    enum class SearchPanel
    {
        Columns,
        TextOnly
    };

    LookupDialog(const QString& objectName, QSize clientSize, const QStringList& operators,
                 const QString& searchCaption, QWidget* parent = nullptr,
                 SearchPanel panel = SearchPanel::Columns);
    ~LookupDialog() override;

    // Runs the search on the chosen column (the hourglass shows meanwhile).
    virtual void Localizar(bool fromSearchText);
    // Orders the rows by a clicked title; the last search stays.
    virtual void TitleClick(int column);
    // Confirms the current row (a position beyond the columns is an error).
    virtual void Confirmar();

    // The dialog's query on Data_Base, made at the first lookup (the dialogs are created at
    // load, before the data module exists).
    db::Query& query();
    grid::RowSnapshotModel* DataSource;

    QWidget* Panel_ToolBar;
    ui::SpeedButton* B_Ok;
    ui::SpeedButton* B_Cancela;
    QFrame* ToolButton1;
    ui::SpeedButton* B_Localiza;
    QWidget* Panel_Pesquisa;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QTableView* DBGrid1;
    QMenu* PopupMenu1;
    QAction* Localizar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar2;

    // The next lookup opens on the row whose result column holds `value` (the value the
    // field already has), current and highlighted; once, then forgotten.
    void openOn(const QVariant& value) { openOn_ = value; }

protected:
    // Sets the statement, opens it, fills the lists and runs the dialog; returns the value
    // of column resultField of the confirmed row, or null.
    QVariant runLookup(const QStringList& statement, int resultField, int defaultField,
                       int defaultOperator, pgStyle style, bool dropRowId,
                       const QVariantMap& params = {});
    // Closes the query, drops its bindings, binds params (numbers as floats, anything
    // else as text; they hold for every search of this lookup) and opens statement.
    void openStatement(const QStringList& statement, const QVariantMap& params = {});
    // Shows the search panel and its button (word-search style) or hides them.
    void setStyle(pgStyle style);
    void setResultField(int field) { resultField_ = field; }
    // The value Confirmar took from the confirmed row.
    const QVariant& result() const { return result_; }
    // Runs the dialog modally; true when it ended with OK.
    bool execModal();
    // Closes the query and empties the grid.
    void closeQuery();
    // Opens the query again and reloads the grid (emptied when the opening fails).
    void reopen();
    // After every reload of the grid: hides the ROWID columns and fits the columns.
    virtual void afterReopen();
    // Fits the shown columns to their texts.
    void fitColumns();
    // The values of the current row (empty when there is none).
    QVariantList currentRowValues() const;
    // After a reorder: the sort indicator on column, and the row that was current current again
    // (the first row when it is gone).
    void showOrder(int column, Qt::SortOrder order, const QVariantList& currentRow);
    // Double-click on a row: confirms it.
    virtual void DBGrid1DblClick();
    // The statement a search opens: the current one with its WHERE line replaced.
    virtual QStringList searchStatement(const QString& whereLine);
    // Makes the first row current (in the grid's order).
    void selectFirstRow();
    // After a search: the rows found, for the dialog's own rule.
    virtual void afterSearch(int rows, bool fromSearchText);
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual void onShow();
    bool searchDialog() const { return searchDialog_; }
    CaseOption caseOption() const;

private:
    std::unique_ptr<db::Query> query_;
    int resultField_ = 1;
    bool searchDialog_ = false;
    QVariant result_;
    QVariant openOn_;
};

} // namespace finctb::lookup
