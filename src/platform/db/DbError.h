#pragma once

#include <QString>
#include <stdexcept>

namespace finctb::db {

// A failure reported by the database or by the database layer itself. The message is the
// server's raw text (what the exception dialog translates); sqlState is empty for our own.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message, QString sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message),
          sqlState_(std::move(sqlState))
    {
    }
    const QString& message() const { return message_; }
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

} // namespace finctb::db
