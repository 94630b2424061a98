#pragma once

#include "platform/sheet/TableSheet.h"

#include <QList>
#include <QString>

namespace finctb::balance {

// One column of the comparison as people read it: the statement's field, its caption and
// its band (the consultation grid's bands: none, "Financeiro", "Contabil", "Diferença").
struct ComparisonSheetColumn
{
    QString field;
    QString caption;
    int band = 0;
    bool amount = false;
};

// The bands of comparisonSheetColumns(), with the grid's colours.
const QList<sheet::TableBand>& comparisonSheetBands();
// Code, name, kind and status; the twelve amounts in their three bands.
const QList<ComparisonSheetColumn>& comparisonSheetColumns();

} // namespace finctb::balance
