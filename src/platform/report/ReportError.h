#pragma once

#include <QString>
#include <stdexcept>

namespace finctb::report {

// A layout that cannot be generated (a field the dataset lacks, an element of another
// kind than asked) or an output device that fails.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace finctb::report
