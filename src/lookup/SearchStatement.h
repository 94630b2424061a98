#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace finctb::lookup {

// The search operators, by the text of their list item.
enum class SearchOperator
{
    Begins,
    Ends,
    Contains,
    Equal,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Different
};
SearchOperator operatorFromText(const QString& text);

enum class CaseOption
{
    Upper,
    Lower,
    Identical
};

// The name of the bound parameter that carries the search value.
inline const QString kSearchParam = QStringLiteral("pesquisa_valor");

struct SearchCondition
{
    QString whereLine; // "WHERE <expression> <operator> :pesquisa_valor"
    QString value;     // the value to bind as text
};

// The condition for one search. The value is always bound, never written into the text.
// LIKE and the case functions work on the column's text form; the comparisons compare in
// the column's own type (the server converts the bound text to it), except that a case
// option on a text column applies to both sides.
SearchCondition searchCondition(const QString& column, db::FieldType type, SearchOperator op,
                                CaseOption caseOption, const QString& text);

// The statement with its search replaced: the lines between the last WHERE marker and the
// last ORDER BY marker give way to the marker and whereLine.
QStringList withSearch(const QStringList& lines, const QString& whereLine);

// Blanks and control characters trimmed from both ends.
QString trimmedValue(const QString& text);
QString lowerAscii(const QString& text);

} // namespace finctb::lookup
