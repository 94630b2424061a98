/*
 * Sets a comparison beside the company's last close before its period and turns the result into
 * extra columns, cells for cleared differences and summary parameters. readLastClose() does the
 * database reading once, and the other functions work from the LastClose it returns, where an
 * empty `carried` means there was no earlier close. Column sets hold a function that produces a
 * row's lines on demand, so whatever that function refers to must outlive the set.
 */
#include "CarriedColumns.h"

#include "ReportOptions.h"

#include "close/CloseStore.h"

namespace finctb::tools {

namespace {

// These names are both the headings and what clearedCells() compares against, so the two uses must
// share one constant.
const QString kCarried = QStringLiteral("FECHAMENTO_ANTERIOR");
const QString kDisposition = QStringLiteral("SITUACAO");
const QString kDaysOpen = QStringLiteral("DIAS_EM_ABERTO");

} // namespace

QString LastClose::disposition(const balance::RowKey& key) const
{
    const auto note = latestNotes.constFind(key);
    return note == latestNotes.cend() ? QString() : close::dispositionText(note->disposition);
}

LastClose readLastClose(db::Connection& connection, const balance::ComparisonResult& result)
{
    close::CloseStore store(connection);
    // Checked before the first query, so a database without the schema gives a usage message
    // rather than an SQL error.
    if (!store.available())
        throw UsageError(QStringLiteral(
            "--compare-with-last-close: este banco de dados não tem o esquema finctb dos "
            "fechamentos (instale-o com db/finctb/install) ou o usuário não pode lê-lo"));
    const balance::BalanceParameters& p = result.search().parameters;
    LastClose last;
    const std::optional<close::CloseHeader> header =
        store.lastBefore(p.codigoEmpresa, p.dataInicial);
    // Having no close is a normal outcome: both `carried` and the notes stay empty.
    if (!header)
        return last;
    // Must be filled before `carried` is built, which takes the notes as an argument.
    last.latestNotes = store.latestNotesBefore(p.codigoEmpresa, p.dataInicial);
    last.carried.emplace(*header, store.rows(header->id), last.latestNotes, result);
    return last;
}

ExtraColumns carriedColumns(const balance::ComparisonResult& result, const LastClose& last)
{
    // The 2 is the zero-based position of DIAS_EM_ABERTO, the numeric column. `result` and `last`
    // are captured by reference, so both must stay alive while the columns are in use.
    return {
        {kCarried, kDisposition, kDaysOpen}, {2}, [&result, &last](int r) -> QList<QStringList> {
            const balance::ComparisonRow& row = result.row(r);
            if (!row.divergent())
                return {};
            // Without an earlier close a divergent row is new by definition, with no disposition
            // and zero days open.
            if (!last.carried)
                return {{close::newDifferenceText(), QString(), QStringLiteral("0")}};
            const close::CarriedRow* known = last.carried->of(row.key());
            if (!known)
                return {};
            return {{known->text(),
                     known->disposition ? close::dispositionText(*known->disposition) : QString(),
                     QString::number(known->daysOpen)}};
        }};
}

ExtraColumns alongside(const ExtraColumns& first, const ExtraColumns& second)
{
    QList<int> numeric = first.numeric;
    // Positions in `second` shift by the width of `first`: after three columns, its numeric column
    // 2 becomes 5.
    for (int n : second.numeric)
        numeric << int(first.names.size()) + n;
    // The functions are copied, so the joined set doesn't depend on `first` and `second`
    // themselves, only on what their functions refer to.
    const auto firstRows = first.rowsOf;
    const auto secondRows = second.rowsOf;
    const qsizetype firstWidth = first.names.size();
    const qsizetype secondWidth = second.names.size();
    return {first.names + second.names, numeric, [=](int row) {
                QList<QStringList> lines = firstRows(row);
                QList<QStringList> more = secondRows(row);
                // Only the first line of `second` is used; blanks of the same width keep the cells
                // aligned when it has none.
                const QStringList cells =
                    more.isEmpty() ? QStringList(secondWidth, QString()) : more.first();
                if (lines.isEmpty()) {
                    if (more.isEmpty())
                        return lines;
                    // When only `second` has something to say, a blank line for `first` carries
                    // it; with neither, the row yields no line.
                    lines << QStringList(firstWidth, QString());
                }
                // Each line gets the same cells, so a row with two lines shows the figures of
                // `second` twice, and adding them up would count them double.
                for (QStringList& line : lines)
                    line << cells;
                return lines;
            }};
}

QStringList clearedCells(const close::ClosedRow& cleared, const LastClose& last,
                         const QStringList& columns, const ExtraColumns& extra)
{
    QStringList cells;
    // Cells follow the order of `columns` and then of `extra.names`, one for each name, so the
    // line is as wide as the heading.
    for (const QString& column : columns)
        cells << (column == QLatin1String("CODIGO")         ? QString::number(cleared.row.code)
                  : column == QLatin1String("RAZAO_SOCIAL") ? cleared.row.name
                  : column == QLatin1String("TIPO")         ? cleared.row.kind
                                                            : QString());
    for (const QString& name : extra.names)
        cells << (name == kCarried       ? close::clearedText()
                  : name == kDisposition ? last.disposition(cleared.row.key())
                                         : QString());
    return cells;
}

QList<std::pair<QString, QVariant>> carriedParameters(const balance::ComparisonResult& result,
                                                      const LastClose& last)
{
    const close::CarriedForward* carried = last.carried ? &*last.carried : nullptr;
    int divergent = 0, known = 0;
    for (const balance::ComparisonRow& row : result.rows())
        if (row.divergent()) {
            ++divergent;
            // A record may exist for a row that isn't known, so finding one isn't enough; its flag
            // decides.
            if (carried)
                if (const close::CarriedRow* c = carried->of(row.key()); c && c->known)
                    ++known;
        }
    QList<std::pair<QString, QVariant>> parameters;
    if (!carried) {
        parameters.append(
            {QStringLiteral("Último fechamento"),
             QStringLiteral("nenhum antes de %1: toda diferença é nova")
                 .arg(result.search().parameters.dataInicial.toString(QStringLiteral("MM/yyyy")))});
    } else {
        const close::CloseHeader& header = carried->lastClose();
        // User and time are filled in by one arg() call, so a percent sequence inside the user
        // name isn't taken for a placeholder.
        parameters.append({QStringLiteral("Último fechamento"),
                           QStringLiteral("%1, versão %2, fechado por %3 em %4")
                               .arg(header.periodText())
                               .arg(header.version)
                               .arg(header.user, header.closedAt.toLocalTime().toString(
                                                     QStringLiteral("dd/MM/yyyy HH:mm")))});
    }
    // New is whatever is left over, including divergent rows without a record: 10 divergent and 7
    // known give 3 new. With no earlier close `known` stays 0 and all count as new.
    parameters.append({QStringLiteral("Diferenças novas"), qint64(divergent - known)});
    parameters.append({QStringLiteral("Diferenças conhecidas"), qint64(known)});
    parameters.append({QStringLiteral("Diferenças regularizadas"),
                       qint64(carried ? carried->cleared().size() : 0)});
    return parameters;
}

} // namespace finctb::tools
