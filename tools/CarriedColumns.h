#pragma once

#include "CauseColumns.h"

#include "balance/ComparisonResult.h"
#include "close/CarriedForward.h"
#include "close/CloseRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace finctb::db {
class Connection;
}

namespace finctb::tools {

// What a comparison carries from the company's last close before its period.
struct LastClose
{
    // None when the company has no close before the period: every difference is new.
    std::optional<close::CarriedForward> carried;
    // The latest note of each counterpart over those closes, the cleared ones' included.
    QHash<balance::RowKey, close::Note> latestNotes;

    // The latest disposition of the counterpart; empty when it has none.
    QString disposition(const balance::RowKey& key) const;
};

// Reads it on the caller's connection; refuses (UsageError) a database without the plug-in's
// schema.
LastClose readLastClose(db::Connection& connection, const balance::ComparisonResult& result);

// What each divergent row of a comparison is beside the company's last close, for the files: "Nova"
// or "Conhecida desde MM/AAAA" (FECHAMENTO_ANTERIOR), the latest disposition (SITUACAO) and the
// days open (DIAS_EM_ABERTO); agreeing rows leave them empty.
ExtraColumns carriedColumns(const balance::ComparisonResult& result, const LastClose& last);

// `first`'s columns, then `second`'s, whose cells (one line per row) go on each of `first`'s
// lines of that row.
ExtraColumns alongside(const ExtraColumns& first, const ExtraColumns& second);

// The cells of a cleared difference of the last close for the machine CSV: its code, name
// and kind under `columns`' CODIGO, RAZAO_SOCIAL and TIPO, the other figures empty, then `extra`'s
// cells (empty but for FECHAMENTO_ANTERIOR "Regularizada" and SITUACAO, its latest
// disposition).
QStringList clearedCells(const close::ClosedRow& cleared, const LastClose& last,
                         const QStringList& columns, const ExtraColumns& extra);

// What the comparison carries from the last close, for stderr and "Parâmetros": which close,
// how many differences are new, known and cleared.
QList<std::pair<QString, QVariant>> carriedParameters(const balance::ComparisonResult& result,
                                                      const LastClose& last);

} // namespace finctb::tools
