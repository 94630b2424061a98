#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <memory>

namespace finctb::test {

// Records every dialog the library shows and answers it from a script; with no scripted
// answer the first button is pressed.
class ScriptedDialogs : public ui::DialogService
{
public:
    struct Shown
    {
        QString kind; // "warning", "error", "information", "confirmation", "system"
        QString title;
        QString text;
        QList<ui::DialogButton> buttons;
    };

    QList<Shown> shown;
    QQueue<ui::DialogButton> answers;
    QString clipboard;
    int beeps = 0;

    ui::DialogButton message(ui::MessageKind kind, const QString& text,
                             const QList<ui::DialogButton>& buttons) override;
    ui::DialogButton systemMessage(const QString& title, const QString& text,
                                   const QList<ui::DialogButton>& buttons) override;
    void setClipboardText(const QString& text) override { clipboard = text; }
    void beep() override { ++beeps; }

private:
    ui::DialogButton answer(const QList<ui::DialogButton>& buttons);
};

// Installs a ScriptedDialogs on the application object for the scope of a test.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs* operator->() const { return dialogs_; }
    ScriptedDialogs& operator*() const { return *dialogs_; }

private:
    ScriptedDialogs* dialogs_;
    std::unique_ptr<ui::DialogService> previous_;
};

} // namespace finctb::test
