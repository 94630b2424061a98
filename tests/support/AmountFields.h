#pragma once

#include <QStringList>

namespace finctb::test {

// The value fields of the consultation grid and of the comparison's rows, in column order.
extern const QStringList kAmountFields;

} // namespace finctb::test
