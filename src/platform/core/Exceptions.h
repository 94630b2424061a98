#pragma once

#include <QString>
#include <stdexcept>

namespace finctb {

// An error with a message meant for the user (the exception dialog shows it).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A limit of the product rather than a fault: the user is told as information, and the
// exception dialog (with its error icon and technical text) is not shown.
class Notice : public Error
{
public:
    using Error::Error;
};

// Ends the current action silently: the handler guard swallows it without a message.
class Abort
{
};

} // namespace finctb
