#pragma once

#include "platform/core/Decimal.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace finctb::report {
class Report;
}

namespace finctb::layouts {

// A line of the causes summary: a cause (or the row's differences, in bold) and its parts
// of the four differences.
struct EvidenceCause
{
    QString caption;
    core::Decimal opening;
    core::Decimal debits;
    core::Decimal credits;
    core::Decimal closing;
    bool total = false;
};

// What the evidence of one counterpart says above its documents.
struct EvidenceHeader
{
    QString counterpart; // "101 - Mercado Bom Preço Ltda (Cliente)"
    QString search;      // period, base date and branches
    QList<EvidenceCause> causes;
    QImage chart; // both closing balances month by month; empty: none
};

// The fields the evidence's documents are read from, one row per document in the order
// printed: the detail's shown columns, and "SEM_MOVIMENTO" ("S" on a row that moves
// nothing, printed grey).
const QStringList& evidenceFields();

// The printed evidence of one counterpart's divergence, landscape A4: the counterpart and
// the search, the causes of its differences, its documents with their causes and notes, the
// totals, and the chart. Built anew for each print.
void buildDetailEvidence(report::Report& report, const EvidenceHeader& header);

} // namespace finctb::layouts
