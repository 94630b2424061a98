#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace finctb {

// The library's formatting settings: how dates and numbers become text in messages,
// report headers and values sent to the database. The decimal separator is the one the
// database reads, since that is where these texts go.
struct FormatSettings
{
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // "dd/mm/yyyy"
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
    QChar decimalSeparator = u'.';
};

// The one instance the library uses; the load sequence sets its short date format.
FormatSettings& formatSettings();

QString formatShortDate(const QDate& date);
// Short date, then a blank and the long time when the time of day is not zero.
QString formatDateTime(const QDateTime& dateTime);
// General format: at most `digits` significant digits, no exponent for ordinary magnitudes,
// no trailing zeros, the settings' decimal separator; "NAN", "INF" or "-INF" for values
// that are not finite.
QString formatFloatGeneral(double value, int digits = 15);
// The same with the given decimal separator.
QString formatFloatGeneral(double value, int digits, QChar decimalSeparator);
// A whole or decimal number written with either separator; ok is false for anything else.
double parseFloat(const QString& text, bool* ok);

} // namespace finctb
