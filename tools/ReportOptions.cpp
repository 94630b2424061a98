/*
 * Turns the command line of the report tool into a ReportOptions, or throws UsageError with a
 * message that says what is wrong. parseReportOptions() works in two passes: it first walks the
 * arguments, mostly by running a setter found by the option's name, then checks which options go
 * together and fills in what depends on several of them. Arguments are kept as bytes until a
 * setter wants text, so that file names and the connection string pass through unchanged.
 * Unchecked text echoed in a message goes through shownValue(), which cuts and escapes it.
 */
#include "ReportOptions.h"

#include "balance/StatementRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace finctb::tools {

namespace {

// YYYY-MM-DD, or DD/MM/YYYY as the windows show dates.
QDate parseDate(const QString& option, const QString& text)
{
    // The patterns fix the shape before QDate reads it, with two-digit days and months and a
    // four-digit year: 1/3/2025 is refused, 01/03/2025 is 1 March.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression local(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    QDate date;
    if (iso.match(text).hasMatch())
        date = QDate::fromString(text, Qt::ISODate);
    else if (local.match(text).hasMatch())
        date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // Catches both a text of neither shape, which leaves the date null, and one of the right shape
    // that is no day, such as 31/02/2025.
    if (!date.isValid())
        throw UsageError(QStringLiteral("%1: '%2' is not a date YYYY-MM-DD or DD/MM/YYYY")
                             .arg(option, shownValue(text)));
    return date;
}

// Accepts an optional minus and 1 to 15 digits, with no plus sign, blanks or empty text. Fifteen
// digits fit a qint64 and also a double without rounding (999999999999999 is below 2^53), which
// the company and entity codes rely on, since they are stored as doubles.
qint64 parseWhole(const QString& option, const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^-?\\d{1,15}$"));
    if (!shape.match(text).hasMatch())
        throw UsageError(
            QStringLiteral("%1: '%2' is not a whole number").arg(option, shownValue(text)));
    return text.toLongLong();
}

// Returns the items as text, trimmed and checked: "0, 1" gives "0" and "1". Leading zeros and
// duplicates are kept. An empty item, as in "1,,2" or in an empty value, is refused by
// parseWhole(), so the list is never empty.
QStringList parseList(const QString& option, const QString& text)
{
    QStringList items = text.split(u',');
    for (QString& item : items) {
        item = item.trimmed();
        parseWhole(option, item);
    }
    return items;
}

// The conversion cannot fail, because parseList() has already held each item to what parseWhole()
// accepts.
QList<qint64> parseNumbers(const QString& option, const QString& text)
{
    QList<qint64> numbers;
    for (const QString& item : parseList(option, text))
        numbers << item.toLongLong();
    return numbers;
}

} // namespace

// Returns the first day of the month, so 03/2025 and 2025-03 both give 1 March 2025.
QDate parseMonth(const QString& option, const QString& text)
{
    static const QRegularExpression local(QStringLiteral("^(\\d{2})/(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    // When neither pattern matches, the zeros stay and make an invalid date below, so a wrong
    // shape and a wrong month share one message.
    int year = 0, month = 0;
    if (const QRegularExpressionMatch m = local.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        year = m.captured(2).toInt();
    } else if (const QRegularExpressionMatch n = iso.match(text); n.hasMatch()) {
        year = n.captured(1).toInt();
        month = n.captured(2).toInt();
    }
    const QDate first(year, month, 1);
    // Month 13 or 00 makes the date invalid; years before 1900 would be valid dates and need their
    // own test.
    if (!first.isValid() || year < 1900)
        throw UsageError(QStringLiteral("%1: '%2' is not a month MM/AAAA or AAAA-MM")
                             .arg(option, shownValue(text)));
    return first;
}

// Makes a value fit for one line of a message. `limit` counts characters of the value, the
// ellipsis included; an escape such as \x1b or a surrogate pair counts as one, so the returned
// string can hold more than `limit` code units.
QString shownValue(const QString& value, int limit)
{
    QString shown;
    int characters = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The last place goes to the ellipsis only when more text follows: with a limit of 5,
        // "abcde" is shown whole and "abcdefg" becomes "abcd…".
        if (characters == limit - 1 && i + 1 < value.size()) {
            shown += u'…';
            break;
        }
        const QChar c = value[i];
        const char32_t code = c.unicode();
        // A valid pair is copied whole and i moves past its low half, so the cut never falls
        // inside it. It has to be tested first: a surrogate that gets past this test stands alone
        // and is escaped further down.
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            shown += c;
            shown += value[++i];
        } else if (code == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (code == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (code == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (code < 0x20 || (code >= 0x7f && code < 0xa0)) {
            // Covers the remaining C0 controls, DEL and the C1 range up to 0x9f, padded to two hex
            // digits: an escape character is shown as \x1b and cannot act on the terminal.
            shown += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        } else if (c.category() == QChar::Other_Format || c.isSurrogate() || code == 0x2028 ||
                   code == 0x2029) {
            // Direction overrides, invisible characters, line separators.
            shown += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
        ++characters;
    }
    return shown;
}

// The name of an output for messages: decoded for reading, escaped, and shortened in the middle.
// It is for display and does not lead back to the file, whose bytes stay in the options.
QString displayName(const QByteArray& nativeName)
{
    // "-" is the command line's sign for standard output, so a message says that instead of a
    // dash.
    if (nativeName == "-")
        return QStringLiteral("standard output");
    // Long enough for any sensible path; the end (the file's own name) stays in sight.
    constexpr int kLimit = 240;
    const QString name = QFile::decodeName(nativeName);
    // Escapes the whole name without cutting, since shownValue() cuts at the end, where the file's
    // own name is.
    const QString shown = shownValue(name, std::numeric_limits<int>::max());
    if (shown.size() <= kLimit)
        return shown;
    // 119 units from the start, the ellipsis and 120 from the end make exactly the 240 of kLimit.
    return shown.left(kLimit / 2 - 1) + u'…' + shown.right(kLimit / 2);
}

// The help text. It repeats ranges and rules that parseReportOptions() enforces, such as 0 to 8
// for --connections, so a change there needs one here. The list of statement names is taken from
// the registry when the text is built and needs no upkeep.
QString reportUsage()
{
    return QStringLiteral(
               "usage: finctb-report --db CONNINFO --company N --branches 0,1 --from DATE --to "
               "DATE "
               "[--base DATE] [--no-clients] [--no-suppliers] [--entity N] [--accounts A,B] "
               "[--kinds K,L] [--advance] [--without-movement] [--ledger-only-balances] "
               "[--only-dif] [--layout D|S] "
               "[--no-freight] [--detail CODE [--kind C|F]] [--causes] [--timeout SECONDS] "
               "[--connections N] [--compare-with-last-close] "
               "[--csv FILE|-] [--csv-excel] [--xlsx FILE] [--pdf FILE|-]\n"
               "Writes the balance comparison, or with --detail the divergence detail of the "
               "client "
               "or supplier CODE, as CSV, as an .xlsx workbook, or both; --pdf prints the "
               "conference "
               "report (the detailed layout, or the balances-only one with --layout S) to a PDF "
               "file. --entity N limits the comparison to the client or supplier N; --entity 0, "
               "as without it, means every client and supplier. "
               "The CSV is for programs: column names, commas, decimal points, ISO dates; with "
               "--csv-excel it is for a spreadsheet program set to Portuguese: a UTF-8 byte-order "
               "mark, semicolons, decimal commas and dates as dd/mm/yyyy, and a text that starts "
               "with =, +, -, @, a tab or a carriage return gets a leading apostrophe, so that "
               "the spreadsheet program shows it as text instead of running it as a formula "
               "(numbers stay numbers); the CSV for programs keeps every value as it is. The "
               "workbook writes every text as a text cell, never a formula. The workbook of the "
               "comparison has the search's lines above the consultation's band and column "
               "captions, amounts formatted, each kind's subtotal (Clientes, Fornecedores) and "
               "the net total under the rows, and a second sheet \"Parâmetros\" with the "
               "company, branches, period, base date and options that produced it. "
               "What the comparison leaves out although it differs is said on stderr and in "
               "\"Parâmetros\": counterparts without movement in the period whose balances "
               "differ (listed with --without-movement) and ledger balances that no financial "
               "title carries (listed with --ledger-only-balances, after the other rows, with "
               "zero financial figures and the cause \"Saldo contábil sem título financeiro\"). "
               "--kind C|F limits the detail to the client (C) or the supplier (F) of CODE; it is "
               "required when CODE names a client and a different supplier, which the comparison "
               "lists as two rows (TIPO Cliente and Fornecedor), each compared with its own "
               "ledger. "
               "--causes says why each divergent row differs, in the CSV and the workbook: the "
               "comparison's row once per cause (CAUSA) with the cause's parts of the opening, "
               "debit, "
               "credit and closing differences (CAUSA_ANTERIOR, CAUSA_DEBITO, CAUSA_CREDITO, "
               "CAUSA_ATUAL), the parts adding up to the row's differences, \"Não explicado\" for "
               "what no cause explains, and what the part says (OBSERVACAO: since when an opening "
               "difference has been there, \"diverge desde DD/MM/AAAA\"); rows that agree once, "
               "without a cause. With --detail it adds "
               "to each document row its causes (CAUSA) and what they say (OBSERVACAO: the "
               "ledger's "
               "date, both amounts, the other code or account). The causes: a movement without a "
               "posting, a posting without a movement, a different amount, a different date, "
               "another "
               "analytic code, an account without an analytic code or outside the selection, a "
               "title's open amount or a balance row's running balance that does not follow its "
               "movements since the day before the period, the opening balance.\n"
               "--compare-with-last-close reads the company's last close before the period (the "
               "plug-in's schema finctb, db/finctb/install) and marks each divergent row of the "
               "CSV "
               "and the workbook: FECHAMENTO_ANTERIOR (\"Fechamento anterior\") \"Nova\", or "
               "\"Conhecida desde MM/AAAA\" when it diverged in that close too (the month it "
               "began to diverge without a break), SITUACAO (\"Situação\") its latest "
               "disposition (Em análise, Ajuste solicitado, Justificada, Corrigida) and "
               "DIAS_EM_ABERTO (\"Dias em aberto\") the days from then to --to; rows that agree "
               "leave them empty. The last close's differences that no longer show follow the "
               "rows as \"Regularizada\", with their code, name, kind and latest disposition and "
               "their figures empty, so that every sum is the comparison's; stderr and "
               "\"Parâmetros\" say which close it was and how many differences are new, known "
               "and cleared. Without a close before the period every difference is new; without "
               "the schema the run is refused (exit 2).\n"
               "At least one of --csv, --xlsx and --pdf; a device or a named pipe is written into, "
               "\"-\" is standard output, a symbolic link is written through to its target. A file "
               "is replaced only by a complete one: a run that fails or is stopped leaves the "
               "files "
               "it would have written as they were. A text longer than a spreadsheet cell holds "
               "(32767 characters) is cut in the workbook, with a warning on stderr naming the row "
               "and column. A named pipe is opened once a reader opens it; the wait ends with a "
               "stopping signal or, with --timeout, after that many seconds (exit 1). A run killed "
               "by SIGKILL or a power failure may leave a temporary .NAME.XXXXXXXX.tmp beside "
               "NAME; the next run that writes NAME removes it, and nothing else.\n"
               "Each option is given once: an option given twice is refused, as is a value that "
               "starts with \"--\" (\"--csv --no-clients\" forgot the file name; write "
               "./--no-clients for a file of that name). A message that echoes a value cuts it "
               "after 80 characters and shows its control characters escaped (\\x1b).\n"
               "The comparison writes its key sets (the branches, accounts and kinds it selects) "
               "into the database: on a read-only server (a standby, or "
               "default_transaction_read_only) it cannot run, and says so (exit 1).\n"
               "DATE is YYYY-MM-DD or DD/MM/YYYY. --timeout SECONDS limits each statement on the "
               "server and abandons the run when the server stays silent a little longer than that "
               "(a server that stopped answering); without it the tool waits as long as the server "
               "takes.\n"
               "--connections N (0 to 8, default 2): the comparison runs in parts (each side's "
               "open balances and its movements of the period in two parts, the ledger; with 8, "
               "each side's open titles in two halves too) on N connections of the tool's own, "
               "opened like --db and sharing one snapshot of the data, the longest part first, "
               "and its last step on --db; 0 runs it as one statement on --db. When the extra "
               "connections cannot be opened it runs as one statement too. Each connection keeps "
               "one server core busy: give as many as the server has cores to spare for the "
               "run, at most 8. Measured on a 15-core server at 50,000 clients and suppliers, "
               "as a multiple of a plain scan of the rows read: a month 6.0 as one statement, "
               "3.6-3.8 on 2 connections, 2.3 on 4, 1.7-1.8 on 8; a year 5.5, 3.3-3.7, 2.1-2.2 and "
               "1.5-1.7.\n"
               "CONNINFO is a libpq connection string or URI. Keep the password out of it, where "
               "every user of the machine can read it in the process list: put it in a password "
               "file (~/.pgpass, or the file PGPASSFILE names) or a service file entry "
               "(\"service=NAME\", from ~/.pg_service.conf or PGSERVICEFILE).\n"
               "Exit status:\n"
               "  0    done\n"
               "  1    failed: the database refused or lost the connection, a statement ran out of "
               "--timeout, the server is read-only, nobody read a named pipe within --timeout, or "
               "an output could not be written to the end (disk full, device error)\n"
               "  2    refused before anything was written: a bad option or value, an unknown or "
               "forbidden company, branch, client or supplier, an option given twice, two outputs "
               "naming one file (standard output included, as \"-\" or /dev/stdout), an "
               "output that cannot be created (missing folder, no permission, a folder), a "
               "database without the schema finctb for --compare-with-last-close or "
               "--close-report, a month that the company never closed\n"
               "  3    nothing to print: --pdf of an empty result (no file is written; CSV and "
               "workbooks of an empty result are written with their header)\n"
               "  129  stopped by SIGHUP, 130 by SIGINT, 143 by SIGTERM: the running statement is "
               "cancelled on the server and no file is changed\n"
               "Examples:\n"
               "  finctb-report --db service=erp --company 1 --branches 0,1 --from 01/03/2025 "
               "--to 31/03/2025 --timeout 600 --csv marco.csv --pdf marco.pdf\n"
               "  finctb-report --db \"host=db.local dbname=erp user=relatorio\" --company 1 "
               "--branches 0 --from 2025-03-01 --to 2025-03-31 --detail 150 --xlsx "
               "detalhe-150.xlsx\n"
               "\n"
               "       finctb-report --print-statement[=NAME] [--explain] --db CONNINFO --company "
               "N "
               "--branches 0,1 --from YYYY-MM-DD --to YYYY-MM-DD [the options above but the "
               "outputs]\n"
               "Runs nothing: prints to standard output a psql script that does what the tool "
               "would "
               "do with the same options, for a database administrator to read or run "
               "(psql -X -d CONNINFO -f FILE): the session set-up, the key sets (the branches' ids "
               "as "
               "the tool resolves them, the accounts, the kinds), the parameters as psql variables "
               "typed as the tool binds them, then the statement as the tool sends it, with its "
               "named parameters. With parts (--connections 1 or more) the parts run first, each "
               "into a temporary table in one REPEATABLE READ transaction, and their rows become "
               "the psql variables the outer statement takes as its array parameters. =NAME prints "
               "the statement NAME instead: ") +
           balance::statementNames().join(QStringLiteral(", ")) +
           QStringLiteral(". --explain puts the statement under EXPLAIN (ANALYZE, BUFFERS).\n"
                          "\n"
                          "       finctb-report --close-report COMPANY PERIOD --db CONNINFO --pdf "
                          "FILE|- [--timeout SECONDS]\n"
                          "Prints the evidence of the company's close of the month PERIOD "
                          "(MM/AAAA or AAAA-MM), as kept in the schema finctb: its current "
                          "version (of the closes of that month under other filters, the latest "
                          "closed). The summary (company, period and base date, filters, version "
                          "and what it reopens, who closed it and when, the rows and the totals "
                          "per kind), the sign-offs (preparer, reviewer), every divergent "
                          "counterpart with its differences, its causes and what they say, the "
                          "documents behind each cause with their parts of the differences, and "
                          "the history of its notes and dispositions, then what the listing left "
                          "out although it differs. Refused (exit 2) when the company has no "
                          "close of that month or the database has no schema finctb.");
}

// Brings text arguments to the byte form and hands them to the overload that does the parsing, so
// that both follow the same rules.
ReportOptions parseReportOptions(const QStringList& arguments)
{
    QList<QByteArray> native;
    for (const QString& argument : arguments)
        native << QFile::encodeName(argument);
    return parseReportOptions(native);
}

// The first error found is thrown and nothing partial is returned. The options may come in any
// order, because checks that involve two of them wait until all arguments are read.
ReportOptions parseReportOptions(const QList<QByteArray>& arguments)
{
    ReportOptions o;
    balance::BalanceParameters& p = o.parameters;
    // Some values cannot tell "not given" from a value that was typed: --entity 0 is legal and
    // still clashes with --detail. The dates need no flag except --base, as an invalid QDate
    // already means not given.
    bool haveCompany = false, haveBranches = false, haveBase = false, haveEntity = false;

    // Values are text, but for file names and the connection string, which keep their bytes.
    QByteArray raw;
    using Setter = std::function<void(const QString& option, const QString& value)>;
    // Options that take one value. The setters capture the locals by reference and so are good
    // only within this call; those for --db and the output files ignore their text argument and
    // read `raw`, which the loop fills just before the call.
    const std::map<QString, Setter> valued{
        {QStringLiteral("--db"), [&](const QString&, const QString&) { o.conninfo = raw; }},
        {QStringLiteral("--timeout"),
         [&](const QString& k, const QString& v) {
             const qint64 seconds = parseWhole(k, v);
             // Tested as a qint64 before the cast to int: parseWhole() lets through numbers of 15
             // digits, which an int cannot hold.
             if (seconds < 1 || seconds > 86400)
                 throw UsageError(
                     QStringLiteral("%1: '%2' is not a number of seconds from 1 to 86400")
                         .arg(k, shownValue(v)));
             o.timeoutSeconds = int(seconds);
         }},
        {QStringLiteral("--connections"),
         [&](const QString& k, const QString& v) {
             const qint64 count = parseWhole(k, v);
             // 0 is allowed and means one statement without extra connections; a negative count
             // passes parseWhole() and is stopped here.
             if (count < 0 || count > 8)
                 throw UsageError(
                     QStringLiteral("%1: '%2' is not a number from 0 to 8").arg(k, shownValue(v)));
             o.partConnections = int(count);
         }},
        {QStringLiteral("--company"),
         [&](const QString& k, const QString& v) {
             // Exact as a double, because parseWhole() takes no more than 15 digits.
             p.codigoEmpresa = static_cast<double>(parseWhole(k, v));
             haveCompany = true;
         }},
        {QStringLiteral("--branches"),
         [&](const QString& k, const QString& v) {
             // Kept as text, unlike the accounts and kinds, which become numbers; parseList() has
             // still checked that each is a whole number.
             o.branchCodes = parseList(k, v);
             haveBranches = true;
         }},
        {QStringLiteral("--from"),
         [&](const QString& k, const QString& v) { p.dataInicial = parseDate(k, v); }},
        {QStringLiteral("--to"),
         [&](const QString& k, const QString& v) { p.dataFinal = parseDate(k, v); }},
        {QStringLiteral("--base"),
         [&](const QString& k, const QString& v) {
             p.dataBase = parseDate(k, v);
             // Noted so that the default, the end of the period, is filled in only after --to has
             // been read, wherever it stands on the line.
             haveBase = true;
         }},
        {QStringLiteral("--entity"),
         [&](const QString& k, const QString& v) {
             p.codigoFavorecido = static_cast<double>(parseWhole(k, v));
             haveEntity = true;
         }},
        {QStringLiteral("--accounts"),
         [&](const QString& k, const QString& v) { o.accounts = parseNumbers(k, v); }},
        {QStringLiteral("--kinds"),
         [&](const QString& k, const QString& v) { o.kinds = parseNumbers(k, v); }},
        {QStringLiteral("--layout"),
         [&](const QString& k, const QString& v) {
             // The comparison minds letter case, so "d" is refused like any other text.
             if (v != QLatin1String("D") && v != QLatin1String("S"))
                 throw UsageError(
                     QStringLiteral("%1: '%2' is neither D nor S").arg(k, shownValue(v)));
             p.layout = v;
         }},
        {QStringLiteral("--detail"),
         [&](const QString& k, const QString& v) {
             o.detail = parseWhole(k, v);
             // Zero is refused because the code ends up in codigoFavorecido, where 0 means every
             // client and supplier.
             if (*o.detail == 0)
                 throw UsageError(QStringLiteral("%1: 0 names no client or supplier").arg(k));
         }},
        {QStringLiteral("--kind"),
         [&](const QString& k, const QString& v) {
             if (v != QLatin1String("C") && v != QLatin1String("F"))
                 throw UsageError(
                     QStringLiteral("%1: '%2' is neither C nor F").arg(k, shownValue(v)));
             // Only stored here; what it does to the client and supplier switches is settled after
             // the loop, when --no-clients and --no-suppliers are known.
             o.kind = v;
         }},
        {QStringLiteral("--csv"), [&](const QString&, const QString&) { o.csvPath = raw; }},
        {QStringLiteral("--xlsx"), [&](const QString&, const QString&) { o.xlsxPath = raw; }},
        {QStringLiteral("--pdf"), [&](const QString&, const QString&) { o.pdfPath = raw; }},
    };
    // Options without a value. An option must be in only one of the two tables, since the loop
    // looks here first and would then take the value as the next option.
    const std::map<QString, std::function<void()>> switches{
        {QStringLiteral("--no-clients"), [&] { p.cliente = false; }},
        {QStringLiteral("--no-suppliers"), [&] { p.fornecedor = false; }},
        {QStringLiteral("--advance"), [&] { p.adiantamento = true; }},
        {QStringLiteral("--without-movement"), [&] { p.favorecidoSemSaldo = true; }},
        {QStringLiteral("--ledger-only-balances"), [&] { o.ledgerOnlyBalances = true; }},
        {QStringLiteral("--only-dif"), [&] { p.statusDif = true; }},
        {QStringLiteral("--no-freight"), [&] { p.contaCorrenteEntidade = false; }},
        {QStringLiteral("--print-statement"), [&] { o.printStatement = true; }},
        {QStringLiteral("--explain"), [&] { o.explain = true; }},
        {QStringLiteral("--csv-excel"), [&] { o.csvExcel = true; }},
        {QStringLiteral("--causes"), [&] { o.causes = true; }},
        {QStringLiteral("--compare-with-last-close"), [&] { o.compareWithLastClose = true; }},
    };

    // An option given twice is refused rather than the last one taken: a repeated option is
    // most often one whose value was forgotten, or a script's two intentions.
    std::set<QString> given;
    // insert() reports through `second` whether the name was new, so one call both tests and
    // records it. The set is used again below to see what came along with --close-report.
    const auto once = [&given](const QString& option) {
        if (!given.insert(option).second)
            throw UsageError(QStringLiteral("%1 is given twice").arg(option));
    };
    // The body moves i forward over the values it consumes, so each turn starts at an option.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The decoded text serves to recognise the option; values are fetched again from
        // `arguments` as bytes.
        const QString arg = QString::fromLocal8Bit(arguments[i]);
        static const QString printNamed = QStringLiteral("--print-statement=");
        // Both spellings are recorded under the bare name, so "--print-statement
        // --print-statement=NAME" counts as given twice.
        if (arg.startsWith(printNamed) || arg == QLatin1String("--print-statement"))
            once(QStringLiteral("--print-statement"));
        else if (switches.count(arg) || valued.count(arg))
            once(arg);
        // Handled apart from the tables because it takes two values. For the same reason it calls
        // once() itself: neither table lists it.
        if (arg == QLatin1String("--close-report")) {
            once(arg);
            // Two more arguments must follow: with i = 0 and the list "--close-report 1 03/2025",
            // 2 >= 3 is false and the parsing goes on; without the period, 2 >= 2 refuses it.
            if (i + 2 >= arguments.size())
                throw UsageError(QStringLiteral("--close-report needs a company and a period"));
            const QString company = QString::fromLocal8Bit(arguments[++i]);
            const QString period = QString::fromLocal8Bit(arguments[++i]);
            // The same rule as for one-value options. The company is looked at first, so when both
            // are options the message speaks of the company.
            for (const QString& value : {company, period})
                if (value.startsWith(QLatin1String("--")))
                    throw UsageError(QStringLiteral("--close-report: '%1' is an option, not a %2")
                                         .arg(shownValue(value), value == company
                                                                     ? QStringLiteral("company")
                                                                     : QStringLiteral("period")));
            // A braced list is evaluated from left to right, so a bad company is reported before a
            // bad period.
            o.closeReport = CloseReportRequest{parseWhole(arg, company), parseMonth(arg, period)};
        } else if (arg.startsWith(printNamed)) {
            o.printStatement = true;
            o.statementName = arg.mid(printNamed.size());
            // An unknown name is refused at once, with the registered names listed, so what
            // follows can count on statementName being empty or known.
            if (!balance::findStatement(o.statementName))
                throw UsageError(
                    QStringLiteral("--print-statement: no statement '%1'; the statements: %2")
                        .arg(shownValue(o.statementName),
                             balance::statementNames().join(QStringLiteral(", "))));
        } else if (const auto s = switches.find(arg); s != switches.end()) {
            s->second();
        } else if (const auto v = valued.find(arg); v != valued.end()) {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
            // Set before the setter runs and kept as bytes, so that a path which is not valid text
            // in the locale still names the same file.
            raw = arguments[++i];
            // "--csv --no-clients" is a forgotten value, not a file named "--no-clients" (a
            // name like that is written "./--no-clients").
            if (raw.startsWith("--"))
                throw UsageError(QStringLiteral("%1: '%2' is an option, not a %3")
                                     .arg(arg, shownValue(QString::fromLocal8Bit(raw)),
                                          arg == QLatin1String("--csv") ||
                                                  arg == QLatin1String("--xlsx") ||
                                                  arg == QLatin1String("--pdf")
                                              ? QStringLiteral("file name")
                                              : QStringLiteral("value")));
            // The text form is for setters that parse. A single dash passes the test above, which
            // lets "--csv -" and negative numbers through.
            v->second(arg, QString::fromLocal8Bit(raw));
        } else {
            // Words that stand alone end here too, since the tool takes no arguments without an
            // option.
            throw UsageError(QStringLiteral("unknown option '%1'").arg(shownValue(arg)));
        }
    }

    // A separate mode with its own short list of companions. `given` holds the options as typed,
    // so even one that repeats a default is refused.
    if (o.closeReport) {
        // The close says its own search: only where to read it and where to print it.
        for (const QString& option : given)
            if (option != QLatin1String("--close-report") && option != QLatin1String("--db") &&
                option != QLatin1String("--pdf") && option != QLatin1String("--timeout"))
                throw UsageError(
                    QStringLiteral("--close-report takes only --db, --pdf and --timeout, not %1")
                        .arg(option));
        // Tests the value, not whether the option was typed, so --db with an empty text is refused
        // as well.
        if (o.conninfo.isEmpty())
            throw UsageError(QStringLiteral("--db is required"));
        if (o.pdfPath.isEmpty())
            throw UsageError(QStringLiteral("--close-report writes its PDF with --pdf FILE"));
        // Leaves before the checks of a search, which would ask for a company, branches and dates.
        // The parameters keep their initial values and must not be read as a search in this mode.
        return o;
    }
    if (o.explain && !o.printStatement)
        throw UsageError(QStringLiteral("--explain goes with --print-statement"));
    if (o.conninfo.isEmpty())
        throw UsageError(QStringLiteral("--db is required"));
    if (!haveCompany)
        throw UsageError(QStringLiteral("--company is required"));
    if (!haveBranches)
        throw UsageError(QStringLiteral("--branches is required"));
    // An invalid date can only mean that the option is absent, because parseDate() throws on a bad
    // one.
    if (!p.dataInicial.isValid())
        throw UsageError(QStringLiteral("--from is required"));
    if (!p.dataFinal.isValid())
        throw UsageError(QStringLiteral("--to is required"));
    const bool hasOutput = !o.csvPath.isEmpty() || !o.xlsxPath.isEmpty() || !o.pdfPath.isEmpty();
    // This test and the next make the two modes exclusive: a run either prints a statement or has
    // at least one output, never both and never neither.
    if (o.printStatement && hasOutput)
        throw UsageError(QStringLiteral("--print-statement writes its script to standard output, "
                                        "without --csv, --xlsx or --pdf"));
    if (!o.printStatement && !hasOutput)
        throw UsageError(QStringLiteral("--csv, --xlsx or --pdf is required"));
    // A PDF alone does not satisfy it: causes are written as columns of the CSV and the workbook.
    if (o.causes && (o.printStatement || (o.csvPath.isEmpty() && o.xlsxPath.isEmpty())))
        throw UsageError(QStringLiteral("--causes goes with --csv or --xlsx"));
    if (!o.pdfPath.isEmpty() && o.detail)
        throw UsageError(QStringLiteral("--pdf prints the comparison, not a --detail"));
    // Needs a CSV or workbook of the comparison itself; a PDF may be asked for beside them but
    // does not suffice.
    if (o.compareWithLastClose &&
        (o.printStatement || o.detail || (o.csvPath.isEmpty() && o.xlsxPath.isEmpty())))
        throw UsageError(
            QStringLiteral("--compare-with-last-close goes with the comparison's --csv or --xlsx"));
    if (o.csvExcel && o.csvPath.isEmpty())
        throw UsageError(QStringLiteral("--csv-excel goes with --csv"));
    // "-" is accepted for --csv and --pdf but not for a workbook.
    if (o.xlsxPath == "-")
        throw UsageError(QStringLiteral("--xlsx needs a file name"));
    // The detail's code takes the place of the entity, so giving both would silently drop one of
    // them; hence the refusal. This holds for --entity 0 too, thanks to haveEntity.
    if (o.detail) {
        if (haveEntity)
            throw UsageError(QStringLiteral("--detail and --entity exclude each other"));
        p.codigoFavorecido = static_cast<double>(*o.detail);
    }
    // --kind narrows the search to one side by setting both switches. They have to be read before
    // they are overwritten: --kind C with --no-clients asks for the side that was excluded and is
    // refused.
    if (!o.kind.isEmpty()) {
        if (!o.detail)
            throw UsageError(QStringLiteral("--kind goes with --detail"));
        const bool client = o.kind == QLatin1String("C");
        if (!(client ? p.cliente : p.fornecedor))
            throw UsageError(QStringLiteral("--kind %1 and %2 exclude each other")
                                 .arg(o.kind, client ? QStringLiteral("--no-clients")
                                                     : QStringLiteral("--no-suppliers")));
        p.cliente = client;
        p.fornecedor = !client;
    }
    // Both dates are known to be valid by now. A period of a single day, with --from equal to
    // --to, is accepted.
    if (p.dataFinal < p.dataInicial)
        throw UsageError(
            QStringLiteral("--to %1 is before --from %2")
                .arg(p.dataFinal.toString(Qt::ISODate), p.dataInicial.toString(Qt::ISODate)));
    // Without --base the balances are taken at the end of the period: --to 31/03/2025 alone gives
    // 31/03/2025 as the base date.
    if (!haveBase)
        p.dataBase = p.dataFinal;
    // These two flags follow from the lists and have no option of their own; they say whether the
    // search is limited to the given accounts and kinds.
    p.conta = !o.accounts.isEmpty();
    p.especieTitulo = !o.kinds.isEmpty();
    return o;
}

} // namespace finctb::tools
