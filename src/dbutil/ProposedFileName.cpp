/*
 * Builds the file name a window proposes for its output and places a bare name in a folder that
 * exists.
 */
#include "dbutil/ProposedFileName.h"

#include <QDir>
#include <QStandardPaths>

namespace finctb::dbutil {

QString proposedFileName(const QString& window, double company, const QDate& from, const QDate& to,
                         const QString& extension)
{
    QString period;
    // From 2025-02-01, one month on less a day is 2025-02-28, so month lengths need no table.
    const bool wholeMonth =
        from.isValid() && to.isValid() && from.day() == 1 && to == from.addMonths(1).addDays(-1);
    if (wholeMonth)
        period = from.toString(QStringLiteral("yyyy-MM"));
    else if (from.isValid() && to.isValid())
        period = from.toString(Qt::ISODate) + u'_' + to.toString(Qt::ISODate);
    // Two digits are a minimum: 1 gives "01", 123 stays "123". Without two valid dates the period
    // is left out.
    QString name = window + u'_' + QStringLiteral("%1").arg(qint64(company), 2, 10, QChar(u'0'));
    if (!period.isEmpty())
        name += u'_' + period;
    return name + u'.' + extension;
}

QString inDocumentsFolder(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

} // namespace finctb::dbutil
