/*
 * Holds the services the whole UI shares and decides how a failure reaches the user. An exception
 * caught by guarded() arrives at handleException(), which drops Abort, prints on stderr when
 * headless, shows a Notice as information and passes the rest to the installed handler or, without
 * one, to an error box. refuse() relies on that path: it shows its own message and then throws
 * Abort, which ends the action without a second box. showModal() gives a plain widget the blocking
 * behaviour a QDialog gets from exec().
 */
#include "platform/ui/Application.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DbError.h"
#include "platform/ui/WindowAnnouncer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <new>

namespace finctb::ui {

Application& Application::instance()
{
    static Application application;
    return application;
}

Application::Application()
    : dialogs_(std::make_unique<WidgetDialogService>()),
      windows_(std::make_unique<WindowAnnouncer>())
{
}

// Defined here because the header only forward-declares WindowAnnouncer and QTranslator, and
// unique_ptr needs the complete types to delete them.
Application::~Application() = default;

void Application::useQtTranslations(int language)
{
    if (!QCoreApplication::instance())
        return;
    // The previous language goes first, so a change to 3 ends with no translator installed and Qt
    // shows its built-in English.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    const QString name = language == 2   ? QStringLiteral("qtbase_es")
                         : language == 3 ? QString()
                                         : QStringLiteral("qtbase_pt_BR");
    if (name.isEmpty())
        return;
    // Qt does not take ownership of an installed translator, so the member keeps it alive. If
    // loading or installing fails, the local pointer frees it and the member stays null.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        qtTranslator_ = std::move(translator);
}

std::unique_ptr<DialogService> Application::setDialogs(std::unique_ptr<DialogService> service)
{
    std::unique_ptr<DialogService> previous = std::move(dialogs_);
    // A null service brings back the widget dialogs, so dialogs() has an object to return.
    dialogs_ = service ? std::move(service) : std::make_unique<WidgetDialogService>();
    return previous;
}

QString exceptionText(std::exception_ptr error)
{
    // Rethrowing is how the type behind the pointer is found, so the pointer must hold an
    // exception. bad_alloc has to be caught before std::exception, its base.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        // The one library exception a user can bring about (a very large export, say).
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

namespace {

// A database failure a user can meet reads as a Portuguese sentence, with the server's text
// below it.
QString userText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        const QString sentence = e.userMessage();
        // Without a sentence for the user, control leaves the try block and the plain exception
        // text is used.
        if (!sentence.isEmpty())
            return sentence + QStringLiteral("\n\n") + e.technicalText();
    } catch (...) {
    }
    return exceptionText(error);
}

} // namespace

void Application::handleException(std::exception_ptr error) noexcept
{
    try {
        try {
            // Abort is sorted out before the headless test, so it prints nothing either.
            std::rethrow_exception(error);
        } catch (const Abort&) {
            return;
        } catch (...) {
        }
        // Before any dialog, the notices' boxes too: nobody could close them.
        if (headless_) {
            std::fprintf(stderr, "finctb: %s\n", qPrintable(exceptionText(error)));
            return;
        }
        try {
            // A Notice is handled before the installed handler, which therefore receives neither
            // notices nor Abort.
            std::rethrow_exception(error);
        } catch (const Notice& notice) {
            dialogs_->message(MessageKind::Information, notice.message(), {DialogButton::Ok});
            return;
        } catch (...) {
        }
        if (handler_)
            handler_(error);
        else
            dialogs_->message(MessageKind::Error, userText(error), {DialogButton::Ok});
    } catch (...) {
        // The handler itself failed; nothing sensible is left to show.
    }
}

namespace {

// Ends a local event loop when the watched window closes or hides.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QWidget* window, QEventLoop* loop) : loop_(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            loop_->quit();
        // False lets the event go on to the window, which still closes or hides in its own way.
        return false;
    }

private:
    QEventLoop* loop_;
};

} // namespace

void refuse(MessageKind kind, const QString& text, QWidget* focus)
{
    Application::instance().dialogs().message(kind, text, {DialogButton::Ok});
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
    throw Abort();
}

void showModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    // The window may be deleted while the loop runs; the guard then turns null and the restoring
    // below is skipped.
    QPointer<QWidget> guard(window);
    const Qt::WindowModality previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    // Deletion must end the loop too, or it would wait for a window that no longer exists.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // If showing the window already led to its being hidden, quit() came before the loop started
    // and would have no effect on it, so the loop must not start.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(previous);
    }
}

} // namespace finctb::ui
