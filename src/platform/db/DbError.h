#pragma once

#include "platform/core/Exceptions.h"

namespace finctb::db {

// A failure reported by the database or by the database layer itself. The message is the
// server's raw text (what the exception dialog translates); sqlState is empty for our own.
class DbError : public Error
{
public:
    explicit DbError(const QString& message, QString sqlState = {})
        : Error(message), sqlState_(std::move(sqlState))
    {
    }
    const QString& sqlState() const { return sqlState_; }

private:
    QString sqlState_;
};

// A statement asked for while the connection still waits on another one (a window's search
// keeps the event loop running): libpq would mix the two replies. Nothing was sent; the user
// is told to wait, which is no database fault.
class ConnectionBusy : public Notice
{
public:
    ConnectionBusy();
};

} // namespace finctb::db
