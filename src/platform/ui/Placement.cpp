/*
 * Positions top-level windows relative to a visible owner or, without one, the screen under the
 * mouse cursor. A dynamic property on the window itself records that it has been placed.
 */
#include "platform/ui/Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace finctb::ui {

namespace {

const char* const kPlaced = "finctbPlaced";

QScreen* screenOf(const QWidget* owner)
{
    // The cursor may lie on no screen, hence the fallback to the primary one; that can be null
    // too, so callers check.
    QScreen* screen = owner ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

const QWidget* visibleOwner(const QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? owner : nullptr;
}

} // namespace

void centreOnFirstShow(QWidget* window)
{
    if (!window->isWindow() || window->property(kPlaced).toBool())
        return;
    // Set before the maximised test, so a window first shown maximised is not centred later
    // either.
    window->setProperty(kPlaced, true);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QWidget* owner = visibleOwner(window);
    QScreen* screen = screenOf(owner);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect around = owner ? owner->frameGeometry() : available;
    QRect frame = window->frameGeometry();
    frame.moveCenter(around.center());
    // Never beyond the screen, the title bar never above it.
    frame.moveLeft(
        std::max(available.left(), std::min(frame.left(), available.right() - frame.width())));
    // The minimum is applied before the maximum, so the top edge wins when the window is too tall:
    // on a screen from 0 to 1079, a height of 1200 gives -121, raised to 0.
    frame.moveTop(
        std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height())));
    window->move(frame.topLeft());
}

void maximise(QWidget* window)
{
    if (const QScreen* screen = screenOf(visibleOwner(window)))
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

} // namespace finctb::ui
