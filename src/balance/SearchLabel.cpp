/*
 * Puts a comparison result into Portuguese lines: what was searched, when and with how many rows,
 * then why it is empty or what it left out. The texts are built anew from the result at each call.
 * searchLine only joins what searchLines gives, and notices puts the empty text ahead of the lines
 * for what was left out.
 */
#include "balance/SearchLabel.h"

#include "balance/ComparisonResult.h"
#include "balance/UnlistedRows.h"
#include "platform/core/FormatSettings.h"

namespace finctb::balance {

namespace {

QString kindsText(const BalanceParameters& p)
{
    if (p.cliente && p.fornecedor)
        return QStringLiteral("Clientes e Fornecedores");
    if (p.cliente)
        return QStringLiteral("Clientes");
    if (p.fornecedor)
        return QStringLiteral("Fornecedores");
    return QStringLiteral("nenhum");
}

} // namespace

// Keeps a reference to the result, which must outlive the label; a temporary would leave it
// dangling.
SearchLabel::SearchLabel(const ComparisonResult& result, QString company)
    : result_(result), company_(std::move(company))
{
}

QStringList SearchLabel::searchLines() const
{
    const BalanceSearch& search = result_.search();
    const BalanceParameters& p = search.parameters;
    QStringList lines{
        QStringLiteral("Empresa: %1").arg(company_),
        QString::fromUtf8("Período: %1 a %2")
            .arg(formatShortDate(p.dataInicial), formatShortDate(p.dataFinal)),
        QStringLiteral("Data Base: %1").arg(formatShortDate(p.dataBase)),
        QStringLiteral("Filiais: %1").arg(search.branchCodes.join(QStringLiteral(", "))),
        QStringLiteral("Contrapartes: %1").arg(kindsText(p)),
        // The consultation counts them as ordinary titles, FIN051 by default not: said, so
        // that the two windows' figures are not read as one.
        QString::fromUtf8("Títulos de adiantamento: %1")
            .arg(p.adiantamento ? QString::fromUtf8("incluídos")
                                : QString::fromUtf8("não incluídos")),
    };
    // 0 stands for no single counterpart. The code is held as a double, hence the cast to print it
    // as an integer.
    if (p.codigoFavorecido != 0)
        lines << QStringLiteral("Entidade: %1").arg(qint64(p.codigoFavorecido));
    if (p.statusDif)
        lines << QString::fromUtf8("Somente com Status DIF");
    if (p.favorecidoSemSaldo)
        lines << QString::fromUtf8("Incluídas entidades sem movimentação no período");
    if (search.ledgerOnlyBalances)
        lines << QString::fromUtf8("Incluídos saldos contábeis sem título financeiro");
    const int rows = result_.size();
    // The time is the result's own, not the current one, so a label built later shows the same
    // line.
    lines << QStringLiteral("Pesquisado em %1 %2, %3")
                 .arg(formatShortDate(result_.readAt().date()),
                      result_.readAt().time().toString(QStringLiteral("HH:mm:ss")),
                      rows == 1 ? QStringLiteral("1 linha")
                                : QStringLiteral("%1 linhas").arg(rows));
    return lines;
}

QString SearchLabel::searchLine() const
{
    return searchLines().join(QString::fromUtf8(" · "));
}

QString SearchLabel::emptyText() const
{
    if (!result_.isEmpty())
        return {};
    const BalanceParameters& p = result_.search().parameters;
    // The order decides which reason is given: without any kind the other filters do not matter,
    // and with both statusDif and favorecidoSemSaldo on, the missing difference is named.
    if (!p.cliente && !p.fornecedor)
        return QStringLiteral("Nenhum tipo de contraparte selecionado.");
    if (p.statusDif)
        return QString::fromUtf8("Nenhuma contraparte com diferença no período.");
    if (p.favorecidoSemSaldo)
        return QString::fromUtf8("Nenhuma contraparte com movimento ou saldo no período.");
    return QString::fromUtf8("Nenhuma contraparte com movimento no período.");
}

QStringList SearchLabel::notices() const
{
    QStringList lines;
    // An empty result can still have left-out lines, so both may appear.
    if (const QString empty = emptyText(); !empty.isEmpty())
        lines << empty;
    return lines + leftOutLines(result_.leftOut());
}

} // namespace finctb::balance
