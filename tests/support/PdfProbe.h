#pragma once

#include <QString>
#include <QStringList>

namespace finctb::test {

// Output of a command line tool (pdftotext, pdfinfo, pdfimages); a marked failure text
// when it fails.
QString runTool(const QString& program, const QStringList& args);
// The page count pdfinfo reads from the file; 0 when it cannot read it.
int pdfPageCount(const QString& path);

} // namespace finctb::test
