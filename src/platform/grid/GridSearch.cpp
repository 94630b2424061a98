/*
 * Finds rows of a grid from a line of typed text. Enter in the line reaches the event filter,
 * which runs the search: the text is trimmed and folded once, then compared with the folded cell
 * text of the chosen columns, row by row and wrapping round, until a row fits and becomes the
 * view's current one. The last text searched is remembered, even across closing, so that a repeat
 * steps on instead of finding the same row. A miss tints the line and shows a note until the next
 * edit, hit or close.
 */
#include "platform/grid/GridSearch.h"

#include "platform/grid/BandedGrid.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace finctb::grid {

// Canonical decomposition splits an accented letter into its base and a combining mark, so
// dropping the marks leaves the base: "ção" becomes "cao".
QString searchFolded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

GridSearchBar::GridSearchBar(BandedGrid& grid, QWidget* parent)
    : QWidget(parent), grid_(grid), line_(new QLineEdit(this)), note_(new QLabel(this))
{
    setObjectName(QStringLiteral("pnlLocalizar"));
    line_->setObjectName(QStringLiteral("edtLocalizar"));
    line_->setPlaceholderText(
        QStringLiteral("Localizar: código ou parte do nome (Enter: próximo)"));
    line_->setClearButtonEnabled(true);
    line_->setMinimumWidth(320);
    // Enter finds the next row here: the form must not take it as "next field".
    line_->setProperty("takesEnter", true);
    line_->installEventFilter(this);
    auto* label = new QLabel(QStringLiteral("Localizar"), this);
    label->setBuddy(line_);
    note_->setObjectName(QStringLiteral("lblLocalizar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(line_);
    layout->addWidget(note_);
    layout->addStretch(1);
    connect(line_, &QLineEdit::textEdited, this, [this] { showFound(true); });
    hide();
}

void GridSearchBar::open()
{
    show();
    line_->setFocus(Qt::ShortcutFocusReason);
    line_->selectAll();
}

void GridSearchBar::close()
{
    hide();
    showFound(true);
    grid_.view()->setFocus(Qt::OtherFocusReason);
}

bool GridSearchBar::matches(int viewRow, const QString& folded) const
{
    // A number is a code, found whole ("10" is not part of "110"); any other text is found
    // anywhere in a name.
    bool number = false;
    // Used only for the flag. "007" counts as a number but is compared as text, so it does not
    // find "7"; digits too long for 64 bits are searched as a name.
    folded.toLongLong(&number);
    for (const QString& column : columns_) {
        const QString text = searchFolded(grid_.cellText(viewRow, column));
        if (number ? text == folded : text.contains(folded))
            return true;
    }
    return false;
}

bool GridSearchBar::findNext()
{
    const QString folded = searchFolded(line_->text().trimmed());
    const int rows = grid_.rowCount();
    if (folded.isEmpty() || rows == 0)
        return false;
    QTableView* view = grid_.view();
    const QModelIndex current = view->currentIndex();
    // A new text is looked for from the current row on; the same one again, after it.
    const bool again = folded == lastFolded_;
    lastFolded_ = folded;
    const int start = current.isValid() ? current.row() : 0;
    const int first = again ? 1 : 0;
    // With 5 rows and row 3 current, a new text tries 3, 4, 0, 1, 2 and a repeated one 4, 0, 1, 2,
    // 3, so a lone match is found again.
    for (int step = first; step < first + rows; ++step) {
        const int row = (start + step) % rows;
        if (matches(row, folded)) {
            const QModelIndex found =
                view->model()->index(row, current.isValid() ? current.column() : 0);
            view->setCurrentIndex(found);
            view->scrollTo(found, QAbstractItemView::PositionAtCenter);
            showFound(true);
            return true;
        }
    }
    showFound(false);
    ui::Application::instance().dialogs().beep();
    return false;
}

void GridSearchBar::showFound(bool found)
{
    note_->setText(found ? QString() : QStringLiteral("Não encontrado"));
    QPalette p = line_->palette();
    // The normal colour comes from the bar's own palette, since the line's may still hold the
    // tint.
    p.setColor(QPalette::Base, found ? palette().color(QPalette::Base) : QColor(255, 220, 220));
    line_->setPalette(p);
}

bool GridSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == line_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool ours = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        // Accepting the override makes Qt deliver the key as a plain KeyPress rather than fire a
        // shortcut; that second event does the work below.
        if (ours && event->type() == QEvent::ShortcutOverride) {
            event->accept(); // Esc closes the line, not the window
            return true;
        }
        if (ours) {
            if (key == Qt::Key_Escape)
                close();
            else
                ui::guarded([this] { findNext(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace finctb::grid
