#pragma once

#include <Qt>

namespace finctb::ui {

// Shows a cursor shape over the whole application while it lives and restores the previous
// one on every path out of the scope, an exception included.
class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape);
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;

private:
    bool active_ = false;
};

// The hourglass of a long action.
class BusyCursor : public OverrideCursor
{
public:
    BusyCursor() : OverrideCursor(Qt::WaitCursor) {}
};

// The cursor shown while a statement runs; the platform has no SQL-wait shape, so it is the
// arrow with a busy indicator.
class SqlWaitCursor : public OverrideCursor
{
public:
    SqlWaitCursor() : OverrideCursor(Qt::BusyCursor) {}
};

} // namespace finctb::ui
