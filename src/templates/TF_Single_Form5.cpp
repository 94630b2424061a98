/*
 * Gives a window its closing button, Esc shortcut, context menu and Enter navigation. Keys arrive
 * through an event filter on the whole application, pass through previewKey and reach
 * FormKeyPress, which may consume them. Esc, the menu entry and the button all end in B_SairClick
 * unless a derived window changes that. The filter is installed by the constructor and has to be
 * taken off before the window is gone.
 */
#include "templates/TF_Single_Form5.h"
#include "templates/KeyPreview.h"

#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace finctb::templates {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Lifts any size limits set earlier, so the window can be resized freely.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setFontColor(Qt::black);

    B_Sair = new ui::SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a tela"), ToolBar1);
    B_Sair->setShowHint(true);
    addToToolBar(B_Sair);
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the shortcut works without the menu open
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });

    // Key preview: the window sees keys before the focused control.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Taken off first, so no key reaches a window already being torn down. qApp is null when the
    // window outlives the application object.
    if (qApp)
        qApp->removeEventFilter(this);
    ui::guarded([this] { TF_Single_Form5::FormDestroy(this); });
}

void TF_Single_Form5::FormCreate(QObject*)
{
    // Lets waiting paint and layout work happen; user input and timers wait, so nothing
    // of the caller runs inside a window's creation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::X11ExcludeTimers);
}

void TF_Single_Form5::FormShow(QObject*)
{
}

void TF_Single_Form5::FormDestroy(QObject*)
{
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != QChar(13))
        return;
    QWidget* focused = focusWidget();
    // Enter steps right and wraps to column 0 of the same row: with 4 columns, 1 goes to 2 and 3
    // goes to 0. With no current cell, row and column are -1, which selects row 0, column 0.
    if (auto* grid = qobject_cast<QTableView*>(focused)) {
        const QModelIndex current = grid->currentIndex();
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        if (columns > 0) {
            const int next = current.column() >= columns - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(grid->model()->index(qMax(current.row(), 0), next));
        }
        return; // the grid still receives the key
    }
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return; // a memo takes Enter as a new line
    if (focused && focused->property("takesEnter").toBool())
        return; // a control whose Enter acts (a search line)
    // The null character marks the key as consumed, so the focused control does not act on Enter
    // as well as losing the focus.
    Key = QChar(0);
    focusNextChild();
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Goes through the button rather than calling B_SairClick, so whatever is connected to the
    // button runs, and a disabled button blocks Esc too.
    B_Sair->click();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event)
{
    return previewKey(this, watched, event, [this](QChar& key) { FormKeyPress(this, key); });
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Skipping them ties FormShow to shows made by the program, though it still runs again
    // after each hide and show.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(this); });
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu3->popup(event->globalPos());
}

} // namespace finctb::templates
