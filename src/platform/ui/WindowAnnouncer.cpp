/*
 * Reaches the announcer through the application object, so callers hold no reference.
 */
#include "platform/ui/WindowAnnouncer.h"

#include "platform/ui/Application.h"

namespace finctb::ui {

void announceWindow(QWidget* window)
{
    Application::instance().windows().announce(window);
}

} // namespace finctb::ui
