/*
 * Runs a modal lookup over an SQL statement and hands back one field of the row the user confirms.
 * runLookup opens the statement, fills the search lists, picks the starting row and waits;
 * Confirmar stores the value and ends the wait. Searching and sorting both rewrite the SQL held by
 * the query and go through reopen, which refreshes the grid's snapshot, so that SQL text and its
 * bindings are the state that carries a search into a later sort and the other way round. A dialog
 * object can serve many lookups, so each one resets what the last left behind.
 */
#include "lookup/LookupDialog.h"

#include "dbutil/Routines.h"
#include "platform/core/Exceptions.h"
#include "platform/grid/RowSnapshotModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SpeedButton.h"
#include "shell/SharedConnection.h"
#include "templates/SqlMarkers.h"
#include "templates/TF_Global_Form5.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace finctb::lookup {

namespace {

// The key is only text after a tab, which Qt draws in the menu's shortcut column. No shortcut is
// registered: keyPressEvent does the work, so a key changed here must be changed there too.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QString& key)
{
    QAction* a = menu->addAction(key.isEmpty() ? caption : caption + u'\t' + key);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// Builds the widgets and connections without touching the database; the query is first made when
// query() is called.
LookupDialog::LookupDialog(const QString& objectName, QSize clientSize,
                           const QStringList& operators, const QString& searchCaption,
                           QWidget* parent, SearchPanel panel)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(ui::formFont());
    resize(clientSize);
    DataSource = new grid::RowSnapshotModel(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setFixedHeight(37);
    auto* bar = new QHBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(1, 5, 0, 6);
    bar->setSpacing(0);
    B_Ok = new ui::SpeedButton(QStringLiteral("B_Ok"), QStringLiteral("&OK"), {}, Panel_ToolBar);
    B_Cancela = new ui::SpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                                    Panel_ToolBar);
    ToolButton1 =
        templates::TF_Global_Form5::makeDivider(QStringLiteral("ToolButton1"), Panel_ToolBar);
    B_Localiza = new ui::SpeedButton(QStringLiteral("B_Localiza"), searchCaption,
                                     QStringLiteral("Localiza um registro"), Panel_ToolBar);
    B_Localiza->setShowHint(true);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(B_Ok), static_cast<QWidget*>(B_Cancela),
                       static_cast<QWidget*>(ToolButton1), static_cast<QWidget*>(B_Localiza)})
        bar->addWidget(w);
    bar->addStretch(1);
    root->addWidget(Panel_ToolBar);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    root->addWidget(bevel);

    Panel_Pesquisa = new QWidget(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->setFixedHeight(54);
    auto* search = new QHBoxLayout(Panel_Pesquisa);
    search->setContentsMargins(6, 2, 6, 2);
    Word_Search = new QLineEdit(Panel_Pesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    // Replaces the edit field's standard menu with PopupMenu2.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    // These members have no initializers of their own, so they are set to null before the branch
    // that may create them.
    ComboBox1 = nullptr;
    ComboBox2 = nullptr;
    RadioMaiuscula = RadioMinuscula = RadioIdentico = nullptr;
    // With TextOnly the search text is created but put in no layout, so the derived dialog has to
    // place it. It must also keep clear of the code here that reads the combo boxes and radio
    // buttons without a null check: Localizar, caseOption and the word-search part of runLookup.
    if (panel == SearchPanel::Columns) {
        ComboBox1 = new QComboBox(Panel_Pesquisa);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setMinimumWidth(130);
        ComboBox2 = new QComboBox(Panel_Pesquisa);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        ComboBox2->addItems(operators);
        auto* cases = new QVBoxLayout;
        cases->setSpacing(0);
        RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel_Pesquisa);
        RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
        RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel_Pesquisa);
        RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
        RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel_Pesquisa);
        RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
        // The three buttons share one parent, so Qt keeps them exclusive and checking one clears
        // the others.
        RadioMaiuscula->setChecked(true);
        for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
            cases->addWidget(r);
        search->addWidget(ComboBox1);
        search->addWidget(ComboBox2);
        search->addWidget(Word_Search, 1);
        search->addLayout(cases);
    }
    root->addWidget(Panel_Pesquisa);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(false);
    // The current row stands out while the focus is in the search text too.
    QPalette rows = DBGrid1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        rows.setColor(QPalette::Inactive, role, rows.color(QPalette::Active, role));
    DBGrid1->setPalette(rows);
    // One line per row, names cut at the end only when a column is narrowed by hand.
    DBGrid1->setWordWrap(false);
    DBGrid1->setTextElideMode(Qt::ElideRight);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 5);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 means no arrow on any title, as the rows still come in the statement's own order.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = menuItem(PopupMenu1, "Localizar1", searchCaption, QStringLiteral("F3"));
    OK1 = menuItem(PopupMenu1, "OK1", QStringLiteral("OK"), QStringLiteral("Enter"));
    Cancela1 = menuItem(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), QStringLiteral("Esc"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 =
        menuItem(PopupMenu2, "Localizar2", QStringLiteral("Localizar"), QStringLiteral("Enter"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    // A scroll area reports this position relative to its viewport, not to the whole widget;
    // mapping from the grid itself would misplace the menu by the height of the titles.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    // Handlers that reach the database or can throw, as Confirmar does, use the guarded
    // connection, since an exception must not escape into Qt's event loop. The lambdas call
    // virtual methods, so a derived dialog's versions run.
    ui::connectGuarded(B_Ok, &QToolButton::clicked, this, [this] { Confirmar(); });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] { Confirmar(); });
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(Cancela1, &QAction::triggered, this, &QDialog::reject);
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { Localizar(false); });
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar(false); });
    // True marks a search started from the text field; afterSearch uses it to decide where the
    // focus goes when nothing is found.
    ui::connectGuarded(Localizar2, &QAction::triggered, this, [this] { Localizar(true); });
    ui::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this,
                       [this] { DBGrid1DblClick(); });
    ui::connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       [this](int column) { TitleClick(column); });
}

LookupDialog::~LookupDialog() = default;

db::Query& LookupDialog::query()
{
    // The model is tied to the query once, here; later statements reuse the same query object, so
    // the tie never has to be renewed.
    if (!query_) {
        query_ = std::make_unique<db::Query>(shell::Data_Base());
        DataSource->setQuery(*query_);
    }
    return *query_;
}

// Upper is the answer whenever neither of the other buttons is checked.
CaseOption LookupDialog::caseOption() const
{
    if (RadioMinuscula->isChecked())
        return CaseOption::Lower;
    if (RadioIdentico->isChecked())
        return CaseOption::Identical;
    return CaseOption::Upper;
}

void LookupDialog::reopen()
{
    // The guard runs whether open succeeds or throws, so the grid never keeps the rows of an
    // earlier statement. Its destructor is noexcept: an exception leaving reload or an override of
    // afterReopen would end the program.
    auto reload = qScopeGuard([this] {
        DataSource->reload();
        afterReopen();
    });
    query().open();
}

void LookupDialog::afterReopen()
{
    // Sets every column both ways, because a new statement may have another column where ROWID
    // was. Hiding comes before fitting, which skips hidden columns. The field stays in the
    // snapshot, so it still counts in field numbers and can still be read.
    for (int c = 0; c < DataSource->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, DataSource->fieldNames()
                                            .value(DataSource->fieldOfColumn(c))
                                            .compare(QLatin1String("ROWID"), Qt::CaseInsensitive) ==
                                        0);
    fitColumns();
}

void LookupDialog::fitColumns()
{
    // Every column as wide as its longest text (a very long one stops at a readable
    // width); the last one takes what is left, so the grid never stays half empty.
    const int widest = std::max(200, DBGrid1->viewport()->width() * 2 / 3);
    // The limit is two thirds of the visible width but at least 200 pixels: 600 for a grid of 900,
    // and 200 for one of 240.
    QHeaderView* header = DBGrid1->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        // Only sections the user can drag are fitted; one given a fixed or stretching mode keeps
        // its size.
        if (DBGrid1->isColumnHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        DBGrid1->resizeColumnToContents(c);
        if (header->sectionSize(c) > widest)
            header->resizeSection(c, widest);
    }
}

// Reads by field rather than by grid column, so hidden fields such as ROWID are included and help
// showOrder tell apart rows that look alike.
QVariantList LookupDialog::currentRowValues() const
{
    QVariantList values;
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return values;
    for (int field = 0; field < DataSource->fieldNames().size(); ++field)
        values << DataSource->value(current.row(), field);
    return values;
}

void LookupDialog::showOrder(int column, Qt::SortOrder order, const QVariantList& currentRow)
{
    DBGrid1->horizontalHeader()->setSortIndicator(column, order);
    // Finds the row by comparing all its fields, since row numbers mean nothing after a reorder.
    // Among identical rows the first one wins, and an empty currentRow skips the scan.
    for (int row = 0; !currentRow.isEmpty() && row < DataSource->rowCount(); ++row) {
        bool same = true;
        for (int field = 0; same && field < currentRow.size(); ++field)
            same = DataSource->value(row, field) == currentRow[field];
        if (same) {
            // Puts the current cell in the first shown column; the next line keeps that column and
            // moves to the row found.
            selectFirstRow();
            DBGrid1->setCurrentIndex(DataSource->index(row, DBGrid1->currentIndex().column()));
            return;
        }
    }
    if (DataSource->rowCount() > 0)
        selectFirstRow();
}

void LookupDialog::openStatement(const QStringList& statement, const QVariantMap& params)
{
    // Clearing the bindings also drops the search value of the previous lookup, which the new
    // statement may not use.
    query().close();
    query().clearBindings();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Only these three types count as numbers; others, unsigned ones included, are bound as
        // their text.
        const QMetaType::Type type = QMetaType::Type(it.value().typeId());
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
            query().bindFloat(it.key(), it.value().toDouble());
        else
            query().bindText(it.key(), it.value().toString());
    }
    // The values are bound before the statement is set, so they have to survive setSql. Localizar
    // and TitleClick count on this too, as they change the SQL without binding params again.
    query().setSql(statement);
    reopen();
}

void LookupDialog::setStyle(pgStyle style)
{
    searchDialog_ = style == pgStyle::pgWordSearch;
    Panel_Pesquisa->setVisible(searchDialog_);
    B_Localiza->setVisible(searchDialog_);
    ToolButton1->setVisible(searchDialog_);
    // Disabling the action also turns off F3, as keyPressEvent checks it.
    Localizar1->setEnabled(searchDialog_);
}

bool LookupDialog::execModal()
{
    // Forgets the value of an earlier lookup, so that a cancelled dialog leaves a null result.
    result_ = QVariant();
    return exec() == QDialog::Accepted;
}

void LookupDialog::closeQuery()
{
    query().close();
    DataSource->reload();
}

// The three positions count from 1, in the order of the statement's fields and with ROWID
// included: resultField 3 reads the field at index 2. The statement must be opened before the
// lists are filled, because the field names come from the opened query.
QVariant LookupDialog::runLookup(const QStringList& statement, int resultField, int defaultField,
                                 int defaultOperator, pgStyle style, bool dropRowId,
                                 const QVariantMap& params)
{
    // Removes the arrow that a title click may have left in the previous lookup.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    openStatement(statement, params);
    resultField_ = resultField;
    setStyle(style);
    if (searchDialog_) {
        ComboBox1->clear();
        ComboBox1->addItems(DataSource->fieldNames());
        int rowId = -1;
        for (int i = 0; i < DataSource->fieldNames().size(); ++i)
            if (DataSource->fieldNames()[i].compare(QLatin1String("ROWID"), Qt::CaseInsensitive) ==
                0)
                rowId = i;
        // With five fields, defaultField 2 selects index 1, while 0 or 6 leaves nothing selected.
        ComboBox1->setCurrentIndex(defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1);
        // ROWID is taken out only after the default is selected, so that defaultField can count
        // it. With ROWID first and defaultField 2, the choice moves from index 1 to 0 and stays on
        // the same name. If ROWID itself was the default, the selection is cleared so that Qt does
        // not settle on a neighbour. Localizar finds the field by name, so the shifted indexes do
        // no harm.
        if (dropRowId && rowId >= 0) {
            const bool wasCurrent = ComboBox1->currentIndex() == rowId;
            ComboBox1->removeItem(rowId);
            if (wasCurrent)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(defaultOperator - 1 < ComboBox2->count() ? defaultOperator - 1
                                                                            : -1);
    }
    // Taken and cleared in one step, so the value is used up even when no row matches it.
    const QVariant wanted = std::exchange(openOn_, QVariant());
    if (!wanted.isNull() && resultField >= 1 && resultField <= DataSource->fieldNames().size()) {
        // Both sides are compared as text, so the caller's value may be of another type than the
        // one in the snapshot.
        const QString text = grid::RowSnapshotModel::valueText(wanted);
        for (int row = 0; row < DataSource->rowCount(); ++row)
            if (grid::RowSnapshotModel::valueText(DataSource->value(row, resultField - 1)) ==
                text) {
                // The current cell must be in a shown column, because Qt does not scroll to a
                // hidden one.
                int column = 0;
                while (column < DataSource->columnCount() && DBGrid1->isColumnHidden(column))
                    ++column;
                DBGrid1->setCurrentIndex(DataSource->index(row, column));
                DBGrid1->scrollTo(DBGrid1->currentIndex(), QAbstractItemView::PositionAtCenter);
                break;
            }
    }
    // Closes the query on OK, on cancel and on an exception. The return value is built before the
    // guard runs, so it does not depend on the open query.
    auto close = qScopeGuard([this] { closeQuery(); });
    return execModal() ? result_ : QVariant();
}

void LookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Guarded because this is an event handler, from which an exception must not escape. It runs
    // at every showing, so a reused dialog sets its focus again.
    ui::guarded([this] { onShow(); });
}

void LookupDialog::onShow()
{
    if (searchDialog_) {
        Word_Search->setFocus();
        // The text of the last search is still there; with it selected, typing replaces it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void LookupDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The same key searches from the text field and confirms from anywhere else. Triggering
        // the actions keeps the guarded connections in play, and returning here stops QDialog from
        // pressing its default button. Esc goes to the default branch, where QDialog rejects.
        if (focusWidget() == Word_Search)
            Localizar2->trigger();
        else
            OK1->trigger();
        return;
    case Qt::Key_F3:
        if (Localizar1->isEnabled())
            Localizar1->trigger();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void LookupDialog::Localizar(bool fromSearchText)
{
    int rows = 0;
    {
        // The inner block ends the busy cursor before afterSearch, which may close the dialog.
        ui::BusyCursor busy;
        const QString column = ComboBox1->currentText();
        // A name that is not among the fields gives a negative index and is searched as text.
        const int field = DataSource->fieldIndex(column);
        const db::FieldType type =
            field >= 0 ? DataSource->fieldTypes().at(field) : db::FieldType::Text;
        const SearchCondition condition =
            searchCondition(column, type, operatorFromText(ComboBox2->currentText()), caseOption(),
                            Word_Search->text());
        query().setSql(searchStatement(condition.whereLine));
        query().bindText(kSearchParam, condition.value);
        reopen();
        rows = DataSource->rowCount();
    }
    afterSearch(rows, fromSearchText);
}

QStringList LookupDialog::searchStatement(const QString& whereLine)
{
    // Starts from the SQL the query holds now, not from the one the lookup began with, so an order
    // chosen by a title click stays in force.
    return withSearch(query().sql(), whereLine);
}

// Callers make sure there is a row first. Hidden columns are passed over so that the current cell
// can be seen.
void LookupDialog::selectFirstRow()
{
    QAbstractItemModel* model = DBGrid1->model();
    int column = 0;
    while (column < model->columnCount() && DBGrid1->isColumnHidden(column))
        ++column;
    DBGrid1->setCurrentIndex(model->index(0, column));
}

// Two or more rows leave the choice to the user, with the first one current. A single row is
// confirmed at once, which closes the dialog. With none, a search from the text field moves the
// focus to the grid, and one from the button or F3 leaves it where it was.
void LookupDialog::afterSearch(int rows, bool fromSearchText)
{
    if (rows >= 2) {
        selectFirstRow();
    } else if (rows == 1) {
        selectFirstRow();
        Confirmar();
    } else if (fromSearchText) {
        DBGrid1->setFocus();
    }
}

void LookupDialog::DBGrid1DblClick()
{
    Confirmar();
}

void LookupDialog::TitleClick(int column)
{
    ui::BusyCursor busy;
    const int field = DataSource->fieldOfColumn(column);
    if (field < 0)
        return;
    // Must be read before reopen, which replaces the snapshot. Only the order changes, so the row
    // is normally found again; clicking the same title twice sorts ascending both times.
    const QVariantList current = currentRowValues();
    query().setSql(templates::orderedBy(query().sql(), DataSource->fieldNames().at(field)));
    reopen();
    showOrder(column, Qt::AscendingOrder, current);
}

// With no current row the first one is taken. The range check comes before anything is stored, so
// when it throws, the dialog stays open and the result is unchanged.
void LookupDialog::Confirmar()
{
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    if (resultField_ < 1 || resultField_ > DataSource->fieldNames().size())
        throw Error(QStringLiteral("Índice de coluna fora dos limites (%1).").arg(resultField_));
    result_ = DataSource->value(row, resultField_ - 1);
    accept();
}

} // namespace finctb::lookup
