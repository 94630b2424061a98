/*
 * Turns dates, times and floating-point numbers into text, and reads numbers back from text. The
 * formatting functions draw their patterns and default decimal separator from one shared settings
 * object, so a change to it shows in the texts made afterwards. Reading a number does not consult
 * the settings: it takes a comma or a point.
 */
#include "platform/core/FormatSettings.h"

#include <cmath>

namespace finctb {

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString formatShortDate(const QDate& date)
{
    return date.toString(formatSettings().shortDateFormat);
}

QString formatDateTime(const QDateTime& dateTime)
{
    QString text = formatShortDate(dateTime.date());
    if (dateTime.time() != QTime(0, 0))
        text += u' ' + dateTime.time().toString(formatSettings().longTimeFormat);
    return text;
}

QString formatFloatGeneral(double value, int digits)
{
    return formatFloatGeneral(value, digits, formatSettings().decimalSeparator);
}

QString formatFloatGeneral(double value, int digits, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");
    // The power of ten of the leading digit picks the form. With 15 digits, 1234.5 gives 3, so it
    // is written with 11 decimals and trimmed to "1234.5"; 0.000001 gives -6 and becomes "1E-06".
    const double magnitude = std::floor(std::log10(std::fabs(value)));
    QString text;
    if (magnitude >= digits || magnitude < -5) {
        text = QString::number(value, 'E', digits - 1);
        // Mantissa without trailing zeros: 1.50000E+20 -> 1.5E+20
        const qsizetype e = text.indexOf(u'E');
        QString mantissa = text.left(e);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(u'.'))
                mantissa.chop(1);
        }
        text = mantissa + text.mid(e);
    } else {
        const int decimals = std::max(0, digits - 1 - static_cast<int>(magnitude));
        text = QString::number(value, 'f', decimals);
        // Zeros are trimmed only behind a point; without this test 100 written with no decimals
        // would shrink to "1".
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    text.replace(u'.', decimalSeparator);
    return text;
}

double parseFloat(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    // There is no thousands separator: "1234,5" reads as 1234.5, but "1.234,5" becomes "1.234.5"
    // and is refused.
    t.replace(u',', u'.');
    bool parsed = false;
    const double value = t.toDouble(&parsed);
    if (ok)
        *ok = parsed && !t.isEmpty();
    return parsed ? value : 0.0;
}

} // namespace finctb
