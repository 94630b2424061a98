/*
 * Finds marker lines in a statement and swaps its ordering clause, working on a copy of the lines.
 */
#include "templates/SqlMarkers.h"

#include "platform/db/Identifiers.h"

namespace finctb::templates {

int lastLineWith(const QStringList& lines, const QString& marker)
{
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

QStringList orderedBy(const QStringList& lines, const QString& field)
{
    QStringList out = lines;
    const int marker = lastLineWith(out, kOrderByMarker);
    if (marker >= 0)
        out.erase(out.begin() + marker, out.end());
    else
        out << kWhereMarker;
    out << kOrderByMarker << QStringLiteral("ORDER BY ") + db::quoteIdentifier(field);
    return out;
}

} // namespace finctb::templates
