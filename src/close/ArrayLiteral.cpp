/*
 * Grows a PostgreSQL array literal element by element, writing a comma before every element but
 * the first and leaving the closing brace to text().
 */
#include "close/ArrayLiteral.h"

namespace finctb::close {

ArrayLiteral::ArrayLiteral(qsizetype expected)
{
    text_.reserve(expected * 12 + 2);
    text_ += u'{';
}

void ArrayLiteral::separate()
{
    if (!empty_)
        text_ += u',';
    empty_ = false;
}

void ArrayLiteral::add(qint64 value)
{
    separate();
    text_ += QString::number(value);
}

void ArrayLiteral::add(const core::Decimal& value)
{
    separate();
    text_ += value.toString();
}

void ArrayLiteral::add(const QString& text)
{
    separate();
    text_ += u'"';
    for (QChar c : text) {
        // Backslash and quote are escaped; the surrounding quotes also keep the text NULL distinct
        // from the bare NULL of addNull().
        if (c == u'\\' || c == u'"')
            text_ += u'\\';
        text_ += c;
    }
    text_ += u'"';
}

void ArrayLiteral::add(bool value)
{
    separate();
    text_ += value ? u't' : u'f';
}

void ArrayLiteral::addNull()
{
    separate();
    text_ += QLatin1String("NULL");
}

} // namespace finctb::close
