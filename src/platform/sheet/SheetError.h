#pragma once

#include <QString>
#include <stdexcept>

namespace finctb::sheet {

// A spreadsheet file could not be written: a limit of the format, a bad argument, or the
// writing library's own error text.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace finctb::sheet
