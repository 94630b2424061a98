/*
 * Turns the choices of the search panel into a WHERE line with a value to bind, and puts that line
 * into a statement. operatorFromText reads the operator's caption, searchCondition builds the line
 * and the value from it, and withSearch swaps the line in between the marker lines. The caller has
 * to bind the value under kSearchParam before opening.
 */
#include "lookup/SearchStatement.h"

#include "dbutil/Routines.h"
#include "platform/db/Identifiers.h"
#include "templates/SqlMarkers.h"

namespace finctb::lookup {

// Captions must match exactly, so the dialog's operator list has to use these texts. Anything
// else, an empty choice included, searches as Contains.
SearchOperator operatorFromText(const QString& text)
{
    static const QList<std::pair<QString, SearchOperator>> table = {
        {QStringLiteral("Iniciado"), SearchOperator::Begins},
        {QStringLiteral("Finalizado"), SearchOperator::Ends},
        {QStringLiteral("Contendo"), SearchOperator::Contains},
        {QStringLiteral("="), SearchOperator::Equal},
        {QStringLiteral("<"), SearchOperator::Less},
        {QStringLiteral("<="), SearchOperator::LessEqual},
        {QStringLiteral(">"), SearchOperator::Greater},
        {QStringLiteral(">="), SearchOperator::GreaterEqual},
        {QStringLiteral("<>"), SearchOperator::Different},
    };
    for (const auto& [name, op] : table)
        if (name == text)
            return op;
    return SearchOperator::Contains;
}

// Tabs and line breaks go too, but a no-break space stays. Text of blanks alone gives an empty
// string.
QString trimmedValue(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Only A to Z change; É stays É.
QString lowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// For a text column, Begins, Upper and the typed text " silva ", the value is SILVA% and the line
// compares Upper of the quoted column with LIKE.
SearchCondition searchCondition(const QString& column, db::FieldType type, SearchOperator op,
                                CaseOption caseOption, const QString& text)
{
    const QString quoted = db::quoteIdentifier(column);
    QString value = trimmedValue(text);
    if (caseOption == CaseOption::Upper)
        value = dbutil::upperAscii(value);
    else if (caseOption == CaseOption::Lower)
        value = lowerAscii(value);

    const bool like = op == SearchOperator::Begins || op == SearchOperator::Ends ||
                      op == SearchOperator::Contains;
    const bool textColumn = type == db::FieldType::Text;
    QString expression = quoted;
    if (like && !textColumn)
        expression = QStringLiteral("CAST(%1 AS text)").arg(quoted);
    // A plain comparison on another type gets no case function, so that 9 < 10 is compared as
    // numbers; as text it would be false.
    if (like || textColumn) {
        if (caseOption == CaseOption::Upper)
            expression = QStringLiteral("Upper(%1)").arg(expression);
        else if (caseOption == CaseOption::Lower)
            expression = QStringLiteral("Lower(%1)").arg(expression);
    }
    QString predicate;
    switch (op) {
    case SearchOperator::Begins:
        predicate = QStringLiteral("LIKE");
        value = value + u'%';
        break;
    case SearchOperator::Ends:
        predicate = QStringLiteral("LIKE");
        value = u'%' + value;
        break;
    case SearchOperator::Contains:
        predicate = QStringLiteral("LIKE");
        value = u'%' + value + u'%';
        break;
    case SearchOperator::Equal:
        predicate = QStringLiteral("=");
        break;
    case SearchOperator::Less:
        predicate = QStringLiteral("<");
        break;
    case SearchOperator::LessEqual:
        predicate = QStringLiteral("<=");
        break;
    case SearchOperator::Greater:
        predicate = QStringLiteral(">");
        break;
    case SearchOperator::GreaterEqual:
        predicate = QStringLiteral(">=");
        break;
    case SearchOperator::Different:
        predicate = QStringLiteral("<>");
        break;
    }
    // The host database has no escape character in LIKE: only % and _ are special there.
    const QString escape = like ? QStringLiteral("ESCAPE '' ") : QString();
    return {QStringLiteral("WHERE %1 %2 :%3 %4").arg(expression, predicate, kSearchParam, escape),
            value};
}

QStringList withSearch(const QStringList& lines, const QString& whereLine)
{
    QStringList out = lines;
    const int w = templates::lastLineWith(out, templates::kWhereMarker);
    const int o = templates::lastLineWith(out, templates::kOrderByMarker);
    if (w < 0)
        return out;
    if (o - w > 0)
        out.erase(out.begin() + w, out.begin() + o);
    // The erase took the marker too, and the next search needs it to find this place.
    out.insert(w, templates::kWhereMarker);
    out.insert(w + 1, whereLine);
    return out;
}

} // namespace finctb::lookup
