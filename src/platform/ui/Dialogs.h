#pragma once

#include <QList>
#include <QString>

class QPrinter;

namespace finctb::ui {

enum class MessageKind
{
    Warning,
    Error,
    Information,
    Confirmation
};
enum class DialogButton
{
    Ok,
    Cancel,
    Yes,
    No
};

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
    // The system message box with a title of its own and the icon of a message kind.
    virtual DialogButton systemMessage(MessageKind icon, const QString& title, const QString& text,
                                       const QList<DialogButton>& buttons) = 0;
    // The save-file dialog; returns the chosen path, or an empty string when cancelled.
    // filter is in Qt's form ("Planilha (*.xlsx);;PDF (*.pdf)").
    virtual QString saveFileName(const QString& title, const QString& fileName,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    // The print dialog for printer; true when the user chose to print.
    virtual bool print(QPrinter& printer, const QString& title) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void beep() = 0;
};

// The real dialogs on screen, each over the window that raised it (the active modal
// window, else the active window), so it opens centred on that window.
class WidgetDialogService : public DialogService
{
public:
    DialogButton message(MessageKind kind, const QString& text,
                         const QList<DialogButton>& buttons) override;
    DialogButton systemMessage(MessageKind icon, const QString& title, const QString& text,
                               const QList<DialogButton>& buttons) override;
    QString saveFileName(const QString& title, const QString& fileName, const QString& filter,
                         const QString& defaultSuffix) override;
    bool print(QPrinter& printer, const QString& title) override;
    void setClipboardText(const QString& text) override;
    void beep() override;
};

} // namespace finctb::ui
