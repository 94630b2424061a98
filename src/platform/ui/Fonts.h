#pragma once

#include <QFont>

namespace finctb::ui {

// The windows' font: "MS Sans Serif" at 11 pixels where it exists; on Linux the nearest
// metric match installed (Liberation Sans, then Arial, then DejaVu Sans).
QFont formFont();
// The toolbar buttons' font: the form font in bold.
QFont speedButtonFont();

} // namespace finctb::ui
