#pragma once

#include <QDate>
#include <QString>

namespace finctb::dbutil {

// The name a save dialog proposes for what a window writes: the window, the company with
// two digits and the period, "Conciliacao_01_2025-03.xlsx" for one month,
// "Conciliacao_01_2025-03-10_2025-04-09.xlsx" for any other span. No accents and no
// characters a file system refuses, so it travels by e-mail and to other systems alike.
QString proposedFileName(const QString& window, double company, const QDate& from, const QDate& to,
                         const QString& extension);

// The name in the user's documents folder (the home folder when it does not exist).
QString inDocumentsFolder(const QString& fileName);

} // namespace finctb::dbutil
