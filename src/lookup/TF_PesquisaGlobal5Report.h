#pragma once

#include "lookup/LookupDialog.h"

#include <QStringList>
#include <QVariant>
#include <optional>

class QCheckBox;
class QSortFilterProxyModel;

namespace finctb::lookup {

// What a caller sets before TF_PesquisaGlobal5Report::Open; reset after every lookup.
struct TParametrosPesquisa
{
    QString Sql;
    // Position, from 1, among the data columns (a selection column does not count).
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3; // "Contendo"
    // The column holding 1 for active and 0 for inactive records; empty for none.
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch; // carried, not consulted
    // With multiple selection the statement's first column is the selection column SEL.
    bool utilizaMultiplasSelecao = false;
};

// One column of the grid view: the result column it shows (-1 for none).
class GridColumn : public QObject
{
    Q_OBJECT

public:
    GridColumn(const QString& objectName, int viewIndex, QObject* parent);
    int viewIndex() const { return viewIndex_; }
    int field() const { return field_; }
    void setField(int field) { field_ = field; }

private:
    int viewIndex_;
    int field_ = -1;
};

// The lookup for report filters: the search of TF_PesquisaGlobal5 on a grid that sorts by
// itself, with ticks for several rows and a filter on active or inactive records.
class TF_PesquisaGlobal5Report : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Runs the lookup with parametrosPesquisa; the chosen values as texts, or nothing when
    // cancelled or when anything fails. The parameters are reset afterwards either way.
    std::optional<QStringList> Open();

    QTableView* cxGrid1; // the grid (DBGrid1 of the shared lookup)
    QSortFilterProxyModel* SortedRows;
    // Check box column, nine text columns, and the hidden active column.
    QList<GridColumn*> Columns;
    GridColumn* grdColunSelecionado;
    GridColumn* grdAtivo;
    QWidget* pnlAtivo;
    QCheckBox* ckbAtivos;
    QCheckBox* ckbInativos;
    QWidget* pnlMultiplasSelecao;
    ui::SpeedButton* btnSelecionarTodos;
    ui::SpeedButton* btnDesmarcarTodos;
    ui::SpeedButton* btnInverterSelecao;

    void Localizar(bool fromSearchText) override;
    void TitleClick(int column) override;
    void Confirmar() override;

    enum class Selection
    {
        All,
        None,
        Invert
    };
    // Sets SEL on every row in the grid's order; the current row stays current.
    void MarcarLinhas(Selection selection);

protected:
    QStringList searchStatement(const QString& whereLine) override;
    void afterReopen() override;
    void DBGrid1DblClick() override;
    void onShow() override;
    // Space in the grid ticks or unticks the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetParameters();
    QStringList wrapped() const;
    void bindColumns();
    int activeField() const;
    // The row of the dialog's copy behind the grid's current row, or -1.
    int currentRow() const;
    QStringList collect() const;

    bool multiple_ = false;
    QString parametrosSql_; // the caller's statement of the running lookup
    QString activeName_;    // the active column as the result names it; empty for none
    int resultField_ = 1;
    std::optional<QStringList> chosen_;
};

} // namespace finctb::lookup

namespace finctb {
extern lookup::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
} // namespace finctb
