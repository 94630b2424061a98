/*
 * Prepares the statement for differences the comparison does not list, sorts its rows into two
 * groups and words them as Portuguese summary lines. A caller binds a search to the query, opens
 * it and passes it to the reader, whose result then feeds the line builder. The reader splits by
 * each row's MOTIVO value; the line builder counts both groups but gives amounts only for ledger
 * balances without a financial title.
 */
#include "balance/UnlistedRows.h"

#include "balance/BalanceParameters.h"
#include "balance/StatementRegistry.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayFormat.h"

namespace finctb::balance {

namespace {

const QLatin1String kWithoutMovement("SEM_MOVIMENTO");

// An empty kind takes every row into the sum, which the single-figure line below relies on.
core::Decimal ledgerClosing(const QList<ComparisonRow>& rows, const QString& kind)
{
    core::Decimal sum;
    for (const ComparisonRow& row : rows)
        if (kind.isEmpty() || row.kind == kind)
            sum += row.ledger.closing;
    return sum;
}

int rowsOf(const QList<ComparisonRow>& rows, const QString& kind)
{
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [&](const ComparisonRow& row) { return row.kind == kind; }));
}

} // namespace

void setUnlistedStatement(db::Query& query, const BalanceSearch& search)
{
    query.close();
    query.setName(QStringLiteral("unlisted"));
    query.setSql(registeredStatement(QStringLiteral("unlisted")));
    bindBalanceParameters(query, search.parameters);
}

LeftOut readUnlisted(const db::Query& unlisted)
{
    // Only the typed rows are wanted, so an empty search will do. Row r here must be row r of the
    // query, because the loop reads MOTIVO from the query by the same index.
    const ComparisonResult rows = ComparisonResult::read(unlisted, BalanceSearch{});
    int reason = -1;
    for (int c = 0; c < unlisted.fieldCount(); ++c)
        if (unlisted.fieldAt(c).name().compare(QLatin1String("MOTIVO"), Qt::CaseInsensitive) == 0)
            reason = c;
    LeftOut leftOut;
    for (int r = 0; r < rows.size(); ++r) {
        ComparisonRow row = rows.row(r);
        // Every reason other than this one falls to the ledger-only group.
        if (unlisted.cell(r, reason).asString() == kWithoutMovement) {
            leftOut.withoutMovement << row;
        } else {
            row.ledgerOnly = true;
            leftOut.ledgerOnly << row;
        }
    }
    return leftOut;
}

QString ledgerOnlyCause()
{
    return QString::fromUtf8("Saldo contábil sem título financeiro");
}

QString amountWithSign(const core::Decimal& amount)
{
    // The number is formatted without its sign, which signText supplies as a suffix; a blank
    // suffix leaves the number alone, with no trailing space.
    const QString number = report::formatNumber(QStringLiteral("#,0.00"), amount.abs(),
                                                report::FormatSettings::brazilian());
    const QString sign = signText(amount).trimmed();
    return sign.isEmpty() ? number : number + u' ' + sign;
}

QStringList leftOutLines(const LeftOut& leftOut)
{
    QStringList lines;
    if (const qsizetype n = leftOut.withoutMovement.size(); n > 0)
        lines << (n == 1 ? QString::fromUtf8("1 contraparte com saldo divergente não listada "
                                             "(sem movimento no período)")
                         : QString::fromUtf8("%1 contrapartes com saldos divergentes não "
                                             "listadas (sem movimento no período)")
                               .arg(n));
    if (const qsizetype n = leftOut.ledgerOnly.size(); n > 0) {
        QString line =
            n == 1 ? QString::fromUtf8("1 saldo contábil sem título financeiro: ")
                   : QString::fromUtf8("%1 saldos contábeis sem título financeiro: ").arg(n);
        const QString clients = QStringLiteral("Cliente");
        const QString suppliers = QStringLiteral("Fornecedor");
        // Clients at 500 and 300 and a supplier at -200 give a count of 3, then Clientes 800,00
        // and Fornecedores 200,00, each with its sign, where a netted figure would read 600,00.
        const int ofClients = rowsOf(leftOut.ledgerOnly, clients);
        const int ofSuppliers = rowsOf(leftOut.ledgerOnly, suppliers);
        // Each kind apart when there are both: a client's debit and a supplier's credit
        // netted would mean nothing to either ledger.
        if (ofClients > 0 && ofSuppliers > 0)
            line += QStringLiteral("Clientes %1, Fornecedores %2")
                        .arg(amountWithSign(ledgerClosing(leftOut.ledgerOnly, clients)),
                             amountWithSign(ledgerClosing(leftOut.ledgerOnly, suppliers)));
        else
            line += amountWithSign(ledgerClosing(leftOut.ledgerOnly, {}));
        lines << line;
    }
    return lines;
}

} // namespace finctb::balance
