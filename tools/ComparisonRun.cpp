/*
 * Turns the command's options into a checked search before the comparison's statement runs.
 * checkedSearch copies the filters, checks dates, company, branches and counterpart in that order,
 * and rewords a refusal as a UsageError that names the options of the command line; fillKeySets
 * then writes the key sets of that search on the same connection. checkDetailKind stands apart, as
 * it needs a search session to know what kinds a code has.
 */
#include "ComparisonRun.h"

#include "balance/BalanceSearch.h"
#include "balance/SearchSession.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace finctb::tools {

namespace {

// Goes through qint64 because QString::number keeps six significant digits of a double: 1234567
// would print as 1.23457e+06.
QString companyText(const ReportOptions& options)
{
    return QString::number(qint64(options.parameters.codigoEmpresa));
}

// The tool's line for each refusal. A company that does not exist, or that the session's
// user may not see, would only give an empty result that looks like a company without
// movement.
QString refusalLine(const balance::SearchRefused& refused, const ReportOptions& options)
{
    // The three missing dates share the line after the switch. There is no default, so a compiler
    // can warn when a new refusal has no case here.
    switch (refused.reason()) {
    case balance::Refusal::UnknownCompany:
        return QStringLiteral("company %1 does not exist").arg(companyText(options));
    case balance::Refusal::CompanyNotPermitted:
        return QStringLiteral("company %1 is not permitted to this database user")
            .arg(companyText(options));
    case balance::Refusal::UnknownBranch:
        return QStringLiteral("branch %1 is not an active branch of company %2")
            .arg(refused.subject(), companyText(options));
    case balance::Refusal::NoBranch:
        return QStringLiteral("--branches is required");
    case balance::Refusal::EndBeforeStart:
        return QStringLiteral("--to is before --from");
    case balance::Refusal::NoStartDate:
    case balance::Refusal::NoEndDate:
    case balance::Refusal::NoBaseDate:
        break;
    }
    return QStringLiteral("invalid dates");
}

// A code that names no client or supplier would only give an empty result that looks like a
// counterpart without movement.
void checkCounterpart(db::Connection& connection, const ReportOptions& options)
{
    const double code = options.parameters.codigoFavorecido;
    // 0 means the request has no counterpart filter, so there is nothing to look up.
    if (code == 0)
        return;
    db::Query q(connection);
    q.setName(QStringLiteral("counterpart"));
    q.setSql({QStringLiteral("SELECT EXISTS (SELECT 1 FROM TALOR_FIN.CLIENTE"),
              QStringLiteral("                WHERE CODIGO_CLIENTE = :CODIGO)"),
              QStringLiteral("    OR EXISTS (SELECT 1 FROM TALOR_MAT.FORNECEDOR"),
              QStringLiteral("                WHERE CODIGO_FORNECEDOR = :CODIGO) EXISTE")});
    q.bindFloat(QStringLiteral("CODIGO"), code);
    q.open();
    // The statement has no outer FROM, so it gives one row even for an unknown code, and the
    // answer is in EXISTE rather than in the number of rows.
    if (q.field(QStringLiteral("EXISTE")).asInteger() == 0)
        throw UsageError(
            QStringLiteral("%1 %2 names no client or supplier")
                .arg(options.detail ? QStringLiteral("--detail") : QStringLiteral("--entity"))
                .arg(qint64(code)));
}

} // namespace

void fillKeySets(db::Connection& connection, const ReportOptions& options)
{
    // The search is checked before writeKeySets is entered, so a refused request writes no key
    // set.
    balance::writeKeySets(connection, checkedSearch(connection, options));
}

balance::BalanceSearch checkedSearch(db::Connection& connection, const ReportOptions& options)
{
    balance::BalanceSearch search;
    search.parameters = options.parameters;
    search.accounts = options.accounts;
    search.kinds = options.kinds;
    search.ledgerOnlyBalances = options.ledgerOnlyBalances;
    try {
        balance::checkDates(search.parameters);
        balance::checkCompany(connection, search.parameters.codigoEmpresa);
        balance::resolveBranches(connection, search, options.branchCodes);
    } catch (const balance::SearchRefused& refused) {
        throw UsageError(refusalLine(refused, options));
    }
    // Outside the try because it throws UsageError itself and needs no rewording.
    checkCounterpart(connection, options);
    return search;
}

void checkDetailKind(balance::SearchSession& session, const ReportOptions& options)
{
    if (!options.detail || !options.kind.isEmpty())
        return;
    // Only the exact pair C and F is ambiguous; a code with one kind passes. The test above
    // guarantees that options.detail is set before it is read for the message.
    if (session.codeKinds(options.parameters.codigoFavorecido) ==
        QStringList{QStringLiteral("C"), QStringLiteral("F")})
        throw UsageError(QStringLiteral("code %1 names a client and a different supplier: "
                                        "choose one with --kind C or --kind F")
                             .arg(*options.detail));
}

} // namespace finctb::tools
