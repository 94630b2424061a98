#pragma once

#include <QObject>

class QWidget;

namespace finctb::ui {

// Tells of each window the library creates, once it is complete and before anything shows
// it, so that whoever watches the application's windows (tests) meets every derived window
// as it comes up instead of looking for it. The application object owns the one instance.
class WindowAnnouncer : public QObject
{
    Q_OBJECT

public:
    void announce(QWidget* window) { emit created(window); }

signals:
    void created(QWidget* window);
};

// Announces a window the library created on the application's announcer.
void announceWindow(QWidget* window);

} // namespace finctb::ui
