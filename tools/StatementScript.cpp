/*
 * Builds a psql script that repeats the tool's statement outside the tool: it refills the key
 * sets, sets the parameters as psql variables and ends with the statement itself. The key sets are
 * read back from the connection's session, so they must be in place there before statementScript
 * is called. The parameters pass through balance::bindBalanceParameters into PsqlVariables, which
 * records SQL text instead of binding values.
 */
#include "StatementScript.h"

#include "balance/BalanceStatement.h"
#include "balance/DetailStatement.h"
#include "platform/db/ParamScanner.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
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

QString describe(const ReportOptions& options)
{
    const balance::BalanceParameters& p = options.parameters;
    const QString what =
        options.detail
            ? QStringLiteral("the divergence detail of client or supplier %1").arg(*options.detail)
            : QStringLiteral("the balance comparison");
    return QStringLiteral("-- finctb-report: %1, company %2, branches %3, %4 to %5 (base %6).\n")
        .arg(what, QString::number(qint64(p.codigoEmpresa)), options.branchCodes.join(u','),
             p.dataInicial.toString(Qt::ISODate), p.dataFinal.toString(Qt::ISODate),
             p.dataBase.toString(Qt::ISODate));
}

} // namespace

QString statementScript(db::Connection& connection, const ReportOptions& options)
{
    const QStringList& statement =
        options.detail ? balance::detailStatement() : balance::balanceStatement();
    const QString text = statement.join(u'\n');

    QString script = describe(options);
    // Without ON_ERROR_STOP, psql would carry on after a failed DELETE or INSERT and run the
    // statement on the wrong key sets.
    script += QStringLiteral("-- Run it as the tool's database user: psql -X -d CONNINFO -f FILE\n"
                             "\\set ON_ERROR_STOP on\n"
                             "-- The tool's session: texts travel as UTF-8.\n"
                             "SET client_encoding = 'UTF8';\n"
                             "-- The key sets the statement reads, as the tool writes them: "
                             "4 the branches' ids,\n"
                             "-- 1 the listed accounts, 3 the listed title kinds.\n"
                             "DELETE FROM TALOR.CLAUSULA_IN WHERE CHAVE IN (1, 3, 4);\n");
    const QStringList rows = keySetRows(connection);
    // VALUES needs at least one row, so with empty key sets only the DELETE remains.
    if (!rows.isEmpty())
        script += QStringLiteral("INSERT INTO TALOR.CLAUSULA_IN (CHAVE, NUMERO) VALUES\n    ") +
                  rows.join(QStringLiteral(",\n    ")) + QStringLiteral(";\n");

    PsqlVariables variables;
    balance::bindBalanceParameters(variables, options.parameters);
    // The names are scanned from the same text that is printed below, so the variables match the
    // :name references psql fills in.
    script += QStringLiteral("-- The statement's parameters, typed as the tool binds them.\n") +
              variables.lines(db::scanNamedParameters(text).names);

    // EXPLAIN is a prefix of the statement and must stand directly before it; with ANALYZE the
    // server still executes the statement.
    if (options.explain)
        script += QStringLiteral("EXPLAIN (ANALYZE, BUFFERS)\n");
    script += text + QStringLiteral(";\n");
    return script;
}

} // namespace finctb::tools
