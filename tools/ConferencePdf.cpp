/*
 * Prints the comparison's conference report to PDF in one of two layouts. writeConferencePdf
 * builds the layout, fills in its header, totals and logo, generates the document from the open
 * rows and only then writes it. The header texts come from echoesOf, which the close evidence also
 * uses for the company's name. Besides the rows, the connection serves the name lookups and the
 * logo, and reading the logo changes the company of the session.
 */
#include "ConferencePdf.h"

#include "ReportOutput.h"

#include "balance/ComparisonResult.h"
#include "balance/UnlistedRows.h"
#include "dbutil/Routines.h"
#include "layouts/ConferenceLayouts.h"
#include "platform/bridge/QueryDataset.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/Devices.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace finctb::tools {

namespace {

// Numbers 101 and 205 give "101, 205"; an empty list gives an empty text, so echoesOf tests for it
// first and prints its wording for all.
QString joined(const QList<qint64>& numbers)
{
    QStringList items;
    for (qint64 n : numbers)
        items << QString::number(n);
    return items.join(QStringLiteral(", "));
}

// The first column of a one-row statement with one parameter, or an empty text.
QString lookupText(db::Connection& connection, const QStringList& sql, const QString& name,
                   double value)
{
    db::Query q(connection);
    q.setSql(sql);
    q.bindFloat(name, value);
    q.open();
    return q.isEmpty() ? QString() : q.fieldAt(0).asString();
}

} // namespace

layouts::ConferenceEchoes echoesOf(db::Connection& connection, const ReportOptions& o)
{
    const balance::BalanceParameters& p = o.parameters;
    layouts::ConferenceEchoes e;
    // FM00 pads the code to two digits without a leading blank, so company 1 begins with "01 - ".
    e.empresa = lookupText(connection,
                           {QStringLiteral("SELECT TO_CHAR(CODIGO_EMPRESA, 'FM00') || ' - ' || "
                                           "RAZAO_SOCIAL"),
                            QStringLiteral("  FROM TALOR_FIS.EMPRESA WHERE CODIGO_EMPRESA = :C")},
                           QStringLiteral("C"), p.codigoEmpresa);
    e.filiais = o.branchCodes.join(QStringLiteral(", "));
    e.periodo =
        formatShortDate(p.dataInicial) + QString::fromUtf8(" à ") + formatShortDate(p.dataFinal);
    e.dataBase = formatShortDate(p.dataBase);
    e.contas = o.accounts.isEmpty() ? QStringLiteral("<Todas>") : joined(o.accounts);
    // 0 means no entity filter; the name is looked up only for a real code.
    if (p.codigoFavorecido != 0) {
        const QString name = lookupText(
            connection,
            {QStringLiteral("SELECT E.NOME FROM TALOR_VEN.ENTIDADE E"),
             QStringLiteral(" WHERE EXISTS (SELECT 1 FROM TALOR_VEN.RELACIONAMENTO_ENTIDADE R"),
             QStringLiteral("                WHERE E.ID_ENTIDADE = R.ID_ENTIDADE"),
             QStringLiteral("                  AND R.ID_TIPO_ENTIDADE IN (1, 4))"),
             QStringLiteral("   AND E.CODIGO_ENTIDADE = :C")},
            QStringLiteral("C"), p.codigoFavorecido);
        e.entidade = QString::number(qint64(p.codigoFavorecido)) + QStringLiteral(" - ") + name;
    } else {
        e.entidade = QStringLiteral("<Todos>");
    }
    e.especies = o.kinds.isEmpty() ? QStringLiteral("Considerada(s): < Todas >")
                                   : QStringLiteral("Considerada(s): ") + joined(o.kinds);
    e.clientes = p.cliente;
    e.fornecedores = p.fornecedor;
    e.adiantamento = p.adiantamento;
    e.somenteDif = p.statusDif;
    e.favorecidoSemSaldo = p.favorecidoSemSaldo;
    return e;
}

namespace {

// The logo the window prints is its session company's. The tool's session is its own, so the
// company it prints becomes that session's company before the logo is read.
QImage companyLogo(db::Connection& connection, const ReportOptions& options)
{
    // Opened for what the function does to the session; its value is not read. It has to run
    // before the logo is read, on the same connection, and nothing here sets the former company
    // back.
    db::Query company(connection);
    company.setSql({QStringLiteral("SELECT PKG_TALOR.SET_EMPRESA(:EMPRESA)")});
    company.bindFloat(QStringLiteral("EMPRESA"), options.parameters.codigoEmpresa);
    company.open();
    return dbutil::LogotipoEmpresa(connection);
}

} // namespace

void writeConferencePdf(db::Connection& connection, report::Dataset& rows,
                        const balance::ComparisonResult& result, const ReportOptions& options,
                        OutputFile& output)
{
    // "S" selects the balances layout and any other value the full one. The same flag must go to
    // applyEchoes, applyTotals and logoElement, so that they address the elements of the layout
    // that was built.
    const bool balances = options.parameters.layout == QLatin1String("S");
    report::Report layout;
    if (balances)
        layouts::buildReportSaldo(layout);
    else
        layouts::buildRelatorio(layout);
    // These steps fill elements that the build call creates, so they come after it, and before
    // generate, which produces the pages from them.
    layouts::applyEchoes(layout, balances, echoesOf(connection, options));
    layouts::applyTotals(layout, balances, result.totals(),
                         balance::leftOutLines(result.leftOut()));
    layout.element<report::ImageElement>(layouts::logoElement(balances))
        .setImage(companyLogo(connection, options));

    const report::Document document = layout.generate(rows);

    // The document is complete by now, so an error while generating it is thrown before the
    // writing starts.
    output.writing([&](core::ReplacingFile& file) { report::writePdf(document, file); });
}

} // namespace finctb::tools
