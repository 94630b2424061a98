#pragma once

#include <QString>
#include <functional>

namespace finctb::ui {

// Whether the display a platform needs answers ("xcb", "wayland"); true for a platform that
// needs none.
using DisplayProbe = std::function<bool(const QString& platform)>;

// The platform list (Qt's "first;second" form) for an application object the library makes
// itself. Qt ends the process when no platform of the list starts, and some platforms (eglfs,
// minimalegl, ...) end it themselves when their device is missing; so only the platforms
// that either start or fail cleanly are kept from the host's choice, the usual ones stand in
// when none is left, and offscreen, which always starts, comes last.
QString platformsToTry(const QString& hostChoice, bool waylandSession, const DisplayProbe& probe);

// Whether a person can see and answer a window on this platform: not on the platforms
// without output, nor without a screen.
bool platformShowsWindows(const QString& platformName, qsizetype screenCount);

// The real probe: connects to the X server or the Wayland compositor for a moment.
bool displayAnswers(const QString& platform);

} // namespace finctb::ui
