/*
 * Shows message boxes, the save dialog and the print dialog through Qt widgets, and reaches the
 * clipboard and the system beep. Both message functions build a box over the window in front, give
 * it an icon and a title, announce it and pass it to run(), which adds the buttons, waits for the
 * answer and translates it back to a DialogButton. Standard captions are looked up in Application
 * at the moment of use, with Portuguese fallbacks. Each dialog is announced before exec(), which
 * blocks until the user is done.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowAnnouncer.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace finctb::ui {

namespace {

QString caption(const QString& key, const QString& fallback)
{
    return Application::instance().dialogCaption(key, fallback);
}

// The ampersand in a caption marks its shortcut letter, so "&Sim" answers to Alt+S. The fallback
// serves only when the caption table lacks the key.
QString buttonCaption(DialogButton b)
{
    switch (b) {
    case DialogButton::Ok:
        return caption(QStringLiteral("OK"), QStringLiteral("OK"));
    case DialogButton::Cancel:
        return caption(QStringLiteral("Cancel"), QStringLiteral("Cancelar"));
    case DialogButton::Yes:
        return caption(QStringLiteral("Yes"), QStringLiteral("&Sim"));
    case DialogButton::No:
        return caption(QStringLiteral("No"), QStringLiteral("&Não"));
    }
    return {};
}

// run() compares the result of exec() with these values, so each DialogButton needs a standard
// button of its own.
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

// The window a dialog belongs to: the modal one in front, else the active one.
QWidget* raisingWindow()
{
    // A dialog opened over a modal window has to be its child to stay in front of it. With no
    // active window either, the result is null and the dialog has no parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Only the picture is set here; the title stays with the callers, because systemMessage() receives
// its own.
void setIcon(QMessageBox& box, MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
}

// A message box is as narrow as its text; a longer title would be cut by the window
// manager, so the box is widened to show it whole.
void fitTitle(QMessageBox& box)
{
    // The widening depends on the box being laid out in a grid; with another layout the box keeps
    // its natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The title is measured in bold and 140 pixels are added: a title 200 pixels wide asks for a
    // box content of at least 340.
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 140;
    // The spacer has no height and spans all columns of a new last row, so it stretches the box
    // sideways only. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The order of the buttons carries meaning: the first is the default for Enter, the last answers
// Esc. With {Yes, No}, Enter gives Yes and Esc gives No; an empty list becomes a single Ok, which
// takes both roles.
DialogButton run(QMessageBox& box, const QList<DialogButton>& buttons)
{
    fitTitle(box);
    const QList<DialogButton> offered = buttons.isEmpty() ? QList{DialogButton::Ok} : buttons;
    for (DialogButton b : offered)
        box.addButton(toStandard(b))->setText(buttonCaption(b));
    box.setDefaultButton(toStandard(offered.first()));
    box.setEscapeButton(toStandard(offered.last()));
    const int pressed = box.exec();
    for (DialogButton b : offered)
        if (toStandard(b) == pressed)
            return b;
    // A result that matches no offered button counts as the last one, the same answer as Esc.
    return offered.last();
}

} // namespace

DialogButton WidgetDialogService::message(MessageKind kind, const QString& text,
                                          const QList<DialogButton>& buttons)
{
    QMessageBox box(raisingWindow());
    setIcon(box, kind);
    // The title follows the kind, so callers of message() pass only the text.
    switch (kind) {
    case MessageKind::Warning:
        box.setWindowTitle(caption(QStringLiteral("Warning"), QStringLiteral("Aviso")));
        break;
    case MessageKind::Error:
        box.setWindowTitle(caption(QStringLiteral("Error"), QStringLiteral("Erro")));
        break;
    case MessageKind::Information:
        box.setWindowTitle(caption(QStringLiteral("Information"), QStringLiteral("Informação")));
        break;
    case MessageKind::Confirmation:
        box.setWindowTitle(caption(QStringLiteral("Confirm"), QStringLiteral("Confirmação")));
        break;
    }
    box.setText(text);
    announceWindow(&box);
    return run(box, buttons);
}

DialogButton WidgetDialogService::systemMessage(MessageKind icon, const QString& title,
                                                const QString& text,
                                                const QList<DialogButton>& buttons)
{
    QMessageBox box(raisingWindow());
    setIcon(box, icon);
    // Title and text are shown as given, without the caption table; only the buttons are looked up
    // there.
    box.setWindowTitle(title);
    box.setText(text);
    announceWindow(&box);
    return run(box, buttons);
}

QString WidgetDialogService::saveFileName(const QString& title, const QString& fileName,
                                          const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(raisingWindow(), title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The callers ask about an existing file themselves; the dialog asking too put the same
    // question to the user twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // As the system dialogs do with a default extension: a name typed without one takes
    // the extension of the file type selected, the default only when the type has none.
    const auto suffixFor = [defaultSuffix](const QString& selectedFilter) {
        // The first pattern with a plain extension wins: "(*.xlsx *.csv)" gives "xlsx", while
        // "(*.*)" matches nothing and leaves the default.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch match = pattern.match(selectedFilter);
        // An empty default suffix turns the completion off for every file type.
        return match.hasMatch() && !defaultSuffix.isEmpty() ? match.captured(1) : defaultSuffix;
    };
    // The signal below comes only when the user changes the file type, so the type selected at the
    // start is handled here.
    dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixFor](const QString& selected) {
                         dialog.setDefaultSuffix(suffixFor(selected));
                     });
    if (!fileName.isEmpty()) {
        // The folder shown, the bare name in the name field.
        const QFileInfo proposed(fileName);
        // For an absolute path whose folder exists, the dialog opens in that folder. If the folder
        // is gone, only the bare name is proposed; a relative name is passed on whole.
        if (proposed.isAbsolute() && proposed.dir().exists())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.isAbsolute() ? proposed.fileName() : fileName);
    }
    announceWindow(&dialog);
    // An empty result tells the caller that the user cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool WidgetDialogService::print(QPrinter& printer, const QString& title)
{
    // The dialog works on the caller's printer, which holds the chosen settings once the user
    // accepts; false means the dialog was cancelled.
    QPrintDialog dialog(&printer, raisingWindow());
    // An empty title keeps the one Qt gives the dialog.
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    announceWindow(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

void WidgetDialogService::setClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

void WidgetDialogService::beep()
{
    QApplication::beep();
}

} // namespace finctb::ui
