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
        // "warning", "error", "information", "confirmation", "system", "save", "print"
        QString kind;
        QString title;
        QString text; // for "save": the proposed file name; for "print": empty
        QList<ui::DialogButton> buttons;
        QString filter; // "save" only
    };

    QList<Shown> shown;
    QQueue<ui::DialogButton> answers;
    // Paths the save dialog returns in turn; an empty one (or none left) cancels.
    QQueue<QString> saveAnswers;
    // Answers of the print dialog in turn; none left cancels.
    QQueue<bool> printAnswers;
    QString clipboard;
    int beeps = 0;

    ui::DialogButton message(ui::MessageKind kind, const QString& text,
                             const QList<ui::DialogButton>& buttons) override;
    ui::DialogButton systemMessage(ui::MessageKind icon, const QString& title, const QString& text,
                                   const QList<ui::DialogButton>& buttons) override;
    QString saveFileName(const QString& title, const QString& fileName, const QString& filter,
                         const QString& defaultSuffix) override;
    bool print(QPrinter& printer, const QString& title) override;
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
