#include "platform/ui/Cursors.h"

#include <QCursor>
#include <QGuiApplication>

namespace finctb::ui {

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    // A program without a GUI application has no cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        active_ = true;
    }
}

OverrideCursor::~OverrideCursor()
{
    if (active_ && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace finctb::ui
