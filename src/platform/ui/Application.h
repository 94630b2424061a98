#pragma once

#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class QTranslator;
class QWidget;

namespace finctb::ui {

class WindowAnnouncer;

// The library's application object: the dialogs service, the application-wide exception
// handler, the announcer of the windows the library creates, and the windows it owns until
// the library goes.
class Application
{
public:
    static Application& instance();

    DialogService& dialogs() { return *dialogs_; }
    // Tests install a scripted service; returns the previous one.
    std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service);

    WindowAnnouncer& windows() { return *windows_; }

    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
    bool hasExceptionHandler() const { return static_cast<bool>(handler_); }
    // Routes an exception to the installed handler, or to a plain message box before one is
    // installed. Never throws.
    void handleException(std::exception_ptr error) noexcept;

    // No screen anyone can see (a platform without output, or no screen at all, in a host
    // that cannot reach the windows itself): windows are refused and exceptions, notices
    // included, are reported on stderr instead of in a dialog nobody could answer.
    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }

    // Captions of the standard message dialogs ("Warning", "Yes", ...) in the active language;
    // the library's translation table sets them.
    void setDialogCaptions(QHash<QString, QString> captions) { captions_ = std::move(captions); }
    QString dialogCaption(const QString& key, const QString& fallback) const
    {
        return captions_.value(key, fallback);
    }

    // Qt's own texts (standard buttons, print and file dialogs) in the library's language:
    // 1 Portuguese (Brazil), 2 Spanish, 3 English (Qt's own). Without an application object
    // nothing can be installed yet; the next change of language does it.
    void useQtTranslations(int language);

private:
    Application();
    ~Application();
    std::unique_ptr<DialogService> dialogs_;
    std::unique_ptr<WindowAnnouncer> windows_;
    std::unique_ptr<QTranslator> qtTranslator_;
    ExceptionHandler handler_;
    QHash<QString, QString> captions_;
    bool headless_ = false;
};

// The readable text of an exception, for plain message boxes.
QString exceptionText(std::exception_ptr error);

// Runs one event handler: Abort ends it silently, anything else reaches the application's
// exception handler. Exceptions never unwind through the event loop.
template <class Handler> void guarded(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        Application::instance().handleException(std::current_exception());
    }
}

// Connects a signal to an event handler that runs through the guard above, so that no
// handler can be wired without it. The handler takes the signal's arguments or none; the
// connection ends with `context`.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

// A refused input: the message, the focus back on the control it concerns (when it can
// take it), then a silent Abort.
[[noreturn]] void refuse(MessageKind kind, const QString& text, QWidget* focus);

// Shows a window modally and returns when it is closed or hidden.
void showModal(QWidget* window);

} // namespace finctb::ui
