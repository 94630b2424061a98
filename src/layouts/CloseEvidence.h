#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace finctb::report {
class Report;
class TableDataset;
} // namespace finctb::report

namespace finctb::layouts {

// How a line of a close's evidence prints.
enum class EvidenceLineKind
{
    Section,     // a section's title, large and bold
    Captions,    // the captions of the amounts under it, bold
    Counterpart, // a divergent counterpart and its differences, bold
    Item,        // a fact, a cause with its parts, a sign-off
    Note,        // what an item says, in italics under it
    Document,    // a document behind a cause and its part of the differences, small
    Total,       // a sum, bold
};

// One line: its text on the left (wrapped when long) and up to four amounts (or captions)
// in the columns on the right, as printed.
struct EvidenceLine
{
    EvidenceLineKind kind = EvidenceLineKind::Item;
    QString text;
    QStringList amounts;
};

// What every page of the evidence says at its top.
struct CloseEvidenceTitle
{
    QString company; // "01 - Name"
    QString close;   // "Fechamento de 06/2024 - versão 2"
};

// The lines as the layout's dataset reads them: TIPO, TEXTO, VALOR1 to VALOR4.
std::unique_ptr<report::TableDataset> closeEvidenceRows(const QList<EvidenceLine>& lines);

// The printed evidence of a close, landscape A4: on every page the company and the close,
// then one line per row of closeEvidenceRows, the print time and the page count below.
void buildCloseEvidence(report::Report& report, const CloseEvidenceTitle& title);

} // namespace finctb::layouts
