#include "StatementScript.h"

#include "balance/CausesStatement.h"
#include "balance/ComparisonParts.h"
#include "balance/StatementRegistry.h"
#include "platform/db/ParamScanner.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace finctb::tools {

namespace {

// A string literal in standard SQL quoting.
QString sqlLiteral(const QString& text)
{
    // Only quotes are doubled, as a backslash is an ordinary character in a standard literal:
    // O'Brien becomes 'O''Brien'.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// A psql meta-command argument in single quotes, where a backslash starts an escape.
QString psqlQuoted(const QString& text)
{
    // Applied on top of sqlLiteral, since psql strips one layer of quotes from a \set argument:
    // 'O''Brien' is written as '''O''''Brien''', and the variable again holds the literal with its
    // own quotes.
    QString quoted = text;
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Each parameter as the SQL text of the value the tool binds: floats go as numeric (in
// the text Query sends), dates as date, texts untyped so that the server types them from
// their context as it does the tool's untyped parameters.
class PsqlVariables final : public balance::ParameterBinder
{
public:
    void bindFloat(const QString& name, double value) override
    {
        // Seventeen significant digits are enough to identify any double exactly; 0.1 is written
        // as 0.10000000000000001.
        values_.emplace_back(name, sqlLiteral(QString::number(value, 'g', 17)) +
                                       QStringLiteral("::numeric"));
    }
    void bindText(const QString& name, const QString& value) override
    {
        values_.emplace_back(name, sqlLiteral(value));
    }
    void bindDate(const QString& name, const QDate& value) override
    {
        // The ISO form, year first, reads the same under any DateStyle of the server.
        values_.emplace_back(name,
                             sqlLiteral(value.toString(Qt::ISODate)) + QStringLiteral("::date"));
    }

    // "\set" lines for the names the statement reads, in the binder's order.
    QString lines(const QStringList& used) const
    {
        QString out;
        QStringList bound;
        for (const auto& [name, value] : values_) {
            bound << name;
            if (used.contains(name))
                out += QStringLiteral("\\set %1 %2\n").arg(name, psqlQuoted(value));
        }
        // psql leaves an unset :name standing in the text, which would only show up as a syntax
        // error on the server, so a name without a value stops the script here. Values bound but
        // not read by the statement are just left out.
        for (const QString& name : used)
            if (!bound.contains(name))
                throw std::logic_error("no value for the statement's parameter " +
                                       name.toStdString());
        return out;
    }

private:
    // A list of pairs rather than a map, to keep the order of binding.
    std::vector<std::pair<QString, QString>> values_;
};

// The members of key sets 1, 3 and 4 as the session holds them, as INSERT rows.
QStringList keySetRows(db::Connection& connection)
{
    // Plain numbers such as 12 or -3.50 go into the row bare; any other text, an empty one
    // included, is quoted as a literal.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    db::Query q(connection);
    // The ordering gives the same script for the same key sets.
    q.setSql({QStringLiteral("SELECT CHAVE, NUMERO FROM TALOR.CLAUSULA_IN"),
              QStringLiteral(" WHERE CHAVE IN (1, 3, 4)"),
              QStringLiteral(" ORDER BY CHAVE, NUMERO")});
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        const QString key = q.field(QStringLiteral("CHAVE")).asString();
        const QString member = q.field(QStringLiteral("NUMERO")).asString();
        rows << QStringLiteral("(%1, %2)")
                    .arg(number.match(key).hasMatch() ? key : sqlLiteral(key),
                         number.match(member).hasMatch() ? member : sqlLiteral(member));
    }
    return rows;
}

QString describe(const ReportOptions& options, const QString& name)
{
    const balance::BalanceParameters& p = options.parameters;
    return QStringLiteral("-- finctb-report: the statement %1, company %2, branches %3, %4 to %5 "
                          "(base %6).\n")
        .arg(name, QString::number(qint64(p.codigoEmpresa)), options.branchCodes.join(u','),
             p.dataInicial.toString(Qt::ISODate), p.dataFinal.toString(Qt::ISODate),
             p.dataBase.toString(Qt::ISODate));
}

// Key set 5, the codes whose opening difference the divergence dates: the counterpart asked
// for, or none.
QString codesKeySet(const ReportOptions& options)
{
    QString out = QStringLiteral("-- Key set 5: the codes whose opening difference is dated.\n"
                                 "DELETE FROM TALOR.CLAUSULA_IN WHERE CHAVE = 5;\n");
    if (options.parameters.codigoFavorecido != 0)
        out += QStringLiteral("INSERT INTO TALOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, %1);\n")
                   .arg(qint64(options.parameters.codigoFavorecido));
    return out;
}

QString runStatement(const QString& text, bool explain)
{
    return (explain ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS)\n") : QString()) + text +
           QStringLiteral(";\n");
}

// Whether the outer statement takes `name` from the parts' rows.
bool isPartRowsParameter(const QString& name)
{
    for (const balance::PartLevel& level : balance::partLevels())
        if (name.startsWith(level.prefix))
            return true;
    return false;
}

// The parts each into a temporary table, in one REPEATABLE READ transaction as the tool's
// part connections share one snapshot; then each level's rows into the psql variables the
// outer statement reads, each an array literal of one column as the tool binds it.
QString partsAndOuter(const QString& outer, const std::vector<balance::ComparisonPart>& parts,
                      bool explain)
{
    QString out = QStringLiteral("-- The parts, which the tool runs at the same time on "
                                 "connections sharing one snapshot.\n"
                                 "BEGIN ISOLATION LEVEL REPEATABLE READ;\n");
    const QStringList used = db::scanNamedParameters(outer).names;
    for (const balance::PartLevel& level : balance::partLevels()) {
        QStringList tables;
        for (const balance::ComparisonPart& part : parts) {
            if (part.fragment != level.fragment)
                continue;
            const QString table = QString(part.key).replace(u'.', u'_');
            tables << QStringLiteral("SELECT * FROM ") + table;
            out += QStringLiteral("-- %1 (%2)\n").arg(part.key, part.name);
            out += runStatement(
                QStringLiteral("CREATE TEMPORARY TABLE %1 ON COMMIT DROP AS\n").arg(table) +
                    part.statement.join(u'\n'),
                explain);
        }
        QStringList columns;
        for (const QString& name : used)
            if (name.startsWith(level.prefix))
                columns << QStringLiteral("       QUOTE_LITERAL(CAST(COALESCE(ARRAY_AGG(P.%1), "
                                          "'{}') AS TEXT)) \"%2\"")
                               .arg(name.mid(level.prefix.size()), name);
        out += QStringLiteral("-- Their rows as the outer statement's parameters %1*.\n"
                              "SELECT\n%2\n  FROM (%3) P \\gset\n")
                   .arg(level.prefix, columns.join(QStringLiteral(",\n")),
                        tables.join(QStringLiteral(" UNION ALL ")));
    }
    out += QStringLiteral("-- outer: the comparison's outer levels over the parts' rows.\n") +
           runStatement(outer, explain) + QStringLiteral("COMMIT;\n");
    return out;
}

} // namespace

QString defaultStatementName(const ReportOptions& options)
{
    if (options.detail)
        return QStringLiteral("detail");
    return options.partConnections > 0 ? QStringLiteral("outer") : QStringLiteral("comparison");
}

QString statementScript(db::Connection& connection, const ReportOptions& options)
{
    const QString name =
        options.statementName.isEmpty() ? defaultStatementName(options) : options.statementName;
    const QString text = balance::registeredStatement(name).join(u'\n');
    // The statements over the parts' rows: the outer levels and what they leave out.
    const bool outer = name == QLatin1String("outer") || name.startsWith(QLatin1String("outer."));
    // The parts the tool would run on its --connections (at least one for the script).
    const std::vector<balance::ComparisonPart>& parts =
        balance::comparisonParts(std::max(options.partConnections, 1));

    QString script = describe(options, name);
    script += QStringLiteral("-- Run it as the tool's database user: psql -X -d CONNINFO -f FILE\n"
                             "\\set ON_ERROR_STOP on\n"
                             "-- The tool's session: texts travel as UTF-8.\n"
                             "SET client_encoding = 'UTF8';\n"
                             "-- The key sets the statement reads, as the tool writes them: "
                             "4 the branches' ids,\n"
                             "-- 1 the listed accounts, 3 the listed title kinds.\n"
                             "DELETE FROM TALOR.CLAUSULA_IN WHERE CHAVE IN (1, 3, 4);\n");
    const QStringList rows = keySetRows(connection);
    if (!rows.isEmpty())
        script += QStringLiteral("INSERT INTO TALOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES\n    ") +
                  rows.join(QStringLiteral(",\n    ")) + QStringLiteral(";\n");
    if (text.contains(QLatin1String("CHAVE = 5")))
        script += codesKeySet(options);

    PsqlVariables variables;
    balance::bindBalanceParameters(variables, options.parameters);
    // The rows the dating dates: the counterpart asked for, as its detail dates it (one row,
    // of the kind asked for), or none.
    const bool one = options.parameters.codigoFavorecido != 0;
    variables.bindText(QStringLiteral("DATAR_CODIGO"),
                       one ? QStringLiteral("{%1}").arg(qint64(options.parameters.codigoFavorecido))
                           : QStringLiteral("{}"));
    variables.bindText(QStringLiteral("DATAR_LADO"), !one ? QStringLiteral("{}")
                                                     : options.kind.isEmpty()
                                                         ? QStringLiteral("{A}")
                                                         : u'{' + options.kind + u'}');
    variables.bindText(QStringLiteral("DATAR_LINHAS"),
                       one ? QStringLiteral("{1}") : QStringLiteral("{}"));
    // The monthly balances as the detail's chart asks for them: the last twelve months.
    variables.bindDate(QStringLiteral("MES_INICIAL"), options.parameters.dataFinal.addMonths(-11));
    // The continuity's codes: the counterpart asked for, or none.
    variables.bindText(
        QStringLiteral("CODIGOS"),
        balance::codesLiteral(options.parameters.codigoFavorecido != 0
                                  ? QList<qint64>{qint64(options.parameters.codigoFavorecido)}
                                  : QList<qint64>{}));
    // The outer statement's parameters and its parts', but the parts' rows.
    QString sent = text;
    if (outer)
        for (const balance::ComparisonPart& part : parts)
            sent += u'\n' + part.statement.join(u'\n');
    QStringList used;
    for (const QString& parameter : db::scanNamedParameters(sent).names)
        if (!isPartRowsParameter(parameter) && !used.contains(parameter))
            used << parameter;
    script += QStringLiteral("-- The statement's parameters, typed as the tool binds them.\n") +
              variables.lines(used);

    script +=
        outer ? partsAndOuter(text, parts, options.explain) : runStatement(text, options.explain);
    return script;
}

} // namespace finctb::tools
