/*
 * Checks that a run's outputs are different files, opens them, fills them as CSV or workbook, and
 * builds the list of search settings shown on the workbook's second sheet. checkDistinctOutputs()
 * compares the output options before writing. An OutputFile then opens its file on construction, a
 * write method fills it, and publish() is a separate, later call. Bad paths found while checking
 * or opening raise UsageError, while failures during writing or publishing go through writing()
 * and raise Error with the file's name. The workbook writers return warnings about shortened cells
 * instead of failing.
 */
#include "ReportOutput.h"

#include "CauseColumns.h"
#include "ConferencePdf.h"
#include "ReadableTable.h"
#include "ReportOptions.h"

#include "balance/ComparisonColumns.h"
#include "balance/UnlistedRows.h"
#include "platform/report/Dataset.h"
#include "platform/sheet/SheetWriter.h"
#include "platform/sheet/TableSheet.h"

#include <QList>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace finctb::tools {

namespace {

// What a name ends in: the file itself when it exists, else its folder and the name in it.
struct Identity
{
    // An inode number is unique only within its device, so both are needed to tell two files
    // apart.
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name; // empty when the file exists
    // The name takes part in the comparison: two files still to be created in one folder share the
    // folder's node and differ only here.
    bool operator==(const Identity&) const = default;
};

// Tries three steps in turn: the path itself, the target it resolves to, then that target's folder
// plus the file name. Hard links and different spellings of one existing file therefore give equal
// identities.
Identity identityOf(const QByteArray& path)
{
    struct stat node;
    // What exists is known by its node, whatever the way to it (/dev/stdout and
    // /proc/self/fd/1 lead to the process's standard output, a pipe included).
    if (::stat(path.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, {}};
    const QByteArray target = core::ReplacingFile::finalTarget(path);
    if (::stat(target.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, {}};
    // For "/data/out.csv" the slash is at 5, which gives folder "/data" and name "out.csv". For
    // "/out.csv" it is at 0, where left(0) would be an empty path, so the root is named outright.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : target.left(slash);
    if (::stat(folder.constData(), &node) == 0)
        return {node.st_dev, node.st_ino, target.mid(slash + 1)};
    return {0, 0, target}; // the folder is missing: opening it fails later anyway
}

// "-": what the process's standard output is (a file the shell opened for `> out`, a
// pipe, a terminal), so that a named output that is the same file is found.
Identity standardOutput()
{
    struct stat node;
    if (::fstat(STDOUT_FILENO, &node) == 0)
        return {node.st_dev, node.st_ino, {}};
    // Reached when descriptor 1 cannot be examined, for example because it is closed. The name "-"
    // still makes two outputs to "-" compare equal.
    return {0, 0, "-"};
}

// Finds the option by the address of the field, not by its text, since two options may hold the
// same text. The pointer must point into this same options object; a pointer to neither of the
// first two fields is reported as --pdf.
QString optionOf(const ReportOptions& options, const QByteArray* path)
{
    if (path == &options.csvPath)
        return QStringLiteral("--csv");
    if (path == &options.xlsxPath)
        return QStringLiteral("--xlsx");
    return QStringLiteral("--pdf");
}

// Turns a zero-based column into spreadsheet letters. There is no zero digit, hence the n - 1 in
// both places: column 0 gives "A", 25 gives "Z", 26 gives "AA", and 27 (n = 28) gives "B", then n
// = 1 puts "A" in front: "AB".
QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QStringList cutCellWarnings(const sheet::SheetWriter& writer, const QString& path,
                            const QStringList& columns)
{
    QStringList warnings;
    // The writer counts rows and columns from zero; the message shows them as the spreadsheet
    // program does, so row 0 is reported as row 1. value() gives an empty caption for a column
    // beyond the list instead of failing.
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

// Compares each output given with those before it, so "--csv out.x --pdf ./out.x" is refused
// although the texts differ. Options left empty take no part.
void checkDistinctOutputs(const ReportOptions& options)
{
    QList<std::pair<const QByteArray*, Identity>> seen;
    // The list holds pointers to the fields themselves; optionOf() needs those addresses to name
    // the option.
    for (const QByteArray* path : {&options.csvPath, &options.xlsxPath, &options.pdfPath}) {
        if (path->isEmpty())
            continue;
        Identity identity;
        try {
            identity = *path == "-" ? standardOutput() : identityOf(*path);
        } catch (const core::FileError& e) {
            throw UsageError(
                QStringLiteral("cannot write %1: %2").arg(displayName(*path), e.reason()));
        }
        for (const auto& [other, otherIdentity] : std::as_const(seen)) {
            if (!(otherIdentity == identity))
                continue;
            // "-" and a name: say which file standard output is.
            const QByteArray* named = *path == "-" ? other : path;
            throw UsageError(
                QStringLiteral("%1 and %2 name the same file (%3)")
                    .arg(optionOf(options, other), optionOf(options, path),
                         *named != "-" && (*path == "-" || *other == "-")
                             ? displayName(*named) + QStringLiteral(" is standard output")
                             : displayName(*path)));
        }
        seen.append({path, identity});
    }
}

core::ReplacingFile OutputFile::open(const QByteArray& path, core::ReplacingFile::Waiter waiter)
{
    struct stat node;
    if (path != "-" && ::stat(path.constData(), &node) == 0 && S_ISDIR(node.st_mode))
        throw UsageError(QStringLiteral("cannot write %1: it is a folder").arg(displayName(path)));
    // Turns a failure to open into a UsageError, so it counts as refused input, unlike the Error
    // that writing() raises later.
    try {
        return core::ReplacingFile(core::ReplacingFile::NativeName{path}, std::move(waiter));
    } catch (const core::FileError& e) {
        throw UsageError(QStringLiteral("cannot write %1: %2").arg(displayName(path), e.reason()));
    }
}

OutputFile::OutputFile(const QByteArray& nativePath, core::ReplacingFile::Waiter waiter)
    : path_(nativePath), file_(open(nativePath, std::move(waiter)))
{
    // Separates finishing the content from publishing it, which waits for the caller's publish().
    file_.deferPublishing();
}

// Runs one step on the file and puts the output's name in front of its failure. Exceptions of
// other types pass through unchanged.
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
    writing([](core::ReplacingFile& file) { file.publish(); });
}

void CsvOutput::write(const QByteArray& text)
{
    writing([&](core::ReplacingFile& file) {
        file.write(text);
        file.commit();
    });
}

// Writes the headings in row 0 and the data from row 1. A source row for which extra gives three
// rows is written three times with the same fields and different extra cells; one with none is
// written once with those cells blank.
QStringList XlsxOutput::write(const QString& sheetName, const QStringList& columns,
                              report::Dataset& rows, const std::function<void()>& checkpoint,
                              const ExtraColumns* extra)
{
    // Filled from inside the callback, because writing() hands back no result.
    QStringList warnings;
    const QStringList allColumns = extra ? columns + extra->names : columns;
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        writer->addSheet(sheetName);
        for (int c = 0; c < allColumns.size(); ++c)
            writer->writeText(0, c, allColumns[c]);
        int row = 1;
        // Counts rows of the dataset, while row counts rows of the sheet; they drift apart once a
        // source row is repeated, and rowsOf() takes the former.
        int source = 0;
        const int fields = rows.fieldCount();
        for (rows.first(); !rows.eof(); rows.next(), ++source) {
            QList<QStringList> extraRows = extra ? extra->rowsOf(source) : QList<QStringList>{};
            if (extraRows.isEmpty())
                extraRows << QStringList{};
            for (const QStringList& cells : std::as_const(extraRows)) {
                if (row % 256 == 0)
                    checkpoint();
                for (int c = 0; c < fields; ++c)
                    writer->writeValue(row, c, rows.value(c));
                for (int e = 0; e < cells.size(); ++e) {
                    if (cells[e].isEmpty())
                        continue;
                    if (extra->numeric.contains(e))
                        writer->writeNumber(row, fields + e, cells[e].toDouble());
                    else
                        writer->writeText(row, fields + e, cells[e]);
                }
                ++row;
            }
        }
        // Gives a result too short to reach row 256 at least one checkpoint before the file is
        // closed.
        checkpoint();
        writer->close();
        warnings = cutCellWarnings(*writer, displayName(path()), allColumns);
    });
    return warnings;
}

QStringList XlsxOutput::writeComparison(const balance::ComparisonResult& result,
                                        const QStringList& titleLines,
                                        const QList<Parameter>& parameters,
                                        const std::function<void()>& checkpoint)
{
    // The table returned is a temporary that lives until this whole statement ends, so the
    // reference stays valid during the write.
    return writeTable(QStringLiteral("Comparação"), *comparisonTable(result, nullptr), titleLines,
                      parameters, checkpoint);
}

QStringList XlsxOutput::writeTable(const QString& sheetName, const ReadableTable& table,
                                   const QStringList& titleLines,
                                   const QList<Parameter>& parameters,
                                   const std::function<void()>& checkpoint)
{
    QList<sheet::TableColumn> columns;
    QStringList captions;
    QList<int> amounts;
    for (int c = 0; c < table.columns().size(); ++c) {
        const ReadableTable::Column& column = table.columns()[c];
        columns.append(
            {column.caption, column.band,
             column.amount ? balance::ComparisonColumns::workbookAmountFormat() : QString()});
        captions << table.qualifiedCaption(c);
        if (column.amount)
            amounts << c;
    }
    // An amount's exact text becomes the number the spreadsheet program adds.
    const auto numbers = [&amounts](QVariantList cells) {
        for (int c : amounts)
            if (!cells[c].isNull())
                cells[c] = cells[c].toString().toDouble();
        return cells;
    };

    QStringList warnings;
    writing([&](core::ReplacingFile& file) {
        auto writer = sheet::SheetWriter::create(sheet::SheetFormat::Xlsx, file);
        sheet::TableSheet data(*writer, table.bands(), columns);
        data.setTitleLines(titleLines);
        data.setLandscapeFitToWidth(true);
        data.start(sheetName, table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row) {
            if (row % 256 == 255)
                checkpoint();
            data.addRow(numbers(table.row(row)));
        }
        QList<sheet::SummaryRow> sums = table.summaryRows();
        // The totals need the same conversion as the rows, or they would stay text.
        for (sheet::SummaryRow& sum : sums)
            sum.values = numbers(sum.values);
        data.finish(sums);

        sheet::TableSheet about(
            *writer, {},
            {{QStringLiteral("Parâmetro"), -1, {}}, {QStringLiteral("Valor"), -1, {}}});
        about.start(QStringLiteral("Parâmetros"), int(parameters.size()));
        for (const Parameter& parameter : parameters)
            about.addRow({parameter.first, parameter.second});
        about.finish(QVariantList{});
        checkpoint();
        writer->close();
        warnings = cutCellWarnings(*writer, displayName(path()), captions);
    });
    return warnings;
}

namespace {

// The search of a run and the rows it wrote, for the "Parâmetros" sheet.
QList<XlsxOutput::Parameter> searchParameters(db::Connection& connection,
                                              const ReportOptions& options, int rows)
{
    const layouts::ConferenceEchoes e = echoesOf(connection, options);
    const balance::BalanceParameters& p = options.parameters;
    // The order matters: detailParameters() replaces the second entry from the end, so "Linhas"
    // and "Gerado em" must stay last. It also removes "Layout" and "Entidade" by their exact
    // captions.
    QList<XlsxOutput::Parameter> parameters{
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
        {QStringLiteral("Incluir saldos contábeis sem título financeiro"),
         yesNo(options.ledgerOnlyBalances)},
        {QStringLiteral("Incluir conta corrente frete venda"), yesNo(p.contaCorrenteEntidade)},
        {QStringLiteral("Somente com status DIF"), yesNo(p.statusDif)},
        {QStringLiteral("Layout"), p.layout == QLatin1String("S") ? QStringLiteral("Somente Saldos")
                                                                  : QStringLiteral("Detalhado")},
        {QStringLiteral("Linhas"), qint64(rows)},
        {QStringLiteral("Gerado em"), QDateTime::currentDateTime()},
    };
    return parameters;
}

} // namespace

QList<XlsxOutput::Parameter> comparisonParameters(db::Connection& connection,
                                                  const ReportOptions& options,
                                                  const balance::ComparisonResult& result)
{
    QList<XlsxOutput::Parameter> parameters = searchParameters(connection, options, result.size());
    // Each line becomes an entry of its own under the same caption, so captions are not unique in
    // this list.
    for (const QString& line : balance::leftOutLines(result.leftOut()))
        parameters.append({QString::fromUtf8("Não listado"), line});
    return parameters;
}

// Adapts the common list to a single counterpart. options.detail must be set, since it is
// dereferenced without a check.
QList<XlsxOutput::Parameter> detailParameters(db::Connection& connection,
                                              const ReportOptions& options, int rows)
{
    QList<XlsxOutput::Parameter> parameters = searchParameters(connection, options, rows);
    // The comparison's layout is no business of the detail's; its code and side are.
    parameters.removeIf([](const XlsxOutput::Parameter& p) {
        return p.first == QLatin1String("Layout") || p.first == QLatin1String("Entidade");
    });
    const QString kind = options.kind == QLatin1String("C")   ? QStringLiteral("Cliente")
                         : options.kind == QLatin1String("F") ? QStringLiteral("Fornecedor")
                                                              : QStringLiteral("Ambos");
    // Prepended in reverse, so that "Código" ends up first and "Tipo" second.
    parameters.prepend({QStringLiteral("Tipo"), kind});
    parameters.prepend({QStringLiteral("Código"), *options.detail});
    // Swaps "Linhas" for "Documentos" by position: 18 entries less two removed plus two prepended
    // leave 18, and index 16 is the one before "Gerado em".
    parameters.replace(int(parameters.size()) - 2, {QStringLiteral("Documentos"), qint64(rows)});
    return parameters;
}

} // namespace finctb::tools
