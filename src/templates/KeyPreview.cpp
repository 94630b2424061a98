/*
 * Turns a key press into a character, offers it to a form's handler before the control sees it,
 * and reports whether the handler took it.
 */
#include "templates/KeyPreview.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace finctb::templates {

bool previewKey(QWidget* form, QObject* watched, QEvent* event,
                const std::function<void(QChar&)>& onKey)
{
    // An ignored key press travels on to the parent widgets. Counting only the focus widget's own
    // delivery makes one press reach onKey once.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != form)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QChar c;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        c = QChar(13);
    else if (!key->text().isEmpty() && !(key->modifiers() & Qt::ControlModifier))
        c = key->text().at(0);
    else
        return false;
    // Stays false when onKey throws, so the control still gets the key.
    bool consumed = false;
    ui::guarded([&] {
        onKey(c);
        consumed = c.isNull();
    });
    return consumed;
}

} // namespace finctb::templates
