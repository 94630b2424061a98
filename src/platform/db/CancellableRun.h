#pragma once

#include <QObject>

namespace finctb::db {

// Statements that run while the event loop keeps windows painting, and that the user may
// stop: a window opens one and offers cancel() on a button and on Esc.
class CancellableRun : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Runs to the end; false when cancel() stopped it. Server errors throw DbError.
    virtual bool open() = 0;
    virtual bool isRunning() const = 0;

public slots:
    // Asks the server to stop what runs; open() then returns false.
    virtual void cancel() = 0;
};

} // namespace finctb::db
