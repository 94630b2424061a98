/*
 * Stands in for the user in dialog tests: each message, save or print request is recorded first
 * and then answered from its queue. The scoped class puts the script into the application object
 * and restores the earlier service at the end.
 */
#include "support/ScriptedDialogs.h"

#include "platform/ui/Application.h"

namespace finctb::test {

ui::DialogButton ScriptedDialogs::answer(const QList<ui::DialogButton>& buttons)
{
    // Both message methods draw from this one queue, so answers must be queued in the order the
    // dialogs appear.
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons.isEmpty() ? ui::DialogButton::Ok : buttons.first();
}

ui::DialogButton ScriptedDialogs::message(ui::MessageKind kind, const QString& text,
                                          const QList<ui::DialogButton>& buttons)
{
    // Indexed by the enum's value, so the order must match MessageKind.
    static const char* const kinds[] = {"warning", "error", "information", "confirmation"};
    shown.append(
        {QString::fromLatin1(kinds[static_cast<int>(kind)]), QString(), text, buttons, QString()});
    return answer(buttons);
}

ui::DialogButton ScriptedDialogs::systemMessage(ui::MessageKind, const QString& title,
                                                const QString& text,
                                                const QList<ui::DialogButton>& buttons)
{
    shown.append({QStringLiteral("system"), title, text, buttons, QString()});
    return answer(buttons);
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& fileName,
                                      const QString& filter, const QString&)
{
    shown.append({QStringLiteral("save"), title, fileName, {}, filter});
    return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
}

bool ScriptedDialogs::print(QPrinter&, const QString& title)
{
    shown.append({QStringLiteral("print"), title, QString(), {}, QString()});
    return !printAnswers.isEmpty() && printAnswers.dequeue();
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The pointer is taken before the move, which leaves the local unique_ptr empty.
    dialogs_ = dialogs.get();
    previous_ = ui::Application::instance().setDialogs(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // Read the recorded dialogs before this point, while the script is still installed.
    ui::Application::instance().setDialogs(std::move(previous_));
}

} // namespace finctb::test
