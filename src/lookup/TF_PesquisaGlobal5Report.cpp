/*
 * Runs the report filters' lookup: Open() reads parametrosPesquisa, opens the wrapped statement
 * once unfiltered to learn its columns, binds them to a fixed set of grid columns and shows the
 * dialog. onShow() then queues the first search; later ones come through Localizar(), which has
 * searchStatement() build the text. Rows live in DataSource and the grid shows them through
 * SortedRows, so a grid row must be mapped back before DataSource is read or written. Ticks are
 * values of field 0 in DataSource, and collect() turns them, or the current row, into the result.
 */
#include "lookup/TF_PesquisaGlobal5Report.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Identifiers.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "templates/SqlMarkers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace finctb {
lookup::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
} // namespace finctb

namespace finctb::lookup {

namespace {

constexpr int kViewColumns = 10; // the check box column and nine text columns
// View columns count from 0, so 10 is the place right after the ten of kViewColumns.
constexpr int kActiveColumn = kViewColumns;

// Sorts by the rows' own values, so numbers and dates keep their order.
class SortedRowsModel : public QSortFilterProxyModel
{
public:
    SortedRowsModel(grid::RowSnapshotModel* rows, QObject* parent)
        : QSortFilterProxyModel(parent), rows_(rows)
    {
        setSourceModel(rows);
    }

protected:
    // A null sorts below every value and two nulls count as equal, which keeps the order
    // consistent as sorting requires. Values that cannot be compared are not less either way.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // Grid columns and result fields are numbered differently, so the column is translated
        // before the values are read.
        const int field = rows_->fieldOfColumn(left.column());
        const QVariant a = rows_->value(left.row(), field);
        const QVariant b = rows_->value(right.row(), field);
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }

private:
    grid::RowSnapshotModel* rows_;
};

enum class Glyph
{
    Ticked,
    Empty,
    Inverted
};

QIcon glyph(Glyph kind)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(Qt::white);
    // The half-pixel corners put the one-pixel line on whole pixels, so antialiasing does not blur
    // it.
    p.drawRect(QRectF(1.5, 1.5, 11, 11));
    if (kind == Glyph::Inverted) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 128));
        // Fills the lower right half of the box, the sign for an inverted selection.
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(12, 2), QPointF(12, 12)}));
    } else if (kind == Glyph::Ticked) {
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(6, 10), QPointF(10, 4)}));
    }
    return QIcon(pixmap);
}

ui::SpeedButton* selectionButton(const char* name, const QString& hint, Glyph kind, QWidget* parent)
{
    auto* b = new ui::SpeedButton(QString::fromLatin1(name), {}, hint, parent, QSize(23, 22));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIcon(glyph(kind));
    b->setShowHint(true);
    return b;
}

} // namespace

GridColumn::GridColumn(const QString& objectName, int viewIndex, QObject* parent)
    : QObject(parent), viewIndex_(viewIndex)
{
    setObjectName(objectName);
}

// Builds the controls once; what depends on a statement is set by each Open(). The grid is the
// base dialog's own DBGrid1 under a second name, with SortedRows placed between it and DataSource.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : LookupDialog(QStringLiteral("F_PesquisaGlobal5Report"), QSize(526, 380),
                   {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                    QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                    QStringLiteral("<>")},
                   QStringLiteral("&Localizar"), parent)
{
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });

    cxGrid1 = DBGrid1;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->verticalHeader()->hide();
    cxGrid1->installEventFilter(this);
    SortedRows = new SortedRowsModel(DataSource, this);
    cxGrid1->setModel(SortedRows);
    // Enabling sorting sorts at once by the column the indicator shows, so the indicator is
    // cleared first and the rows keep the statement's order.
    cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    cxGrid1->setSortingEnabled(true);
    QPalette selected = cxGrid1->palette();
    // Both groups get the colours, so the selected row looks the same when the focus is in the
    // search panel.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selected.setColor(group, QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
        selected.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(selected);
    // Reads activeName_ on each call, so one function serves every lookup. A value other than 1
    // gives red, a null included, as its toInt() is 0.
    DataSource->rowColor = [this](int row) -> QColor {
        if (activeName_.isEmpty())
            return QColor(Qt::black);
        return DataSource->value(row, activeField()).toInt() == 1 ? QColor(Qt::black)
                                                                  : QColor(Qt::red);
    };

    grdColunSelecionado = new GridColumn(QStringLiteral("grdColunSelecionado"), 0, cxGrid1);
    Columns << grdColunSelecionado;
    // Names run from Column2 to Column10 for view places 1 to 9; place 0 belongs to
    // grdColunSelecionado.
    for (int i = 2; i <= kViewColumns; ++i)
        Columns << new GridColumn(QStringLiteral("cxGrid1DBTableView1Column%1").arg(i), i - 1,
                                  cxGrid1);
    grdAtivo = new GridColumn(QStringLiteral("grdAtivo"), kActiveColumn, cxGrid1);
    Columns << grdAtivo;

    pnlAtivo = new QWidget(Panel_Pesquisa);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* situations = new QVBoxLayout(pnlAtivo);
    situations->setContentsMargins(4, 0, 0, 0);
    situations->setSpacing(0);
    ckbAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    ckbAtivos->setObjectName(QStringLiteral("ckbAtivos"));
    ckbAtivos->setChecked(true);
    ckbInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    ckbInativos->setObjectName(QStringLiteral("ckbInativos"));
    situations->addWidget(ckbAtivos);
    situations->addWidget(ckbInativos);
    // Needs the search panel to be laid out by a QBoxLayout, as the cast gives null for another
    // kind.
    qobject_cast<QBoxLayout*>(Panel_Pesquisa->layout())->addWidget(pnlAtivo);
    // Connected after the initial setChecked(), so building the dialog starts no search.
    for (QCheckBox* box : {ckbAtivos, ckbInativos})
        ui::connectGuarded(box, &QCheckBox::toggled, this, [this] { Localizar(false); });

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto* strip = new QHBoxLayout(pnlMultiplasSelecao);
    strip->setContentsMargins(2, 1, 2, 2);
    strip->setSpacing(1);
    btnSelecionarTodos = selectionButton("btnSelecionarTodos", QStringLiteral("Selecionar Todos"),
                                         Glyph::Ticked, pnlMultiplasSelecao);
    btnDesmarcarTodos = selectionButton("btnDesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                        Glyph::Empty, pnlMultiplasSelecao);
    btnInverterSelecao = selectionButton("btnInverterSelecao", QStringLiteral("Inverter Seleção"),
                                         Glyph::Inverted, pnlMultiplasSelecao);
    for (ui::SpeedButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao})
        strip->addWidget(b);
    strip->addStretch(1);
    layout()->addWidget(pnlMultiplasSelecao);
    const std::pair<ui::SpeedButton*, Selection> actions[] = {
        {btnSelecionarTodos, Selection::All},
        {btnDesmarcarTodos, Selection::None},
        {btnInverterSelecao, Selection::Invert}};
    // The selection is copied into the lambda under a new name, because C++17 cannot capture a
    // structured binding directly.
    for (const auto& [button, selection] : actions)
        ui::connectGuarded(button, &QToolButton::clicked, this,
                           [this, s = selection] { MarcarLinhas(s); });

    resetParameters();
}

void TF_PesquisaGlobal5Report::resetParameters()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

QStringList TF_PesquisaGlobal5Report::wrapped() const
{
    return {QStringLiteral("SELECT T.*  FROM ("), parametrosSql_, QStringLiteral(") T "),
            templates::kWhereMarker, templates::kOrderByMarker};
}

// The position is looked up in the current result on each call; -1 means the lookup has no active
// column.
int TF_PesquisaGlobal5Report::activeField() const
{
    return activeName_.isEmpty() ? -1 : DataSource->fieldIndex(activeName_);
}

// An empty list and no list differ: confirming with no row chosen gives an empty list, while
// cancelling or a failure gives nullopt.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Declared outside the try, so the parameters are reset on every way out and one caller's
    // settings cannot reach the next.
    auto reset = qScopeGuard([this] { resetParameters(); });
    try {
        multiple_ = parametrosPesquisa.utilizaMultiplasSelecao;
        // A value that is not a number becomes 0, which collect() refuses.
        resultField_ = parametrosPesquisa.ResultField.toInt();
        parametrosSql_ = parametrosPesquisa.Sql;
        pnlMultiplasSelecao->setVisible(multiple_);
        // Sorting by column -1 brings back the source order, so the sort clicked in the previous
        // lookup does not carry over.
        SortedRows->sort(-1);
        cxGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

        // Cleared before the statement opens, so the previous lookup's column neither colours nor
        // filters the new rows.
        activeName_.clear();
        // Runs after the return value is built, so collect() still reads its rows with the query
        // open.
        auto close = qScopeGuard([this] { closeQuery(); });
        openStatement(wrapped());
        setStyle(pgStyle::pgWordSearch);
        // A name the caller gives is used as given; "ATIVO" found in the text is taken only
        // when the result has that column, as a filter on a missing column fails every search.
        const QString given = parametrosPesquisa.nomeCampoAtivo.trimmed();
        // A name found in the result takes the result's own spelling, since searchStatement()
        // quotes it.
        if (!given.isEmpty()) {
            const int field = DataSource->fieldIndex(given);
            activeName_ = field >= 0 ? DataSource->fieldNames().at(field) : given;
        } else if (parametrosSql_.toUpper().contains(QLatin1String("ATIVO"))) {
            const int field = DataSource->fieldIndex(QStringLiteral("ATIVO"));
            if (field >= 0)
                activeName_ = DataSource->fieldNames().at(field);
        }
        pnlAtivo->setVisible(!activeName_.isEmpty());

        ComboBox1->clear();
        ComboBox1->addItems(DataSource->fieldNames());
        bindColumns();
        // The active column leaves the search list, because the two check boxes filter on it.
        if (!activeName_.isEmpty()) {
            const int item = ComboBox1->findText(activeName_, Qt::MatchFixedString);
            if (item >= 0)
                ComboBox1->removeItem(item);
        }
        // Each column fits its content and the last one takes the rest, however many
        // columns there are: a shared width cuts the names that tell rows apart.
        QHeaderView* header = cxGrid1->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        fitColumns();
        // Keeps the first text column at least 50 pixels wide when its content is narrower.
        header->resizeSection(1, std::max(header->sectionSize(1), 50));
        const int sel = ComboBox1->findText(QStringLiteral("SEL"), Qt::MatchFixedString);
        if (sel >= 0)
            ComboBox1->removeItem(sel);
        // DefaultField counts the entries left in the list. With fields SEL, CODIGO, NOME and
        // ATIVO, ATIVO being the active column, the list holds CODIGO and NOME, so 2 selects NOME
        // at index 1.
        const int defaultField = parametrosPesquisa.DefaultField.toInt();
        const int defaultOperator = parametrosPesquisa.DefaultOperator.toInt();
        // A default outside the list leaves the box without a choice instead of failing.
        ComboBox1->setCurrentIndex(
            defaultField >= 1 && defaultField <= ComboBox1->count() ? defaultField - 1 : -1);
        ComboBox2->setCurrentIndex(defaultOperator >= 1 && defaultOperator <= ComboBox2->count()
                                       ? defaultOperator - 1
                                       : -1);

        if (!execModal())
            return std::nullopt;
        return collect();
    } catch (...) {
        return std::nullopt;
    }
}

// Spreads the result fields over the fixed view columns. With multiple selection view 0 shows
// field 0, the ticks, and view 1 field 1; without it view 0 stays empty and view 1 shows field 0.
// Four fields without ticks fill views 1 to 4, and views 5 to 9 get -1. Fields past the last view
// are not shown, but collect() can still return them.
void TF_PesquisaGlobal5Report::bindColumns()
{
    const int fields = static_cast<int>(DataSource->fieldNames().size());
    QVector<int> bound;
    QStringList captions;
    for (int view = 0; view < kViewColumns; ++view) {
        const int field = multiple_ ? view : view - 1;
        bound << (field >= 0 && field < fields ? field : -1);
        captions << QString();
    }
    bound << activeField();
    captions << QString();
    if (multiple_)
        captions[0] = QLatin1String(""); // the check box column has an empty title
    // Must come before afterReopen(), which decides from these fields what to hide.
    for (GridColumn* column : Columns)
        column->setField(bound.at(column->viewIndex()));
    DataSource->setCheckField(multiple_ ? 0 : -1);
    DataSource->setColumns(bound, captions);
    afterReopen();
}

// The base handling runs first and the hiding is laid over it. The active field is bound twice, to
// grdAtivo and to its place among the text columns, and both are hidden: as field 3 of a lookup
// without ticks it sits in views 4 and 10.
void TF_PesquisaGlobal5Report::afterReopen()
{
    LookupDialog::afterReopen();
    // The active flag colours the rows; its text column is not shown.
    const int active = activeField();
    for (GridColumn* column : Columns) {
        const bool shown = column->field() >= 0 && column != grdAtivo &&
                           (column != grdColunSelecionado || multiple_) &&
                           (active < 0 || column->field() != active);
        if (!shown)
            cxGrid1->setColumnHidden(column->viewIndex(), true);
    }
    fitColumns();
}

QStringList TF_PesquisaGlobal5Report::searchStatement(const QString& whereLine)
{
    QStringList statement = withSearch(wrapped(), whereLine);
    // Filters only when exactly one box is ticked: "Ativos" alone asks for 1, "Inativos" alone for
    // 0. With both ticked no line is added, and that is the only way to see rows whose flag is
    // null. The line starts with AND, so it counts on a condition standing before it.
    if (!activeName_.isEmpty() && ckbAtivos->isChecked() != ckbInativos->isChecked())
        statement << QStringLiteral(" AND %1 = %2 ")
                         .arg(db::quoteIdentifier(activeName_),
                              ckbAtivos->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return statement;
}

// Unticking the last ticked box brings the message at once, as each toggle searches; the rows
// already listed stay.
void TF_PesquisaGlobal5Report::Localizar(bool fromSearchText)
{
    if (!activeName_.isEmpty() && !ckbAtivos->isChecked() && !ckbInativos->isChecked()) {
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Information,
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
            {ui::DialogButton::Ok});
        return;
    }
    LookupDialog::Localizar(fromSearchText);
}

void TF_PesquisaGlobal5Report::TitleClick(int)
{
    // The grid sorts by itself; the statement keeps its own order.
}

// Accepts without asking for a row, so collect() must cope with none being chosen.
void TF_PesquisaGlobal5Report::Confirmar()
{
    accept();
}

void TF_PesquisaGlobal5Report::DBGrid1DblClick()
{
    // Ticks the row rather than toggling it, so a double click on a ticked row still returns it,
    // together with the rows ticked before.
    if (multiple_) {
        const int row = currentRow();
        if (row >= 0)
            DataSource->setValue(row, 0, 1);
    }
    Confirmar();
}

int TF_PesquisaGlobal5Report::currentRow() const
{
    const QModelIndex current = cxGrid1->currentIndex();
    return current.isValid() ? SortedRows->mapToSource(current).row() : -1;
}

QStringList TF_PesquisaGlobal5Report::collect() const
{
    // ResultField counts data columns from 1, and with ticks field 0 is the selection column.
    // ResultField 2 is thus field 2 with ticks and field 1 without, the second data column both
    // times.
    const int field = multiple_ ? resultField_ : resultField_ - 1;
    // Open() catches this error, so its caller sees an index out of range as a lookup without
    // result.
    if (resultField_ < 1 || field >= DataSource->fieldNames().size())
        throw Error(QStringLiteral("Índice de coluna fora dos limites (%1).").arg(resultField_));
    auto text = [&](int row) {
        return grid::RowSnapshotModel::valueText(DataSource->value(row, field));
    };
    QStringList values;
    const int rows = DataSource->rowCount();
    if (multiple_) {
        // A single listed row is returned even when it is not ticked; with more rows only the
        // ticked ones count.
        if (rows == 1) {
            values << text(0);
        } else {
            // Goes through DataSource, so the values come in the statement's order, not in the
            // order sorted on screen.
            for (int row = 0; row < rows; ++row)
                if (DataSource->value(row, 0).toInt() == 1)
                    values << text(row);
        }
    } else if (const int row = currentRow(); row >= 0) {
        values << text(row);
    }
    return values;
}

void TF_PesquisaGlobal5Report::MarcarLinhas(Selection selection)
{
    if (!multiple_ || DataSource->rowCount() == 0)
        return;
    const QModelIndex current = cxGrid1->currentIndex();
    for (int shown = 0; shown < SortedRows->rowCount(); ++shown) {
        // The loop counts grid rows, and each is mapped to its row in DataSource, where the tick
        // is kept.
        const int row = SortedRows->mapToSource(SortedRows->index(shown, 0)).row();
        const bool ticked = DataSource->value(row, 0).toInt() == 1;
        // Each row is inverted from its own state; a value other than 1 counts as not ticked and
        // becomes 1.
        const bool tick = selection == Selection::All    ? true
                          : selection == Selection::None ? false
                                                         : !ticked;
        DataSource->setValue(row, 0, tick ? 1 : 0);
    }
    if (current.isValid())
        cxGrid1->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::onShow()
{
    LookupDialog::onShow();
    {
        // Every showing starts with active records only. The signals are blocked because each
        // changed box would otherwise start a search of its own before the queued one.
        const QSignalBlocker blockAtivos(ckbAtivos), blockInativos(ckbInativos);
        ckbAtivos->setChecked(true);
        ckbInativos->setChecked(false);
    }
    // Queued: a search that finds one row closes the dialog, which must not happen before
    // its modal loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The dialog may have been closed before the queued call is delivered; then there is
            // nothing to search for.
            if (isVisible())
                ui::guarded([this] { Localizar(false); });
        },
        Qt::QueuedConnection);
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject* watched, QEvent* event)
{
    // With multiple selection Space is consumed even when no row is current, so the grid does not
    // act on the key as well. Without it the key goes on to the base dialog.
    if (watched == cxGrid1 && multiple_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const int row = currentRow();
        if (row >= 0)
            DataSource->setValue(row, 0, DataSource->value(row, 0).toInt() == 1 ? 0 : 1);
        return true;
    }
    return LookupDialog::eventFilter(watched, event);
}

} // namespace finctb::lookup
