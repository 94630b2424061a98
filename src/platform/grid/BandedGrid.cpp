/*
 * Combines one model with a banded header, a footer of totals, a search bar and an optional second
 * view for frozen columns. columns_, sorted by band and position, sets the numbering: the same
 * index names a model column, a header section and a footer entry. Configured widths pass through
 * applyWidths() and stretchColumn() and are then copied to the frozen view, while new rows,
 * columns, summaries or subtotals lead to recomputeFooter(). Rows have two numberings, the view's
 * after sorting and the source's; focusedRow() and the footer work with source rows, cellText()
 * and selectionText() with view rows.
 */
#include "platform/grid/BandedGrid.h"

#include "platform/core/Decimal.h"
#include "platform/grid/BandedHeader.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSearch.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace finctb::grid {

namespace {

// The table view of the grid: Ctrl+C and double clicks anywhere in the rows area go to
// the grid.
class GridTableView final : public QTableView
{
public:
    using QTableView::QTableView;
    std::function<void()> onCopy;
    std::function<void()> onDoubleClick;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy) && onCopy) {
            onCopy();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The view finishes its own handling first, so the grid's listeners run after it.
        QTableView::mouseDoubleClickEvent(event);
        if (onDoubleClick)
            onDoubleClick();
    }
};

} // namespace

BandedGrid::BandedGrid(QWidget* parent)
    : QWidget(parent), model_(new GridModel(this)), view_(new GridTableView(this)),
      header_(new BandedHeader(view_)), footer_(new GridFooter(view_, this)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this)), searchBar_(new GridSearchBar(*this, this))
{
    auto* view = static_cast<GridTableView*>(view_);
    view->setModel(model_);
    view->setHorizontalHeader(header_);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->setGridStyle(Qt::SolidLine);
    view->setFrameShape(QFrame::NoFrame);
    // The footer sits between the rows and the horizontal scroll bar, so the view's own
    // bar stays hidden and drives ours.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enabling sorting sorts at once by the indicator's section, so the indicator is set to no
    // section beforehand and the rows keep the source's order.
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    view->onCopy = [this] { copySelection(); };
    setFocusProxy(view_);
    view->onDoubleClick = [this] { emit doubleClicked(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(searchBar_);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(scrollBar_);
    setAutoFillBackground(true);
    // The layout's one-pixel margins leave this window colour visible around the children, which
    // draws the grid's border in the header's line colour.
    QPalette frame = palette();
    frame.setColor(QPalette::Window, BandedHeader::lineColor());
    setPalette(frame);
    scrollBar_->hide();

    QScrollBar* inner = view_->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this] { syncScrollBar(); });
    // The two bars drive each other. This does not loop, because a scroll bar emits valueChanged
    // only when its value really changes.
    connect(inner, &QScrollBar::valueChanged, scrollBar_, &QScrollBar::setValue);
    connect(scrollBar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        header_->viewport()->update(); // the band over the column changes width
        footer_->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { keepCurrentVisible(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] { openSearch(); });
}

BandedGrid::~BandedGrid()
{
    // The children outlive this part of the object (QWidget deletes them later), and
    // their signals, such as the scroll range shrinking, must not reach it any more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Columns refer to a band by its index in this list, so reordering the bands moves columns to
// other bands. Bands and columns may be set in either order, since both setters lay the grid out
// again.
void BandedGrid::setBands(QList<GridBand> bands)
{
    bands_ = std::move(bands);
    applyLayout();
}

void BandedGrid::setColumns(QList<GridColumn> columns)
{
    // Places columns of one band side by side. For example, (band 1, position 0), (band 0,
    // position 2), (band 0, position 1) become (0, 1), (0, 2), (1, 0). Columns with a negative
    // band come first, and equal keys keep the caller's order because the sort is stable.
    std::stable_sort(columns.begin(), columns.end(), [](const GridColumn& a, const GridColumn& b) {
        return a.band != b.band ? a.band < b.band : a.position < b.position;
    });
    columns_ = std::move(columns);
    QVector<GridModel::Column> modelColumns;
    for (const GridColumn& column : std::as_const(columns_))
        modelColumns.append({column.caption, column.field});
    // The old sort section is only a number and could mean another column in the new list, so the
    // sort is dropped before the model changes.
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    model_->setColumns(modelColumns);
    applyLayout();
    recomputeFooter();
}

void BandedGrid::applyLayout()
{
    // The guard runs on leaving the function, so the frozen view copies bands and widths after
    // both are settled.
    const auto frozen = qScopeGuard([this] { copyFrozenLayout(); });
    setHeaderBands(*header_);
    applyWidths();
}

// Takes the header as a parameter because the main and the frozen header need the same bands. A
// column whose band index lies outside bands_ is passed on with band -1 and no colour of its own.
void BandedGrid::setHeaderBands(BandedHeader& header) const
{
    QVector<BandedHeader::Band> bands;
    for (const GridBand& band : std::as_const(bands_))
        bands.append({band.caption, band.headerColor});
    QVector<BandedHeader::Section> sections;
    for (const GridColumn& column : std::as_const(columns_)) {
        const bool hasBand = column.band >= 0 && column.band < bands_.size();
        const QColor color =
            hasBand && column.bandHeaderColor ? bands_[column.band].headerColor : QColor();
        sections.append({hasBand ? column.band : -1, column.headerAlignment, color});
    }
    header.setBands(bands, sections);
}

// Works out the widths from the configured columns, not from the header, so calling it discards
// widths the user dragged. Widths below one pixel are raised to one.
void BandedGrid::applyWidths()
{
    QVector<int> widths;
    for (const GridColumn& column : std::as_const(columns_))
        widths.append(std::max(column.width, 1));
    // A band of fixed width shares it among its columns in proportion to theirs.
    for (int band = 0; band < bands_.size(); ++band) {
        const int target = bands_[band].width;
        QVector<int> members;
        int total = 0;
        for (int c = 0; c < columns_.size(); ++c)
            if (columns_[c].band == band) {
                members.append(c);
                total += widths[c];
            }
        // A band without a positive width, without columns, or whose columns already add up to its
        // width needs no sharing.
        if (target <= 0 || members.isEmpty() || total == target)
            continue;
        int given = 0;
        for (qsizetype i = 0; i < members.size(); ++i) {
            const int c = members[i];
            // The last column takes what the others left, so the integer division loses no pixels:
            // three columns of 10 in a band of 100 get 33, 33 and 34. The one-pixel minimum below
            // outranks the band's width, so three such columns in a band of 2 still take 3.
            widths[c] = i + 1 == members.size() ? target - given
                                                : int(qint64(widths[c]) * target / total + 0.5);
            widths[c] = std::max(widths[c], 1);
            given += widths[c];
        }
    }
    for (int c = 0; c < widths.size() && c < header_->count(); ++c)
        header_->resizeSection(c, widths[c]);
    const int stretched = columnIndex(stretchColumn_);
    // The lower limit for the stretched column comes from the computed widths, because the
    // header's current size may already include an earlier stretch.
    stretchBase_ = stretched >= 0 ? widths.value(stretched) : 0;
    stretchColumn();
}

// Gives the named column the room the others leave, but never less than stretchBase_. With a base
// of 150 and others of 320 in total, a viewport of 500 makes it 180; a viewport of 400 leaves only
// 80, so it stays at 150 and the view scrolls.
void BandedGrid::stretchColumn()
{
    const int stretched = columnIndex(stretchColumn_);
    if (stretched < 0 || stretched >= header_->count())
        return;
    int others = 0;
    for (int c = 0; c < header_->count(); ++c)
        if (c != stretched)
            others += header_->sectionSize(c);
    const int room = view_->viewport()->width() - others;
    header_->resizeSection(stretched, std::max(stretchBase_, room));
}

void BandedGrid::setStretchColumn(const QString& columnName)
{
    stretchColumn_ = columnName;
    // A full pass is needed rather than stretchColumn() alone, so that the column stretched before
    // returns to its own width.
    applyWidths();
}

void BandedGrid::setSearchColumns(const QStringList& columnNames)
{
    searchBar_->setColumns(columnNames);
}

void BandedGrid::openSearch()
{
    searchBar_->open();
}

void BandedGrid::setRowMark(const QString& field, const QString& value, const QColor& color)
{
    model_->setRowMark(field, value, color);
}

void BandedGrid::setDimmedRows(const QString& field, const QString& value, const QColor& color)
{
    model_->setDimmedRows(field, value, color);
}

void BandedGrid::setSummary(const QString& columnName, Summary kind, const QString& format,
                            const QString& unit)
{
    // The key is upper case because footerLine() looks summaries up that way. A second call for
    // the same column replaces the first.
    summaries_.insert(columnName.toUpper(), {kind, format, unit});
    recomputeFooter();
}

void BandedGrid::setSource(std::unique_ptr<GridSource> source)
{
    // A reset of the model resets the header's sections: keep what the user set.
    QVector<int> widths;
    for (int c = 0; c < header_->count(); ++c)
        widths.append(header_->sectionSize(c));
    const int sortSection = header_->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header_->sortIndicatorOrder();

    model_->setSource(std::move(source));

    // Widths are matched by position, which is sound because setSource() leaves columns_ and its
    // order alone.
    for (int c = 0; c < widths.size() && c < header_->count(); ++c)
        header_->resizeSection(c, widths[c]);
    {
        // The model has sorted the new rows already; the view need not sort them again.
        const QSignalBlocker quiet(header_);
        header_->setSortIndicator(sortSection, sortOrder);
    }
    recomputeFooter();
    // The reset model reset the frozen view's columns too.
    copyFrozenLayout();
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, 0));
    view_->scrollToTop();
}

const GridSource* BandedGrid::source() const
{
    return model_->source();
}

int BandedGrid::rowCount() const
{
    return model_->rowCount();
}

int BandedGrid::sourceRow(int viewRow) const
{
    return model_->sourceRow(viewRow);
}

// Gives the row in the source's numbering, not the view's, so it can be passed straight to
// GridSource after a sort. It is -1 when there is no current cell.
int BandedGrid::focusedRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->sourceRow(current.row()) : -1;
}

// A null QVariant stands for no current row, no source and an unknown field alike, as well as for
// a value that is itself null.
QVariant BandedGrid::focusedValue(const QString& field) const
{
    const int row = focusedRow();
    const GridSource* source = model_->source();
    if (row < 0 || !source)
        return {};
    const int index = source->fieldIndex(field);
    return index >= 0 ? source->value(row, index) : QVariant();
}

// Compares names without regard to case and returns the first match, or -1. Callers use the result
// as an index, so they must check it or rely on a lookup that tolerates -1.
int BandedGrid::columnIndex(const QString& columnName) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString BandedGrid::footerText(const QString& columnName) const
{
    // For an unknown column the index is -1, and value() then gives an empty text instead of
    // failing.
    return footer_->texts().value(columnIndex(columnName));
}

QString BandedGrid::cellText(int viewRow, const QString& columnName) const
{
    const int column = columnIndex(columnName);
    return column >= 0 ? model_->cellText(viewRow, column) : QString();
}

const QList<GridColumn>& BandedGrid::columns() const
{
    return columns_;
}

void BandedGrid::setEvenRowColor(const QColor& color)
{
    model_->setEvenRowColor(color);
}

QTableView* BandedGrid::view() const
{
    return view_;
}

void BandedGrid::setSubtotals(const QString& field, QList<SubtotalGroup> groups,
                              const QString& captionColumn, const QString& totalCaption)
{
    // The field and caption column are kept by name and resolved in recomputeFooter(), so they may
    // be set before the source arrives. An empty group list removes the subtotal lines.
    subtotalField_ = field;
    subtotalGroups_ = std::move(groups);
    captionColumn_ = captionColumn;
    totalCaption_ = totalCaption;
    recomputeFooter();
}

// The line counts the lines shown, not the groups configured: when an empty group is skipped,
// those after it move up by one.
QString BandedGrid::subtotalText(int line, const QString& columnName) const
{
    return footer_->subtotals().value(line).value(columnIndex(columnName));
}

// Computes one footer line, over the whole source when rows is null, otherwise over the listed
// source rows. Texts and values both get one entry per column, blank or null where there is no
// summary, so they can be indexed by column.
QStringList BandedGrid::footerLine(const std::vector<int>* rows, QVariantList& values) const
{
    const GridSource* source = model_->source();
    const report::FormatSettings settings = report::FormatSettings::brazilian();
    const int count = rows ? int(rows->size()) : source ? source->rowCount() : 0;
    const auto rowAt = [rows](int i) { return rows ? (*rows)[size_t(i)] : i; };
    QStringList texts;
    values.clear();
    for (int c = 0; c < columns_.size(); ++c) {
        const SummarySpec summary = summaries_.value(columns_[c].name.toUpper());
        QString text;
        QVariant value;
        const int field = model_->fieldOf(c);
        if (source && summary.kind == Summary::Count) {
            value = qint64(count);
            text = summary.format.isEmpty()
                       ? QString::number(count)
                       : report::formatNumber(summary.format, double(count), settings);
            // The unit is given in the plural and loses its last letter for a count of one:
            // "notas" gives "1 nota" and "3 notas".
            if (!summary.unit.isEmpty())
                text += u' ' + (count == 1 ? summary.unit.chopped(1) : summary.unit);
        } else if (source && summary.kind == Summary::Sum && field >= 0) {
            // Adds the source's exact texts rather than doubles, so binary rounding does not build
            // up over the rows. Only the finished total is converted to a double for values.
            core::DecimalSum sum;
            for (int i = 0; i < count; ++i)
                sum.add(source->exactText(rowAt(i), field)); // texts that are no number add nothing
            // A column in which nothing could be added stays blank, and so does a source without
            // rows. A group that is shown although it has no rows still gets its total.
            if (sum.count() > 0 || (rows && count == 0)) {
                const core::Decimal total = sum.total();
                value = total.toString().toDouble();
                text = report::formatNumber(summary.format.isEmpty() ? source->displayFormat(field)
                                                                     : summary.format,
                                            total, settings);
            }
        }
        texts.append(text);
        values.append(value);
    }
    return texts;
}

void BandedGrid::recomputeFooter()
{
    QStringList texts = footerLine(nullptr, footerValues_);
    QList<QStringList> lines;
    subtotalValues_.clear();
    const GridSource* source = model_->source();
    const int captionAt = columnIndex(captionColumn_);
    const int groupField = source ? source->fieldIndex(subtotalField_) : -1;
    // No rows, nothing to split.
    if (source && source->rowCount() > 0 && groupField >= 0 && !subtotalGroups_.isEmpty()) {
        // The rows of each group, read once.
        std::vector<std::vector<int>> members(size_t(subtotalGroups_.size()));
        // One pass sorts the rows into groups by exact text: with groups A and B, rows A, B, A
        // give {0, 2} and {1}. A row matching no group counts only in the overall total, and one
        // matching two groups with the same value counts in both.
        for (int row = 0; row < source->rowCount(); ++row) {
            const QString value = source->exactText(row, groupField);
            for (int g = 0; g < subtotalGroups_.size(); ++g)
                if (subtotalGroups_[g].value == value)
                    members[size_t(g)].push_back(row);
        }
        for (int g = 0; g < subtotalGroups_.size(); ++g) {
            const SubtotalGroup& group = subtotalGroups_[g];
            if (members[size_t(g)].empty() && !group.always)
                continue;
            FooterLine line{group.caption, {}};
            QStringList lineTexts = footerLine(&members[size_t(g)], line.values);
            // The caption replaces only the displayed text; a figure computed for that column
            // remains in line.values.
            if (captionAt >= 0)
                lineTexts[captionAt] = group.caption;
            lines << lineTexts;
            subtotalValues_ << line;
        }
        // The overall line gets its caption only when the rows are split; otherwise this column
        // keeps its own summary.
        if (captionAt >= 0)
            texts[captionAt] = totalCaption_;
    }
    footer_->setSubtotals(lines, captionAt);
    footer_->setTexts(texts);
}

// Covers the rectangle around the selected ranges, with tabs between columns and line breaks
// between rows. Unselected cells inside it become empty texts, so the columns stay aligned when
// pasted: selecting only the top left and bottom right of four cells gives two lines of two
// columns, each with one blank.
QString BandedGrid::selectionText() const
{
    const QItemSelection selection = view_->selectionModel()->selection();
    QModelIndexList cells;
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    // No range was seen, so the current cell stands in for the selection.
    if (bottom < 0) {
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid())
            return {};
        top = bottom = current.row();
        left = right = current.column();
    }
    // A single range fills the rectangle exactly, and with no selection the rectangle is the
    // current cell, so neither case needs a test per cell.
    const bool whole = selection.isEmpty() || selection.size() == 1;
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList line;
        for (int column = left; column <= right; ++column) {
            const bool selected = whole || selection.contains(model_->index(row, column));
            line.append(selected ? model_->cellText(row, column) : QString());
        }
        lines.append(line.join(u'\t'));
    }
    return lines.join(u'\n');
}

void BandedGrid::copySelection() const
{
    const QString text = selectionText();
    // A single blank cell leaves the clipboard as it was. Two blank cells still replace it,
    // because the separator makes the text non-empty.
    if (!text.isEmpty())
        ui::Application::instance().dialogs().setClipboardText(text);
}

void BandedGrid::syncScrollBar()
{
    const QScrollBar* inner = view_->horizontalScrollBar();
    // Setting the range can clamp the outer bar's old value and emit it, which would scroll the
    // view back. With signals blocked, the inner bar stays the one that decides.
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(inner->minimum(), inner->maximum());
    scrollBar_->setPageStep(inner->pageStep());
    scrollBar_->setSingleStep(inner->singleStep());
    scrollBar_->setValue(inner->value());
    scrollBar_->setVisible(inner->maximum() > inner->minimum());
    footer_->update();
}

void BandedGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Stretching comes first because it changes the section widths on which the scroll range and
    // the frozen view's width depend.
    stretchColumn();
    syncScrollBar();
    placeFrozen();
}

void BandedGrid::keepCurrentVisible()
{
    // The current cell may have moved out of sight with the new row order; without one, the scroll
    // position is left alone.
    const QModelIndex current = view_->currentIndex();
    if (current.isValid())
        view_->scrollTo(current);
}

void BandedGrid::setFrozenColumns(int count)
{
    frozenCount_ = std::max(0, count);
    footer_->setFrozenColumns(frozenCount_);
    if (frozenCount_ == 0) {
        // The frozen header is a child of this view and is deleted with it, so both pointers are
        // cleared. Connections from header_ whose context is the grid remain, and their handlers
        // rely on the null pointer to do nothing.
        delete frozen_;
        frozen_ = nullptr;
        frozenHeader_ = nullptr;
        return;
    }
    if (!frozen_) {
        // Qt's frozen-column way: a second view over the same model and selection, laid over
        // the left of the first, its rows scrolled with the first's.
        auto* frozen = new GridTableView(view_);
        frozen->setObjectName(QStringLiteral("frozenView"));
        frozen_ = frozen;
        frozenHeader_ = new BandedHeader(frozen_);
        frozen->setModel(model_);
        // This must follow setModel(), which gives the view a selection model of its own. Sharing
        // the main view's means a cell selected on either side belongs to one selection, and
        // copySelection() serves both.
        frozen->setSelectionModel(view_->selectionModel());
        frozen->setHorizontalHeader(frozenHeader_);
        frozen->verticalHeader()->hide();
        frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen->verticalHeader()->setDefaultSectionSize(
            view_->verticalHeader()->defaultSectionSize());
        // Keyboard focus stays with the main view, so a click on a frozen cell does not take the
        // keys away from it.
        frozen->setFocusPolicy(Qt::NoFocus);
        frozen->setSelectionBehavior(view_->selectionBehavior());
        frozen->setSelectionMode(view_->selectionMode());
        frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen->setWordWrap(false);
        frozen->setGridStyle(Qt::SolidLine);
        frozen->setFrameShape(QFrame::NoFrame);
        frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The vertical bars exchange raw values, which count rows or pixels depending on the mode,
        // so both views need the same mode as well as the same row height.
        frozen->setVerticalScrollMode(view_->verticalScrollMode());
        frozen->setSortingEnabled(true);
        frozenHeader_->setSortIndicator(-1, Qt::AscendingOrder);
        frozen->onCopy = [this] { copySelection(); };
        frozen->onDoubleClick = [this] { emit doubleClicked(); };
        frozen->setStyleSheet(view_->styleSheet());
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(header_, &QHeaderView::sectionResized, this, [this] { copyFrozenLayout(); });
        connect(header_, &QHeaderView::geometriesChanged, this, [this] { placeFrozen(); });
        // A sort asked on either header shows on both.
        connect(frozenHeader_, &QHeaderView::sortIndicatorChanged, header_,
                [this](int section, Qt::SortOrder order) {
                    // The header that was clicked has already caused the sort. Blocking the other
                    // one's signals keeps the copied indicator from sorting again and from being
                    // sent back.
                    const QSignalBlocker quiet(header_);
                    header_->setSortIndicator(section, order);
                    header_->viewport()->update();
                });
        connect(header_, &QHeaderView::sortIndicatorChanged, frozenHeader_,
                [this](int section, Qt::SortOrder order) {
                    const QSignalBlocker quiet(frozenHeader_);
                    frozenHeader_->setSortIndicator(section, order);
                    frozenHeader_->viewport()->update();
                });
        // A child widget created after its parent is visible stays hidden until it is shown
        // explicitly.
        frozen_->show();
    }
    copyFrozenLayout();
}

void BandedGrid::copyFrozenLayout()
{
    if (!frozen_)
        return;
    setHeaderBands(*frozenHeader_);
    for (int c = 0; c < model_->columnCount(); ++c) {
        // Both views have the same columns, so the frozen one hides those from frozenCount_ on:
        // with five columns and a count of 2, columns 2 to 4 are hidden. The main view keeps its
        // first columns, which lie underneath.
        frozen_->setColumnHidden(c, c >= frozenCount_);
        if (c < frozenCount_ && c < header_->count())
            frozenHeader_->resizeSection(c, header_->sectionSize(c));
    }
    placeFrozen();
}

// Covers exactly the frozen sections, so widths of 80 and 120 give a view 200 wide. The viewport's
// height leaves out the header, which is therefore added, and the equal header heights make the
// rows of both views line up.
void BandedGrid::placeFrozen()
{
    if (!frozen_)
        return;
    int width = 0;
    for (int c = 0; c < frozenCount_ && c < header_->count(); ++c)
        width += header_->sectionSize(c);
    frozen_->setGeometry(view_->frameWidth(), view_->frameWidth(), width,
                         view_->viewport()->height() + header_->height());
    frozenHeader_->setFixedHeight(header_->height());
}

} // namespace finctb::grid
