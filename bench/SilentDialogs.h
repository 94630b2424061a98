#pragma once

#include "platform/ui/Application.h"

namespace finctb::bench {

// Answers every dialog at once with its first button: a benchmark must not wait for a
// click.
class SilentDialogs final : public ui::DialogService
{
public:
    ui::DialogButton message(ui::MessageKind, const QString&,
                             const QList<ui::DialogButton>& buttons) override
    {
        return buttons.value(0, ui::DialogButton::Ok);
    }
    ui::DialogButton systemMessage(ui::MessageKind, const QString&, const QString&,
                                   const QList<ui::DialogButton>& buttons) override
    {
        return buttons.value(0, ui::DialogButton::Ok);
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    bool print(QPrinter&, const QString&) override { return false; }
    void setClipboardText(const QString&) override {}
    void beep() override {}
};

} // namespace finctb::bench
