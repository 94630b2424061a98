#pragma once

#include <QList>
#include <QString>

namespace finctb::ui {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class DialogButton { Ok, Cancel, Yes, No };

// Every message box, file dialog, clipboard write and beep of the library goes through the
// service installed on the application object, so tests can script the answers.
class DialogService
{
public:
    virtual ~DialogService() = default;
    // A message dialog of one of the four kinds; returns the button pressed (the last one
    // when the dialog is closed without a choice).
    virtual DialogButton message(MessageKind kind, const QString& text,
                                 const QList<DialogButton>& buttons) = 0;
    // The system message box with a title of its own.
    virtual DialogButton systemMessage(const QString& title, const QString& text,
                                       const QList<DialogButton>& buttons) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void beep() = 0;
};

// The real dialogs on screen.
class WidgetDialogService : public DialogService
{
public:
    DialogButton message(MessageKind kind, const QString& text,
                         const QList<DialogButton>& buttons) override;
    DialogButton systemMessage(const QString& title, const QString& text,
                               const QList<DialogButton>& buttons) override;
    void setClipboardText(const QString& text) override;
    void beep() override;
};

} // namespace finctb::ui
