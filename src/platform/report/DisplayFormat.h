#pragma once

#include "platform/core/Decimal.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace finctb::report {

// Separators and default formats used to turn values into text. Reports print the way
// they do in Brazil unless told otherwise.
struct FormatSettings
{
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QLocale locale = QLocale(QLocale::Portuguese, QLocale::Brazil); // month and day names

    static FormatSettings brazilian() { return {}; }
    static FormatSettings fromLocale(const QLocale& locale);
};

// Formats a number with a Delphi-style format string: up to three sections separated by
// ';' (positive and zero; negative; zero), '0' a digit always shown, '#' a digit shown
// when significant, '.' the decimal point, ',' anywhere in the integer part turns on
// thousands grouping, text in quotes and other characters copied before or after the
// number. A negative value formatted by its own section loses its minus sign. Rounding is
// half away from zero on the decimal value. An empty format gives the general format
// (up to 15 significant digits).
QString formatNumber(const QString& format, double value, const FormatSettings& settings);
// The same for an exact decimal, rounded on its exact value; an empty format gives every
// digit it holds.
QString formatNumber(const QString& format, const core::Decimal& value,
                     const FormatSettings& settings);

// Formats a date-time with a Delphi-style format string: d dd ddd dddd, m mm mmm mmmm
// (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm, quoted text.
QString formatDateTime(const QString& format, const QDateTime& value,
                       const FormatSettings& settings);

// True for a value of one of the number types (integers, floats, doubles).
bool isNumber(const QVariant& value);

// The text a report prints for a native value: numbers through formatNumber, dates
// through formatDateTime (short date when no format is given), texts as they are, a null
// value as an empty text.
QString displayText(const QVariant& value, const QString& format, const FormatSettings& settings);

} // namespace finctb::report
