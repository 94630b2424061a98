#pragma once

#include <QString>
#include <QStringList>

namespace finctb::templates {

// The two marker lines that windows which reorder or filter a statement agree on.
inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// Position of the last line containing marker, or -1.
int lastLineWith(const QStringList& lines, const QString& marker);

// The statement ordered by field: everything from the last ORDER BY marker on is replaced by
// the marker and "ORDER BY" with the quoted name; without a marker, the WHERE marker is
// appended first.
QStringList orderedBy(const QStringList& lines, const QString& field);

} // namespace finctb::templates
