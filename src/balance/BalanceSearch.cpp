/*
 * Checks what the user asked for and prepares the session for a balance search. Dates and company
 * are tested first-fault-first, and a refusal leaves as a SearchRefused carrying its reason. Typed
 * branch lines become codes and ids in the search, and the ids, accounts and title kinds are then
 * written to the key sets, so resolveBranches has to run before writeKeySets.
 */
#include "balance/BalanceSearch.h"

#include "balance/BranchIdStatement.h"
#include "dbutil/Routines.h"
#include "platform/db/Query.h"

namespace finctb::balance {

namespace {

const char* reasonText(Refusal reason)
{
    switch (reason) {
    case Refusal::NoStartDate:
        return "no start date";
    case Refusal::NoEndDate:
        return "no end date";
    case Refusal::NoBaseDate:
        return "no base date";
    case Refusal::EndBeforeStart:
        return "end before start";
    case Refusal::NoBranch:
        return "no branch";
    case Refusal::UnknownBranch:
        return "unknown branch";
    case Refusal::UnknownCompany:
        return "unknown company";
    case Refusal::CompanyNotPermitted:
        return "company not permitted";
    }
    return "refused";
}

const QStringList kCompanyCheck{
    QStringLiteral("SELECT EXISTS (SELECT 1 FROM TALOR_FIS.EMPRESA"),
    QStringLiteral("                WHERE CODIGO_EMPRESA = :EMPRESA) EXISTE,"),
    QStringLiteral("       EXISTS (SELECT 1 FROM TALOR.EMPRESAS_PERMITIDAS"),
    QStringLiteral("                WHERE CODIGO_EMPRESA = :EMPRESA) PERMITIDA"),
};

} // namespace

SearchRefused::SearchRefused(Refusal reason, QString subject)
    : reason_(reason), subject_(std::move(subject))
{
    // Built here so that what(), which is noexcept, only returns a pointer, valid as long as the
    // exception lives.
    what_ = QByteArray(reasonText(reason));
    if (!subject_.isEmpty())
        what_ += ": " + subject_.toUtf8();
}

const char* SearchRefused::what() const noexcept
{
    return what_.constData();
}

void checkDates(const BalanceParameters& parameters)
{
    if (!parameters.dataInicial.isValid())
        throw SearchRefused(Refusal::NoStartDate);
    if (!parameters.dataFinal.isValid())
        throw SearchRefused(Refusal::NoEndDate);
    if (!parameters.dataBase.isValid())
        throw SearchRefused(Refusal::NoBaseDate);
    // Equal dates pass, so a one-day period is allowed.
    if (parameters.dataFinal < parameters.dataInicial)
        throw SearchRefused(Refusal::EndBeforeStart);
}

void checkCompany(db::Connection& connection, double company)
{
    db::Query q(connection);
    q.setSql(kCompanyCheck);
    q.bindFloat(QStringLiteral("EMPRESA"), company);
    q.open();
    // Tested before the permission, so a company that does not exist is reported as unknown rather
    // than as not permitted.
    if (q.field(QStringLiteral("EXISTE")).asInteger() == 0)
        throw SearchRefused(Refusal::UnknownCompany);
    if (q.field(QStringLiteral("PERMITIDA")).asInteger() == 0)
        throw SearchRefused(Refusal::CompanyNotPermitted);
}

void resolveBranches(db::Connection& connection, BalanceSearch& search,
                     const QStringList& branchLines)
{
    // Both lists are emptied before anything can throw, so a refused search keeps no branches from
    // an earlier one.
    search.branchCodes.clear();
    search.branchIds.clear();
    if (branchLines.isEmpty())
        throw SearchRefused(Refusal::NoBranch);
    db::Query branchId(connection);
    branchId.setSql(branchIdStatement());
    for (const QString& line : branchLines) {
        if (line.trimmed().isEmpty())
            continue;
        // One query serves each line, so the previous result is closed before new values are
        // bound.
        branchId.close();
        branchId.bindText(QStringLiteral("codigo_filial"), line);
        branchId.bindFloat(QStringLiteral("codigo_empresa"), search.parameters.codigoEmpresa);
        branchId.open();
        if (branchId.isEmpty())
            throw SearchRefused(Refusal::UnknownBranch, line);
        // The code is kept as typed, untrimmed; code and id share the same index in the two lists.
        search.branchCodes << line;
        search.branchIds << branchId.field(QStringLiteral("id_filial")).asFloat();
    }
}

void writeKeySets(db::Connection& connection, const BalanceSearch& search)
{
    // Key set 4 is rewritten on each call, 1 and 3 only when their lists have members.
    dbutil::LimpaClausulaIn(4, connection);
    for (double id : search.branchIds)
        dbutil::InsereClausulaIn(4, dbutil::Variant::real(id), connection);
    if (!search.accounts.isEmpty())
        fillKeySet(connection, 1, search.accounts);
    if (!search.kinds.isEmpty())
        fillKeySet(connection, 3, search.kinds);
}

// Clears the set first, so it ends up holding these members alone.
void fillKeySet(db::Connection& connection, int key, const QList<qint64>& members)
{
    dbutil::LimpaClausulaIn(key, connection);
    for (qint64 member : members)
        dbutil::InsereClausulaIn(key, dbutil::Variant::real(static_cast<double>(member)),
                                 connection);
}

QStringList typedLines(const QString& text)
{
    // Splitting an empty text would yield one empty line instead of none.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // A final line break adds no line: "a\nb\n" gives a and b, while "a\n\n" keeps one blank line
    // after a.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// " 42 " gives 42; empty text, "abc" and 3000000000, which exceeds 32 bits, give 0.
qint32 integerOrZero(const QString& text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace finctb::balance
