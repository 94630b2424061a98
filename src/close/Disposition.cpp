/*
 * Maps each disposition to its Portuguese text and back, and checks a note's text before the
 * database sees it. dispositionFromText searches through dispositionText, so both directions share
 * one set of words.
 */
#include "close/Disposition.h"

#include <QLocale>

namespace finctb::close {

QString dispositionText(Disposition disposition)
{
    switch (disposition) {
    case Disposition::UnderReview:
        return QStringLiteral("Em análise");
    case Disposition::AdjustmentRequested:
        return QStringLiteral("Ajuste solicitado");
    case Disposition::Justified:
        return QStringLiteral("Justificada");
    case Disposition::Corrected:
        return QStringLiteral("Corrigida");
    }
    return {};
}

const QList<Disposition>& dispositions()
{
    // A new enumerator must be added here as well as to the switch, or its text would not be
    // recognised when read back.
    static const QList<Disposition> all{Disposition::UnderReview, Disposition::AdjustmentRequested,
                                        Disposition::Justified, Disposition::Corrected};
    return all;
}

std::optional<Disposition> dispositionFromText(const QString& text)
{
    // The match is exact: "Justificada" is found, while "justificada" gives nullopt.
    for (Disposition d : dispositions())
        if (dispositionText(d) == text)
            return d;
    return std::nullopt;
}

QString noteProblem(const QString& text)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (text.size() > kNoteLimit)
        return QStringLiteral("A nota tem %1 caracteres; o limite é %2.")
            .arg(brazil.toString(qlonglong(text.size())), brazil.toString(kNoteLimit));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // A carriage return is refused too (código 13), so line breaks must come as a bare \n.
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7f)
            return QStringLiteral("A nota contém um caractere de controle (código %1); use apenas "
                                  "texto, quebras de linha e tabulações.")
                .arg(int(u));
    }
    return {};
}

} // namespace finctb::close
