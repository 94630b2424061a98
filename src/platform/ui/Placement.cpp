#include "platform/ui/Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace finctb::ui {

namespace {

const char* const kPlaced = "finctbPlaced";

} // namespace

void centreOnFirstShow(QWidget* window)
{
    if (!window->isWindow() || window->property(kPlaced).toBool())
        return;
    window->setProperty(kPlaced, true);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect around = owner ? owner->frameGeometry() : available;
    QRect frame = window->frameGeometry();
    frame.moveCenter(around.center());
    // Never beyond the screen, the title bar never above it.
    frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width())));
    frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height())));
    window->move(frame.topLeft());
}

} // namespace finctb::ui
