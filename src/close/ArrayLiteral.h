#pragma once

#include "platform/core/Decimal.h"

#include <QString>

namespace finctb::close {

// A PostgreSQL array literal built one element at a time, for a column of rows sent as one
// array parameter. Texts are always quoted, so no text can end an element or the array.
class ArrayLiteral
{
public:
    explicit ArrayLiteral(qsizetype expected = 0);

    void add(qint64 value);
    void add(const core::Decimal& value);
    void add(const QString& text);
    void add(bool value);
    void addNull();

    // The literal, "{...}".
    QString text() const { return text_ + u'}'; }

private:
    void separate();

    QString text_;
    bool empty_ = true;
};

} // namespace finctb::close
