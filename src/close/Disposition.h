#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace finctb::close {

// Where the accountants stand on one divergent counterpart of a close.
enum class Disposition
{
    UnderReview,         // "Em análise"
    AdjustmentRequested, // "Ajuste solicitado"
    Justified,           // "Justificada"
    Corrected,           // "Corrigida"
};

// The disposition as the user reads it and as the database keeps it.
QString dispositionText(Disposition disposition);
// A disposition from its text; nullopt for any other text.
std::optional<Disposition> dispositionFromText(const QString& text);
// Every disposition, in the order a list offers them.
const QList<Disposition>& dispositions();

// The longest note the database accepts, in characters.
inline constexpr int kNoteLimit = 2000;

// Why the database would refuse the note's text, in Portuguese ("A nota tem 2.301
// caracteres; o limite é 2.000."), or empty when it takes it: longer than kNoteLimit, or
// with a control character other than a line break or a tab.
QString noteProblem(const QString& text);

} // namespace finctb::close
