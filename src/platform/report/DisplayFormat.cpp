/*
 * Turns numbers, dates and other native values into report text by format strings, with
 * displayText choosing the route by type. A number is split into sign and decimal digits, a
 * section of the format is chosen, and the digits are rounded and assembled with the separators of
 * FormatSettings. Working on decimal digits lets doubles and exact decimals share one rounding
 * routine. Dates are scanned one run of letters at a time, and composite codes call the same
 * formatter again.
 */
#include "platform/report/DisplayFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace finctb::report {

namespace {

// One section of a number format.
struct NumberSection
{
    QString prefix;
    QString suffix;
    // Counted from the first 0 onwards, so "#,##0" gives 1 and "0##" gives 3.
    int minIntegerDigits = 0;
    int decimals = 0;
    // Trailing zeros beyond this many decimals are dropped: "0.0#" has decimals 2 and minDecimals
    // 1.
    int minDecimals = 0;
    bool grouping = false;
};

// Cuts at semicolons outside quotes and keeps the quote marks, since parseSection needs them to
// tell literal text from placeholders. The result holds at least one section, so formatSections
// can read the first without a check.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// Text before the first placeholder becomes the prefix and text after it the suffix, even when it
// stands between digits. For "R$ #,##0.00" the prefix is "R$ ", grouping is on, one integer digit
// is required and both decimals are kept.
NumberSection parseSection(const QString& text)
{
    NumberSection s;
    bool seenPlaceholder = false;
    bool inDecimals = false;
    bool seenZero = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString literal;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            literal = text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            if (inDecimals) {
                ++s.decimals;
                if (c == u'0')
                    s.minDecimals = s.decimals;
            } else {
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++s.minIntegerDigits;
            }
            continue;
        } else if (c == u'.') {
            inDecimals = true;
            seenPlaceholder = true;
            continue;
        } else if (c == u',') {
            if (!inDecimals)
                s.grouping = true;
            continue;
        } else {
            literal = c;
        }
        (seenPlaceholder ? s.suffix : s.prefix) += literal;
    }
    return s;
}

// The digits of a magnitude and where its decimal point goes: value = 0.digits × 10^point.
struct Digits
{
    std::string digits;
    int point = 0;
};

// The digits of |value| taken from its 15 significant digits, so that 1.005 rounds like the
// decimal it stands for.
Digits digitsOf(double value)
{
    if (value == 0)
        return {};
    char buf[64];
    // Precision 14 leaves one digit before the point and 14 after it. 1234.5 becomes
    // 1.23450000000000e+03, giving the digits 123450000000000 and point 3 + 1 = 4.
    const auto result =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string text(buf, result.ptr);
    const size_t e = text.find('e');
    return {text.substr(0, 1) + text.substr(2, e - 2), std::stoi(text.substr(e + 1)) + 1};
}

// The scale counts the digits after the point, so digits 12345 with scale 2 give point 3, which is
// 123.45.
Digits digitsOf(const core::Decimal& value)
{
    return {value.digits(), int(value.digits().size()) - value.scale()};
}

// The integer and decimal digits of a magnitude rounded half away from zero to `decimals`
// places.
void roundDigits(Digits magnitude, int decimals, std::string& integer, std::string& fraction)
{
    integer.clear();
    fraction.assign(size_t(decimals), '0');
    std::string& digits = magnitude.digits;
    int point = magnitude.point;
    // Zero, or an empty digit string, leaves integer empty and fraction all zeros; applySection
    // adds the integer zeros the format asks for.
    if (digits.find_first_not_of('0') == std::string::npos)
        return;
    // Leading zeros are made real digits so that the rounding position is a plain index: 0.05
    // arrives as 5 with point -1 and becomes 05 with point 0.
    if (point <= 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    if (int(digits.size()) < point)
        digits.append(size_t(point) - digits.size(), '0');
    const size_t needed = size_t(point + decimals);
    if (digits.size() < needed) {
        digits.append(needed - digits.size(), '0');
    } else if (digits.size() > needed) {
        // The first dropped digit alone decides. 9.96 to one decimal keeps 99 and drops a 6; the
        // carry turns 99 into 00 and puts a 1 in front, point moves from 1 to 2, and the result is
        // 10.0.
        const bool up = digits[needed] >= '5';
        digits.resize(needed);
        for (size_t i = needed; up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
                if (i == 0) {
                    digits.insert(0, 1, '1');
                    ++point;
                }
            } else {
                ++digits[i];
                break;
            }
        }
        // With no digit kept the loop has nothing to raise, so the carry itself becomes the
        // number: 0.7 to no decimals gives 1.
        if (up && needed == 0) {
            digits = "1";
            ++point;
        }
    }
    integer = digits.substr(0, size_t(point));
    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    fraction = digits.substr(size_t(point), size_t(decimals));
}

bool roundsToZero(const Digits& magnitude, int decimals)
{
    std::string integer, fraction;
    roundDigits(magnitude, decimals, integer, fraction);
    return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
}

// Optional decimals are trimmed and the integer part is padded after rounding. The minus goes
// before the prefix, so -5 under "R$ 0.00" reads "-R$ 5,00" with Brazilian separators. Without a 0
// in the integer part, 0.5 under "#.0" gives ",5".
QString applySection(const NumberSection& s, const Digits& magnitude, bool minus,
                     const FormatSettings& settings)
{
    std::string integer, fraction;
    roundDigits(magnitude, s.decimals, integer, fraction);
    while (int(fraction.size()) > s.minDecimals && fraction.back() == '0')
        fraction.pop_back();
    if (int(integer.size()) < s.minIntegerDigits)
        integer.insert(0, size_t(s.minIntegerDigits) - integer.size(), '0');

    QString out;
    out.reserve(int(integer.size() + fraction.size()) + 8);
    if (minus)
        out += u'-';
    out += s.prefix;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (s.grouping && i > 0 && (integer.size() - i) % 3 == 0)
            out += settings.thousandSeparator;
        out += QChar(integer[i]);
    }
    if (!fraction.empty()) {
        out += settings.decimalSeparator;
        out += QLatin1String(fraction.data(), qsizetype(fraction.size()));
    }
    out += s.suffix;
    return out;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0,3 with a decimal comma.
QString generalNumber(double value, const FormatSettings& settings)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', settings.decimalSeparator);
    return text;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// Formats a magnitude by the sections of format.
QString formatSections(const QString& format, const Digits& magnitude, bool negative,
                       const FormatSettings& settings)
{
    // The first section's decimals decide whether the value counts as zero. Under "0.00;(0.00);-"
    // the value -0.001 therefore prints "-", -2 prints "(2,00)" and 2 prints "2,00". A missing or
    // empty second or third section falls back to the first, where a negative that rounds to zero
    // gets no minus.
    const QStringList sections = splitSections(format);
    const NumberSection positive = parseSection(sections.at(0));
    const bool zero = roundsToZero(magnitude, positive.decimals);
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty())
        return applySection(parseSection(sections.at(2)), Digits(), false, settings);
    if (negative && !zero && sections.size() >= 2 && !sections.at(1).isEmpty())
        return applySection(parseSection(sections.at(1)), magnitude, false, settings);
    return applySection(positive, magnitude, negative && !zero, settings);
}

} // namespace

// longTimeFormat keeps its default. Qt writes months as M, which is turned into the m used by the
// formats here.
FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().at(0);
    QString date = locale.dateFormat(QLocale::ShortFormat);
    date.replace(u'M', u'm');
    s.shortDateFormat = date;
    s.locale = locale;
    return s;
}

QString formatNumber(const QString& format, double value, const FormatSettings& settings)
{
    // NaN and infinity have no decimal digits for digitsOf to take, so they are answered before
    // the format is read.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (format.isEmpty())
        return generalNumber(value, settings);
    return formatSections(format, digitsOf(std::fabs(value)), value < 0, settings);
}

QString formatNumber(const QString& format, const core::Decimal& value,
                     const FormatSettings& settings)
{
    if (format.isEmpty()) {
        QString text = value.toString();
        text.replace(u'.', settings.decimalSeparator);
        return text;
    }
    return formatSections(format, digitsOf(value), value.isNegative(), settings);
}

// Takes one run of equal letters at a time, without regard to case. A run longer than its code
// allows is used up to the limit and the rest starts a new code. shortDateFormat and
// longTimeFormat must not hold codes that lead back to themselves, because ddddd and c format them
// by calling this function again.
QString formatDateTime(const QString& format, const QDateTime& value,
                       const FormatSettings& settings)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // The hour can stand before its am/pm marker, so the whole format is searched up front.
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                            format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // Set by h and cleared by the next date or time field, but not by separators or quoted text:
    // in "hh:mm" mm means minutes, in "dd/mm" the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lower == u'a') {
            qsizetype matched = 0;
            for (const QString& marker : {QStringLiteral("am/pm"), QStringLiteral("a/p")}) {
                if (format.mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) != 0)
                    continue;
                // Noon counts as pm. The case follows the marker's first letter, so 15:00 under
                // "AM/PM" gives "PM".
                const bool pm = time.hour() >= 12;
                QString text = marker.size() == 5 ? QStringLiteral("am") : QStringLiteral("a");
                if (pm)
                    text[0] = u'p';
                out += c.isUpper() ? text.toUpper() : text;
                matched = marker.size();
                break;
            }
            if (matched == 0)
                out += c;
            i += std::max<qsizetype>(matched, 1);
            continue;
        }
        switch (lower.unicode()) {
        case u'd':
            run = std::min<qsizetype>(run, 6);
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += twoDigits(date.day());
            else if (run == 3)
                out += settings.locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                out += settings.locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                out += formatDateTime(settings.shortDateFormat, value, settings);
            else
                out += settings.locale.toString(date, QLocale::LongFormat);
            afterHour = false;
            break;
        case u'm':
            run = std::min<qsizetype>(run, 4);
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += twoDigits(date.month());
            else
                out += settings.locale.monthName(date.month(), run == 3 ? QLocale::ShortFormat
                                                                        : QLocale::LongFormat);
            afterHour = false;
            break;
        case u'y':
            out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            afterHour = false;
            break;
        case u'h': {
            run = std::min<qsizetype>(run, 2);
            int hour = time.hour();
            if (twelveHour) {
                // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += run == 1 ? QString::number(hour) : twoDigits(hour);
            afterHour = true;
            break;
        }
        case u'n':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            afterHour = false;
            break;
        case u's':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
            afterHour = false;
            break;
        case u'z':
            run = run >= 3 ? 3 : 1;
            out += run == 1 ? QString::number(time.msec())
                            : QString::number(time.msec()).rightJustified(3, u'0');
            afterHour = false;
            break;
        case u'c':
            run = 1;
            out += formatDateTime(settings.shortDateFormat, value, settings);
            // Midnight is taken as a date without a time, so only the date appears.
            if (time != QTime(0, 0))
                out += u' ' + formatDateTime(settings.longTimeFormat, value, settings);
            afterHour = false;
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// An integer with no format skips formatNumber and prints plain digits. A QDate is given midnight
// as its time, so the c code shows the date alone.
QString displayText(const QVariant& value, const QString& format, const FormatSettings& settings)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(format, value.toDouble(), settings);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return format.isEmpty() ? value.toString()
                                : formatNumber(format, value.toDouble(), settings);
    case QMetaType::QDate:
        return formatDateTime(format.isEmpty() ? settings.shortDateFormat : format,
                              QDateTime(value.toDate(), QTime(0, 0)), settings);
    case QMetaType::QDateTime:
        return formatDateTime(format.isEmpty() ? QStringLiteral("c") : format, value.toDateTime(),
                              settings);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace finctb::report
