/*
 * Checks the chosen output paths and writes the CSV and workbook outputs. checkDistinctOutputs
 * compares the paths; an output object then opens its file when constructed, fills it in a write
 * call and puts it in place with publish(). File errors become a UsageError while paths are
 * examined or opened, and an Error naming the path once writing has begun. Both workbook writers
 * walk the query from its first row, run the checkpoint between rows and before closing, and
 * collect the cut-cell warnings after closing.
 */
#include "ReportOutput.h"

#include "CauseColumns.h"
#include "ConferencePdf.h"
#include "ReportOptions.h"

#include "balance/ComparisonSheet.h"
#include "platform/core/Decimal.h"
#include "platform/sheet/TableSheet.h"

#include "platform/db/Query.h"
#include "platform/sheet/SheetWriter.h"

#include <QList>
#include <sys/stat.h>
#include <utility>

namespace finctb::tools {

namespace {

// What a name ends in: the file itself when it exists, else its folder and the name in it.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name; // empty when the file exists
    bool operator==(const Identity&) const = default;
};

// Two spellings or hard links of an existing file share one device and inode, so they compare
// equal. A file still to be created has no inode and is known by its folder and name: for
// /data/new.csv without such a file, the result is the device and inode of /data plus "new.csv".
Identity identityOf(const QByteArray& path)
{
    const QByteArray target = core::ReplacingFile::finalTarget(path);
    struct stat node;
    if (::stat(target.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, {}};
    const qsizetype slash = target.lastIndexOf('/');
    // For "/a.csv" the slash is at 0 and left(0) would be empty, so the root folder is named
    // outright.
    const QByteArray folder = slash <= 0 ? QByteArray("/") : target.left(slash);
    if (::stat(folder.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, target.mid(slash + 1)};
    return {0, 0, target}; // the folder is missing: opening it fails later anyway
}

// Goes by the address of the member, not its text, because two outputs with equal text must still
// get their own option names in the message. The pointer must therefore point into this same
// options object.
QString optionOf(const ReportOptions& options, const QByteArray* path)
{
    if (path == &options.csvPath)
        return QStringLiteral("--csv");
    if (path == &options.xlsxPath)
        return QStringLiteral("--xlsx");
    return QStringLiteral("--pdf");
}

QString columnLetters(int column)
{
    // Letters count from 1 with no zero digit, hence the n - 1 in both places. Column 25 gives Z;
    // column 26 starts with n = 27, gives A, goes on with n = 26 / 26 = 1 and gives A again: "AA".
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The writer counts rows and columns from 0, the message as a spreadsheet shows them.
// columns.value() gives an empty name for an index beyond the list instead of failing.
QStringList cutCellWarnings(const sheet::SheetWriter& writer, const QString& path,
                            const QStringList& columns)
{
    QStringList warnings;
    for (const sheet::SheetWriter::CutCell& cell : writer.cutCells())
        warnings << QStringLiteral("%1: row %2, column %3 (%4): a text of %5 characters was "
                                   "cut to the %6 a cell holds")
                        .arg(path)
                        .arg(cell.row + 1)
                        .arg(columnLetters(cell.column), columns.value(cell.column))
                        .arg(cell.length)
                        .arg(sheet::SheetWriter::kMaxCellText);
    return warnings;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Sim") : QStringLiteral("Não");
}

QString joined(const QList<qint64>& numbers, const QString& none)
{
    QStringList items;
    for (qint64 n : numbers)
        items << QString::number(n);
    return items.isEmpty() ? none : items.join(QStringLiteral(", "));
}

} // namespace

void checkDistinctOutputs(const ReportOptions& options)
{
    QList<std::pair<const QByteArray*, Identity>> seen;
    for (const QByteArray* path : {&options.csvPath, &options.xlsxPath, &options.pdfPath}) {
        // An output that was not asked for has an empty path, and two of those must not count as a
        // clash.
        if (path->isEmpty())
            continue;
        Identity identity;
        try {
            // Standard output is not looked up in the file system; its fixed identity makes a
            // second "-" equal to the first.
            identity = *path == "-" ? Identity{0, 0, "-"} : identityOf(*path);
        } catch (const core::FileError& e) {
            throw UsageError(
                QStringLiteral("cannot write %1: %2").arg(displayName(*path), e.reason()));
        }
        // Each path is compared with those before it, so the message names the options in the
        // order --csv, --xlsx, --pdf.
        for (const auto& [other, otherIdentity] : std::as_const(seen))
            if (otherIdentity == identity)
                throw UsageError(QStringLiteral("%1 and %2 name the same file (%3)")
                                     .arg(optionOf(options, other), optionOf(options, path),
                                          displayName(*path)));
        seen.append({path, identity});
    }
}

core::ReplacingFile OutputFile::open(const QByteArray& path)
{
    // stat follows symbolic links, so a link to a folder is refused too. A failing stat refuses
    // nothing here: the file may simply not exist yet, and opening it decides.
    struct stat node;
    if (path != "-" && ::stat(path.constData(), &node) == 0 && S_ISDIR(node.st_mode))
        throw UsageError(QStringLiteral("cannot write %1: it is a folder").arg(displayName(path)));
    try {
        return core::ReplacingFile(core::ReplacingFile::NativeName{path});
    } catch (const core::FileError& e) {
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(displayName(path), e.reason()));
    }
}

OutputFile::OutputFile(const QByteArray& nativePath) : path_(nativePath), file_(open(nativePath))
{
    // Set before anything is written, so that the commit ending a write does not yet put the file
    // in place; that waits for publish().
    file_.deferPublishing();
}

// Only these two error types are reworded. Anything else write throws, such as the Interrupted of
// a checkpoint, passes through with its own type, so a stopped run is not reported as a failed
// output.
void OutputFile::writing(const std::function<void(core::ReplacingFile&)>& write)
{
    try {
        write(file_);
    } catch (const core::FileError& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(displayName(path_), e.reason()));
    } catch (const Error& e) {
        throw Error(QStringLiteral("cannot write %1: %2").arg(displayName(path_), e.message()));
    }
}

void OutputFile::publish()
{
    // Goes through writing() so that a failure at this last step names the path like the earlier
    // ones.
    writing([](core::ReplacingFile& file) { file.publish(); });
}

void CsvOutput::write(const QByteArray& text)
{
    writing([&](core::ReplacingFile& file) {
        file.write(text);
        file.commit();
    });
}

QStringList XlsxOutput::write(const QString& sheetName, const QStringList& columns,
                              db::Query& query, const std::function<void()>& checkpoint,
                              const ExtraColumns* extra)
{
    QStringList warnings;
    // The extra cells are placed from query.fieldCount() on, so columns must hold one name per
    // query field for the headers to stand above their values.
    const QStringList allColumns = extra ? columns + extra->names : columns;
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        writer->addSheet(sheetName);
        for (int c = 0; c < allColumns.size(); ++c)
            writer->writeText(0, c, allColumns[c]);
        int row = 1;
        // Starts from the first row whatever position an earlier reader left the query in.
        for (query.first(); !query.eof(); query.next()) {
            QList<QStringList> extraRows = extra ? extra->rowsOf(query) : QList<QStringList>{};
            // A query row without extra rows is still written once, with its extra cells blank;
            // one with three extra rows is written three times, its own values repeated.
            if (extraRows.isEmpty())
                extraRows << QStringList{};
            for (const QStringList& cells : std::as_const(extraRows)) {
                // One check per 256 rows keeps the cost low; shorter tables meet only the check
                // before close().
                if (row % 256 == 0)
                    checkpoint();
                for (int c = 0; c < query.fieldCount(); ++c)
                    writer->writeValue(row, c, query.fieldAt(c).value());
                for (int e = 0; e < cells.size(); ++e) {
                    if (cells[e].isEmpty())
                        continue;
                    if (extra->numeric.contains(e))
                        writer->writeNumber(row, query.fieldCount() + e, cells[e].toDouble());
                    else
                        writer->writeText(row, query.fieldCount() + e, cells[e]);
                }
                ++row;
            }
        }
        checkpoint();
        writer->close();
        warnings = cutCellWarnings(*writer, displayName(path()), allColumns);
    });
    return warnings;
}

QStringList XlsxOutput::writeComparison(db::Query& query, const QList<Parameter>& parameters,
                                        const std::function<void()>& checkpoint)
{
    const QList<balance::ComparisonSheetColumn>& layout = balance::comparisonSheetColumns();
    QList<sheet::TableColumn> columns;
    QStringList fieldNames;
    // fields[c] is the query's index for layout column c; layout, columns, fields and sums all
    // share the index c. The mapping is finished before writing starts, so a missing column throws
    // with nothing written.
    QVector<int> fields;
    for (const balance::ComparisonSheetColumn& column : layout) {
        columns.append(
            {column.caption, column.band, column.amount ? QStringLiteral("#,##0.00") : QString()});
        fieldNames << column.field;
        int field = -1;
        // Case is ignored because PostgreSQL folds unquoted names to lower case. The loop runs to
        // the end, so the last of several equal names is taken.
        for (int f = 0; f < query.fieldCount(); ++f)
            if (query.fieldAt(f).name().compare(column.field, Qt::CaseInsensitive) == 0)
                field = f;
        if (field < 0)
            throw Error(QStringLiteral("the comparison has no column %1").arg(column.field));
        fields.append(field);
    }

    QStringList warnings;
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        sheet::TableSheet data(*writer, balance::comparisonSheetBands(), columns);
        data.start(QStringLiteral("Comparação"), query.recordCount());
        // Totals from the server's exact decimals, as the grid's footer adds them.
        std::vector<core::DecimalSum> sums(size_t(fields.size()));
        QVariantList values;
        int row = 0;
        for (query.first(); !query.eof(); query.next(), ++row) {
            // Rows count from 0 here, so the first check comes before the 256th row.
            if (row % 256 == 255)
                checkpoint();
            values.clear();
            for (int c = 0; c < fields.size(); ++c) {
                const db::Field field = query.fieldAt(fields[c]);
                values.append(field.value());
                // Adds the decimal text rather than the double, so that rounding does not pile up:
                // as doubles, 0.1 + 0.2 is already not exactly 0.3. Only the finished total
                // becomes a double.
                if (layout[c].amount)
                    sums[size_t(c)].add(field.asString());
            }
            data.addRow(values);
        }
        // The first column carries the row count, amount columns their sums, and the others an
        // empty value.
        QVariantList totals;
        for (int c = 0; c < fields.size(); ++c)
            totals.append(c == 0 ? QVariant(qint64(row))
                          : layout[c].amount
                              ? QVariant(sums[size_t(c)].total().toString().toDouble())
                              : QVariant());
        data.finish(totals);

        sheet::TableSheet about(
            *writer, {},
            {{QStringLiteral("Parâmetro"), -1, {}}, {QStringLiteral("Valor"), -1, {}}});
        about.start(QStringLiteral("Parâmetros"), int(parameters.size()));
        for (const Parameter& parameter : parameters)
            about.addRow({parameter.first, parameter.second});
        about.finish({});
        checkpoint();
        writer->close();
        warnings = cutCellWarnings(*writer, displayName(path()), fieldNames);
    });
    return warnings;
}

QList<XlsxOutput::Parameter> comparisonParameters(db::Connection& connection,
                                                  const ReportOptions& options, int rows)
{
    // The texts for company, branches, entity and accounts come from the echoes; the other entries
    // are taken from the options, the row count and the clock.
    const conference::ConferenceEchoes e = echoesOf(connection, options);
    const balance::BalanceParameters& p = options.parameters;
    // Only layout "S" reads "Somente Saldos"; any other value reads "Detalhado". "Gerado em" is
    // the moment of this call, not of the query.
    return {
        {QStringLiteral("Empresa"), e.empresa},
        {QStringLiteral("Filiais"), e.filiais},
        {QStringLiteral("Data inicial"), p.dataInicial},
        {QStringLiteral("Data final"), p.dataFinal},
        {QStringLiteral("Data base"), p.dataBase},
        {QStringLiteral("Clientes"), yesNo(p.cliente)},
        {QStringLiteral("Fornecedores"), yesNo(p.fornecedor)},
        {QStringLiteral("Entidade"), e.entidade},
        {QStringLiteral("Contas contábeis"), e.contas},
        {QStringLiteral("Espécies de título"), joined(options.kinds, QStringLiteral("<Todas>"))},
        {QStringLiteral("Incluir títulos de origem adiantamento"), yesNo(p.adiantamento)},
        {QStringLiteral("Incluir entidade sem movimentação no período"),
         yesNo(p.favorecidoSemSaldo)},
        {QStringLiteral("Incluir conta corrente frete venda"), yesNo(p.contaCorrenteEntidade)},
        {QStringLiteral("Somente com status DIF"), yesNo(p.statusDif)},
        {QStringLiteral("Layout"), p.layout == QLatin1String("S") ? QStringLiteral("Somente Saldos")
                                                                  : QStringLiteral("Detalhado")},
        {QStringLiteral("Linhas"), qint64(rows)},
        {QStringLiteral("Gerado em"), QDateTime::currentDateTime()},
    };
}

} // namespace finctb::tools
