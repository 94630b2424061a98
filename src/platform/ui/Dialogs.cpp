#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

namespace finctb::ui {

namespace {

QMessageBox::StandardButton toStandard(DialogButton b)
{
    switch (b) {
    case DialogButton::Ok:
        return QMessageBox::Ok;
    case DialogButton::Cancel:
        return QMessageBox::Cancel;
    case DialogButton::Yes:
        return QMessageBox::Yes;
    case DialogButton::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

DialogButton run(QMessageBox& box, const QList<DialogButton>& buttons)
{
    const QList<DialogButton> offered = buttons.isEmpty() ? QList{DialogButton::Ok} : buttons;
    for (DialogButton b : offered)
        box.addButton(toStandard(b));
    box.setDefaultButton(toStandard(offered.first()));
    box.setEscapeButton(toStandard(offered.last()));
    const int pressed = box.exec();
    for (DialogButton b : offered)
        if (toStandard(b) == pressed)
            return b;
    return offered.last();
}

} // namespace

DialogButton WidgetDialogService::message(MessageKind kind, const QString& text,
                                          const QList<DialogButton>& buttons)
{
    QMessageBox box;
    switch (kind) {
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Aviso"));
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Erro"));
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Informação"));
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirmação"));
        break;
    }
    box.setText(text);
    return run(box, buttons);
}

DialogButton WidgetDialogService::systemMessage(const QString& title, const QString& text,
                                                const QList<DialogButton>& buttons)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    return run(box, buttons);
}

void WidgetDialogService::setClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

void WidgetDialogService::beep() { QApplication::beep(); }

} // namespace finctb::ui
