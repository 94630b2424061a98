#pragma once

#include "platform/core/Exceptions.h"

namespace finctb::sheet {

// A spreadsheet file could not be written: a limit of the format, a bad argument, or the
// writing library's own error text.
class SheetError : public Error
{
public:
    using Error::Error;
};

} // namespace finctb::sheet
