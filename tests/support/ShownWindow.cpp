/*
 * Takes a window from its creation to a single scripted action. watchOne puts an event filter on
 * each accepted window, the first Show seen queues run, and run performs the action and closes
 * what is left open.
 */
#include "support/ShownWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowAnnouncer.h"

#include <QShowEvent>

namespace finctb::test {

ShownWindow::ShownWindow(Accepts accepts, std::function<void(QWidget*)> act)
    : accepts_(std::move(accepts)), act_(std::move(act))
{
    connect(&ui::Application::instance().windows(), &ui::WindowAnnouncer::created, this,
            &ShownWindow::watchOne);
}

void ShownWindow::watch(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows)
        watchOne(window);
}

void ShownWindow::watchOne(QWidget* window)
{
    if (window && !shown_ && accepts_(window))
        window->installEventFilter(this);
}

bool ShownWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous shows come from the window system, for example on restoring a minimized window,
    // and do not count.
    if (event->type() == QEvent::Show && !shown_ &&
        !static_cast<QShowEvent*>(event)->spontaneous()) {
        shown_ = true;
        watched->removeEventFilter(this);
        // Queued: the window's modal loop runs by the time the call is made.
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                if (window)
                    run(window);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void ShownWindow::run(QWidget* window)
{
    acted_ = true;
    shownName_ = window->objectName();
    // The action may delete the window, so afterwards it is reached only through the guard.
    QPointer<QWidget> guard(window);
    act_(window);
    if (guard && guard->isVisible())
        guard->close();
}

} // namespace finctb::test
