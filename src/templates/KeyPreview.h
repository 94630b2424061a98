#pragma once

#include <QChar>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace finctb::templates {

// The form's key preview: a key pressed in any control of `form` reaches onKey first, as
// a character (Enter as character 13); onKey clears it to consume the key. Returns whether
// the key was consumed. Handler errors go through the guard.
bool previewKey(QWidget* form, QObject* watched, QEvent* event,
                const std::function<void(QChar&)>& onKey);

} // namespace finctb::templates
