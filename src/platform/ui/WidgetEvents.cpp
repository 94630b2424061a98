/*
 * Installs event filters that turn a focus loss or a key press into a call of a plain handler, and
 * tears them down again for a window about to go. Each filter is a child of the widget it watches,
 * so it lives no longer than that widget unless detachHandlers deletes it sooner.
 */
#include "platform/ui/WidgetEvents.h"

#include "platform/ui/Application.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace finctb::ui {

namespace {

// EventHook has no Q_OBJECT, so its type does not tell it from other objects in findChildren: this
// name does, and nothing else under a window may bear it.
constexpr char kHookName[] = "finctb_event_hook";

class EventHook : public QObject
{
public:
    EventHook(QWidget* widget, QEvent::Type type, std::function<bool(QEvent*)> handler)
        : QObject(widget), type_(type), handler_(std::move(handler))
    {
        setObjectName(QString::fromLatin1(kHookName));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != type_)
            return false;
        // False beforehand, so that the event still reaches the widget when the handler sets
        // nothing.
        bool consumed = false;
        guarded([&] { consumed = handler_(event); });
        return consumed;
    }

private:
    QEvent::Type type_;
    std::function<bool(QEvent*)> handler_;
};

} // namespace

void onExit(QWidget* widget, std::function<void()> handler)
{
    new EventHook(widget, QEvent::FocusOut, [handler = std::move(handler)](QEvent* event) {
        // Another window taking the focus (a message box, the user switching windows) is
        // not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            handler();
        return false;
    });
}

void onKeyDown(QWidget* widget, std::function<void(int key)> handler)
{
    new EventHook(widget, QEvent::KeyPress, [handler = std::move(handler)](QEvent* event) {
        handler(static_cast<QKeyEvent*>(event)->key());
        return false;
    });
}

void detachHandlers(QWidget* root)
{
    const auto hooks = root->findChildren<EventHook*>(QString::fromLatin1(kHookName));
    // Deleting a QObject also takes it off the widgets it filters.
    for (EventHook* hook : hooks)
        delete hook;
}

void ComboBox::hidePopup()
{
    // Qt also calls this when the combo is hidden with its list closed.
    const bool open = view() && view()->window()->isVisible();
    // The state was read first: after this call the list is closed in either case.
    QComboBox::hidePopup();
    if (open)
        emit closedUp();
}

} // namespace finctb::ui
