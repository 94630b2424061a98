#pragma once

#include "platform/core/Exceptions.h"

namespace finctb::db {

// A failure reported by the database or by the database layer itself. The message is the
// server's raw text (what the exception dialog translates); sqlState is empty for our own.
class DbError : public Error
{
public:
    explicit DbError(const QString& message, QString sqlState = {}, QString statement = {})
        : Error(message), sqlState_(std::move(sqlState)), statement_(std::move(statement))
    {
    }
    const QString& sqlState() const { return sqlState_; }
    // The statement that failed: the query's name, or the first line of its text.
    const QString& statement() const { return statement_; }
    void setStatement(const QString& statement) { statement_ = statement; }

    // A sentence for the user chosen by the SQLSTATE class (cancelled, connection lost,
    // locked, conflicting, out of resources, no permission, invalid data); empty when the
    // state has none, and the server's own text is to be translated instead.
    QString userMessage() const { return userMessageFor(sqlState_); }
    static QString userMessageFor(const QString& sqlState);
    // The server's text followed by the SQLSTATE and the statement, one per line, as far as
    // they are known: what support needs to find the failure.
    QString technicalText() const;

private:
    QString sqlState_;
    QString statement_;
};

// A statement asked for while the connection still waits on another one (a window's search
// keeps the event loop running): libpq would mix the two replies. Nothing was sent; the user
// is told to wait, which is no database fault.
class ConnectionBusy : public Notice
{
public:
    ConnectionBusy();
};

// SQLSTATEs the layer gives failures libpq reports without one.
inline constexpr char kConnectionFailure[] = "08006"; // lost while a statement ran
inline constexpr char kConnectionMissing[] = "08003"; // dead before the statement was sent
inline constexpr char kUnableToConnect[] = "08001";   // a connection of our own not opened

// The text for a lost connection, as errors carry it.
QString connectionLostMessage();
// The same for the user, with what to do next.
QString connectionLostAdvice();

// libpq's report of a failure (PQerrorMessage) without the excerpt of the statement and the
// caret under it ("LINE 489: ... FROM ...", "^"): a connection lost in the middle of a
// statement is no fault of the statement, and the excerpt reads as if it were.
QString withoutStatementExcerpt(const QString& libpqMessage);

} // namespace finctb::db
