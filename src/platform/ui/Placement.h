#pragma once

class QWidget;

namespace finctb::ui {

// Places a window the first time it is shown: centred on the window that owns it, or on
// the screen when it has no owner, and never beyond the screen's edges. Later showings
// keep wherever the user left it. Maximised windows are left alone.
void centreOnFirstShow(QWidget* window);

// Maximises a window on its owner's screen. The screen's room also becomes the window's
// normal size: a desktop without a window manager (a kiosk, a virtual display) does not act
// on the maximised state.
void maximise(QWidget* window);

} // namespace finctb::ui
