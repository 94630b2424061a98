#include "ComparisonRun.h"

#include "dbutil/Routines.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "reconciliation/BalanceStatement.h"
#include "reconciliation/BranchIdStatement.h"
#include "reconciliation/DetailStatement.h"

namespace finctb::tools {

namespace {

QString companyText(const ReportOptions& options)
{
    return QString::number(qint64(options.parameters.codigoEmpresa));
}

// A company that does not exist, or that the session's user may not see, would only give
// an empty result that looks like a company without movement.
void checkCompany(db::Connection& connection, const ReportOptions& options)
{
    db::Query q(connection);
    q.setSql({QStringLiteral("SELECT EXISTS (SELECT 1 FROM TALOR_FIS.EMPRESA"),
              QStringLiteral("                WHERE CODIGO_EMPRESA = :EMPRESA) EXISTE,"),
              QStringLiteral("       EXISTS (SELECT 1 FROM TALOR.EMPRESAS_PERMITIDAS"),
              QStringLiteral("                WHERE CODIGO_EMPRESA = :EMPRESA) PERMITIDA")});
    q.bindFloat(QStringLiteral("EMPRESA"), options.parameters.codigoEmpresa);
    q.open();
    if (q.field(QStringLiteral("EXISTE")).asInteger() == 0)
        throw UsageError(QStringLiteral("company %1 does not exist").arg(companyText(options)));
    if (q.field(QStringLiteral("PERMITIDA")).asInteger() == 0)
        throw UsageError(QStringLiteral("company %1 is not permitted to this database user")
                             .arg(companyText(options)));
}

// A code that names no client or supplier would only give an empty result that looks like a
// counterpart without movement.
void checkCounterpart(db::Connection& connection, const ReportOptions& options)
{
    const double code = options.parameters.codigoFavorecido;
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
    if (q.field(QStringLiteral("EXISTE")).asInteger() == 0)
        throw UsageError(QStringLiteral("%1 %2 names no client or supplier")
                             .arg(options.detail ? QStringLiteral("--detail")
                                                 : QStringLiteral("--entity"))
                             .arg(qint64(code)));
}

void fillBranches(db::Connection& connection, const ReportOptions& options)
{
    dbutil::LimpaClausulaIn(4, connection);
    db::Query branchId(connection);
    branchId.setSql(reconciliation::branchIdStatement());
    for (const QString& code : options.branchCodes) {
        branchId.close();
        branchId.bindText(QStringLiteral("codigo_filial"), code);
        branchId.bindFloat(QStringLiteral("codigo_empresa"), options.parameters.codigoEmpresa);
        branchId.open();
        if (branchId.isEmpty())
            throw UsageError(QStringLiteral("branch %1 is not an active branch of company %2")
                                 .arg(code, companyText(options)));
        dbutil::InsereClausulaIn(
            4, dbutil::Variant::real(branchId.field(QStringLiteral("id_filial")).asFloat()),
            connection);
    }
}

void fillList(db::Connection& connection, int key, const QList<qint64>& members)
{
    if (members.isEmpty())
        return;
    dbutil::LimpaClausulaIn(key, connection);
    for (qint64 member : members)
        dbutil::InsereClausulaIn(key, dbutil::Variant::real(static_cast<double>(member)),
                                 connection);
}

void open(db::Connection& connection, db::Query& query, const ReportOptions& options,
          const QStringList& statement)
{
    checkCompany(connection, options);
    checkCounterpart(connection, options);
    fillBranches(connection, options);
    fillList(connection, 1, options.accounts);
    fillList(connection, 3, options.kinds);
    query.close();
    query.setSql(statement);
    reconciliation::bindBalanceParameters(query, options.parameters);
    query.open();
}

} // namespace

void runComparison(db::Connection& connection, db::Query& query, const ReportOptions& options)
{
    open(connection, query, options, reconciliation::balanceStatement());
}

void runDetail(db::Connection& connection, db::Query& query, const ReportOptions& options)
{
    open(connection, query, options, reconciliation::detailStatement());
}

} // namespace finctb::tools
