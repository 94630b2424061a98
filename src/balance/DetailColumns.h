#pragma once

#include "balance/ComparisonColumns.h"

#include <QList>
#include <QString>
#include <vector>

namespace finctb::db {
class Query;
}

namespace finctb::balance {

class CauseTables;

// A column of the detail as people read it: the window's grid, its evidence page and the
// tool's workbook. The cause and its note are no column of the statement: they come from
// the document's causes.
struct DetailColumn
{
    QString field;
    QString caption;
    Band band;
    bool amount = false;
};

// The fields the causes give each document row.
inline constexpr char kDetailCauseField[] = "CAUSA";
inline constexpr char kDetailNoteField[] = "OBSERVACAO";

// Data, Título, Documento, Origem, O, both accounts, Causa, Observação; then each side's
// debits and credits and their differences.
const QList<DetailColumn>& detailShownColumns();

// The rows of an open detail in the order people read them: by date, then document (the
// statement returns them unordered); rows with nothing on either side (titles open from
// before the period) after all the others, in the same order among themselves.
std::vector<int> detailRowOrder(const db::Query& detail);
// Whether the row moves nothing: every financial and ledger amount is zero.
bool detailRowIsEmpty(const db::Query& detail, int row);

// What the causes say of each row of the detail, by the statement's row: the causes and
// their notes ("contabilizado em 22/03/2025").
struct DetailRowCauses
{
    QList<QString> causes;
    QList<QString> notes;
};
DetailRowCauses detailRowCauses(const db::Query& detail, const CauseTables& causes);

} // namespace finctb::balance
