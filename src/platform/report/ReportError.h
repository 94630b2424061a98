#pragma once

#include "platform/core/Exceptions.h"

namespace finctb::report {

// A layout that cannot be generated (a field the dataset lacks, an element of another
// kind than asked) or an output device that fails.
class ReportError : public Error
{
public:
    using Error::Error;
};

} // namespace finctb::report
