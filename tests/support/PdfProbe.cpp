/*
 * Runs command line tools and turns their output into text or a page count for PDF checks.
 */
#include "support/PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>

namespace finctb::test {

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPageCount(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // A failure text without a "Pages:" number leaves the capture empty, which toInt turns into 0.
    return pages.match(runTool(QStringLiteral("pdfinfo"), {path})).captured(1).toInt();
}

} // namespace finctb::test
