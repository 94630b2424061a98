/*
 * Prints the stored close of a month as a PDF of evidence. readCloseEvidence picks the close and
 * loads its rows, notes and sign-offs; evidenceLines turns them into one flat list, to which
 * summary, signOffs, divergences and leftOut append their sections in that order;
 * writeCloseEvidencePdf lays the list out and writes the document. The figures come from the
 * stored rows, not from a new comparison. The origin of a row decides where it goes: Result rows
 * make the totals and the divergent counterparts, while ledger-only rows and those without
 * movement go to the last section.
 */
#include "CloseEvidencePdf.h"

#include "ConferencePdf.h"
#include "ReportOutput.h"

#include "balance/UnlistedRows.h"
#include "close/CloseStore.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/Devices.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace finctb::tools {

namespace {

using layouts::EvidenceLine;
using Kind = layouts::EvidenceLineKind;

// Rounds to two places first, then formats with Brazilian separators: 1234.5 prints as 1.234,50
// and -1234.5 as -1.234,50.
QString amount(const core::Decimal& value)
{
    return report::formatNumber(QStringLiteral("#,0.00;-#,0.00"), value.rounded(2),
                                report::FormatSettings::brazilian());
}

// Groups the thousands the Brazilian way: 12345 prints as 12.345.
QString count(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

// Uses the time zone of the machine that prints, so the same close can show another hour when
// printed elsewhere.
QString moment(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("sim") : QStringLiteral("não");
}

// A missing key and an empty list mean different things: without the key the filter does not
// restrict and the caller's `everything` is given, while a key with no items gives "nenhuma".
// Items may be texts or numbers, so [1, "A"] gives "1, A".
QString listed(const QJsonObject& filters, const QString& key, const QString& everything)
{
    if (!filters.contains(key))
        return everything;
    QStringList items;
    for (const QJsonValue& v : filters.value(key).toArray())
        items << (v.isString() ? v.toString() : QString::number(v.toInteger()));
    return items.isEmpty() ? QStringLiteral("nenhuma") : items.join(QStringLiteral(", "));
}

// The close's filters as the report's header words them.
QString filtersText(const QString& json)
{
    const QJsonObject f = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject o = f.value(QStringLiteral("opcoes")).toObject();
    const qint64 entity = o.value(QStringLiteral("favorecido")).toInteger();
    QStringList parts{
        QStringLiteral("filiais %1").arg(listed(f, QStringLiteral("filiais"), QString())),
        QStringLiteral("espécies: %1")
            .arg(listed(f, QStringLiteral("especies"), QStringLiteral("todas"))),
        QStringLiteral("contas: %1")
            .arg(listed(f, QStringLiteral("contas"), QStringLiteral("todas"))),
        QStringLiteral("favorecido: %1")
            .arg(entity == 0 ? QStringLiteral("todos") : QString::number(entity)),
        QStringLiteral("clientes: %1").arg(yesNo(o.value(QStringLiteral("cliente")).toBool())),
        QStringLiteral("fornecedores: %1")
            .arg(yesNo(o.value(QStringLiteral("fornecedor")).toBool())),
        QStringLiteral("adiantamento: %1")
            .arg(yesNo(f.value(QStringLiteral("adiantamento")).toBool())),
        QStringLiteral("conta corrente de frete: %1")
            .arg(yesNo(o.value(QStringLiteral("conta_corrente_entidade")).toBool())),
        QStringLiteral("sem movimento: %1")
            .arg(yesNo(o.value(QStringLiteral("sem_movimento")).toBool())),
        QStringLiteral("somente diferenças: %1")
            .arg(yesNo(o.value(QStringLiteral("somente_diferencas")).toBool())),
        QStringLiteral("saldos só contábeis: %1")
            .arg(yesNo(o.value(QStringLiteral("somente_contabil")).toBool())),
    };
    return QStringLiteral("Filtros: ") + parts.join(QStringLiteral("; "));
}

// Code 12, name X, kind C and analytic code 34 give "12 - X (C), código analítico 34"; an analytic
// code of 0 is not printed. Name and kind are filled in by a single arg call, so a name that
// contains "%3" is not taken for the place of the kind.
QString counterpart(const balance::ComparisonRow& row)
{
    QString text = QStringLiteral("%1 - %2 (%3)").arg(row.code).arg(row.name, row.kind);
    if (row.analyticCode != 0)
        text += QStringLiteral(", código analítico %1").arg(row.analyticCode);
    return text;
}

// "Movimento DOC de 10/03/2025 - what its cause says", or its amounts when it says nothing.
QString documentText(const close::ClosedDocument& d)
{
    QString text = QStringLiteral("        ") +
                   (d.movement ? QStringLiteral("Movimento") : QStringLiteral("Lançamento"));
    // A month-end balance row has no document of its own.
    if (!d.document.isEmpty())
        text += u' ' + d.document;
    text += QStringLiteral(" de ") + day(d.date);
    // The cause's note names both amounts already.
    if (!d.note.isEmpty())
        return text + QStringLiteral(" - ") + d.note;
    // Either amount may be absent: a document with one side prints that side alone, and one with
    // neither ends at its date, without the colon.
    QStringList amounts;
    if (d.financialAmount)
        amounts << QStringLiteral("financeiro ") + amount(*d.financialAmount);
    if (d.ledgerAmount)
        amounts << QStringLiteral("contábil ") + amount(*d.ledgerAmount);
    if (!amounts.isEmpty())
        text += QStringLiteral(": ") + amounts.join(QStringLiteral("; "));
    return text;
}

// The order of the cells has to match the captions Anterior, Débitos, Créditos and Atual that
// divergences prints above them.
QStringList differences(const balance::Amounts& d)
{
    return {amount(d.opening), amount(d.debits), amount(d.credits), amount(d.closing)};
}

// `shown` must hold just the Result rows and `divergent` must be counted over the same rows, or
// the line count and the totals here would disagree with the list of counterparts further down.
void summary(const CloseEvidence& e, const balance::ComparisonResult& shown, int divergent,
             QList<EvidenceLine>& lines)
{
    const close::CloseHeader& h = e.header;
    lines << EvidenceLine{Kind::Section, QStringLiteral("Resumo"), {}};
    lines << EvidenceLine{Kind::Item, QStringLiteral("Empresa: ") + e.company, {}};
    lines << EvidenceLine{
        Kind::Item,
        QStringLiteral("Período: %1 (%2 a %3); data base %4")
            .arg(h.periodText(), day(h.key.start), day(h.key.end), day(h.key.base)),
        {}};
    lines << EvidenceLine{Kind::Item, filtersText(h.key.filters), {}};
    QString version = QStringLiteral("Versão %1, fechada por %2 em %3")
                          .arg(h.version)
                          .arg(h.user, moment(h.closedAt));
    if (h.reopens)
        version += QStringLiteral("; reabre o fechamento nº %1").arg(*h.reopens);
    lines << EvidenceLine{Kind::Item, version, {}};
    if (!h.reason.isEmpty())
        lines << EvidenceLine{Kind::Note, QStringLiteral("Motivo da reabertura: ") + h.reason, {}};
    lines << EvidenceLine{
        Kind::Item,
        QStringLiteral("Linhas: %1 (%2 divergentes)").arg(count(shown.size()), count(divergent)),
        {}};
    lines << EvidenceLine{Kind::Captions,
                          QStringLiteral("Totais por tipo"),
                          {QStringLiteral("Linhas"), QStringLiteral("Saldo financeiro"),
                           QStringLiteral("Saldo contábil"), QStringLiteral("Diferença")}};
    // Serves the totals of a kind and the grand total alike, as both can be passed as RowSums. The
    // four cells follow the captions just above: rows, financial balance, ledger balance and
    // difference, with closing balances only.
    const auto totals = [](const balance::RowSums& sums) {
        return QStringList{count(sums.rows), amount(sums.financial.closing),
                           amount(sums.ledger.closing), amount(sums.difference().closing)};
    };
    for (const balance::KindTotals& kind : shown.totals().byKind)
        lines << EvidenceLine{Kind::Item, kind.caption, totals(kind)};
    lines << EvidenceLine{Kind::Total, balance::netTotalCaption(), totals(shown.totals())};
}

void signOffs(const CloseEvidence& e, QList<EvidenceLine>& lines)
{
    lines << EvidenceLine{Kind::Section, QStringLiteral("Assinaturas"), {}};
    // Both roles get a line whether signed or not, so a missing signature shows as "pendente"
    // instead of being absent.
    for (close::SignOffRole role : {close::SignOffRole::Preparer, close::SignOffRole::Reviewer}) {
        QString text = close::signOffRoleText(role) + QStringLiteral(": pendente");
        // The loop does not stop at the first match, so when a role has several sign-offs the last
        // in the list is the one printed.
        for (const close::SignOff& s : e.signOffs)
            if (s.role == role)
                text = QStringLiteral("%1: %2 em %3")
                           .arg(close::signOffRoleText(role), s.user, moment(s.at));
        lines << EvidenceLine{Kind::Item, text, {}};
    }
}

void divergences(const CloseEvidence& e, int divergent, QList<EvidenceLine>& lines)
{
    // Groups the notes by counterpart in one pass, so the row loop need not search them all again.
    // The pointers refer to the elements of e.notes, which stays unchanged during the call. Each
    // group keeps the order of e.notes, oldest first: notes A1, B1, A2 give A the list A1, A2.
    QHash<balance::RowKey, QList<const close::Note*>> history;
    for (const close::Note& note : e.notes)
        history[note.key] << &note;
    lines << EvidenceLine{
        Kind::Section, QStringLiteral("Contrapartes divergentes (%1)").arg(count(divergent)), {}};
    if (divergent == 0) {
        lines << EvidenceLine{Kind::Item, QStringLiteral("Nenhuma: todas as linhas conferem."), {}};
        return;
    }
    lines << EvidenceLine{Kind::Captions,
                          QStringLiteral("Contraparte, causas e histórico (diferenças)"),
                          {QStringLiteral("Anterior"), QStringLiteral("Débitos"),
                           QStringLiteral("Créditos"), QStringLiteral("Atual")}};
    for (const close::ClosedRow& closed : e.rows) {
        // This is the test evidenceLines counts `divergent` with; changing one without the other
        // would make the number in the section's title differ from the rows listed. Rows of other
        // origins are printed by leftOut.
        if (closed.origin != close::RowOrigin::Result || !closed.row.divergent())
            continue;
        QString title = counterpart(closed.row);
        // The start of the divergence is optional: an invalid date adds nothing to the title.
        if (closed.divergingSince.isValid())
            title += QStringLiteral("; diverge desde ") +
                     closed.divergingSince.toString(QStringLiteral("MM/yyyy"));
        lines << EvidenceLine{Kind::Counterpart, title, differences(closed.row.difference())};
        // Says so explicitly, since the loop below prints nothing for an empty list and the reader
        // could not tell why.
        if (closed.causes.isEmpty())
            lines << EvidenceLine{Kind::Item, QStringLiteral("    Causas não apuradas."), {}};
        for (const close::ClosedCause& cause : closed.causes) {
            // The braces fill balance::Amounts by position, so the order opening, debits, credits,
            // closing must be kept here and for the documents below; a swap would still compile
            // and print amounts under the wrong caption.
            lines << EvidenceLine{Kind::Item,
                                  QStringLiteral("    Causa: ") + balance::causeText(cause.cause),
                                  differences({cause.amounts.opening, cause.amounts.debits,
                                               cause.amounts.credits, cause.amounts.closing})};
            if (!cause.note.isEmpty())
                lines << EvidenceLine{Kind::Note, QStringLiteral("        ") + cause.note, {}};
            for (const close::ClosedDocument& document : cause.documents)
                lines << EvidenceLine{
                    Kind::Document, documentText(document),
                    differences({document.parts.opening, document.parts.debits,
                                 document.parts.credits, document.parts.closing})};
        }
        // value() gives an empty list for a counterpart without notes and, unlike operator[], adds
        // no entry to the hash.
        const QList<const close::Note*> notes = history.value(closed.row.key());
        if (notes.isEmpty()) {
            lines << EvidenceLine{
                Kind::Note, QStringLiteral("    Sem notas: situação não registrada."), {}};
            // Also keeps notes.last() below from being called on an empty list, which QList does
            // not allow.
            continue;
        }
        // The current disposition is that of the newest note, which is last because the notes run
        // from the oldest. The loop after it then prints the full history, that note included.
        lines << EvidenceLine{Kind::Item,
                              QStringLiteral("    Situação: ") +
                                  close::dispositionText(notes.last()->disposition),
                              {}};
        for (const close::Note* note : notes) {
            QString text =
                QStringLiteral("    %1 %2 - %3")
                    .arg(moment(note->at), note->user, close::dispositionText(note->disposition));
            if (!note->text.isEmpty())
                text += QStringLiteral(": ") + note->text;
            lines << EvidenceLine{Kind::Note, text, {}};
        }
    }
}

void leftOut(const CloseEvidence& e, QList<EvidenceLine>& lines)
{
    // Sorts the stored rows back into a LeftOut so that leftOutLines words them just as it does
    // for the conference report. Result rows match neither branch and are passed over.
    balance::LeftOut left;
    for (const close::ClosedRow& closed : e.rows) {
        if (closed.origin == close::RowOrigin::WithoutMovement)
            left.withoutMovement << closed.row;
        else if (closed.origin == close::RowOrigin::LedgerOnly)
            left.ledgerOnly << closed.row;
    }
    lines << EvidenceLine{Kind::Section, QStringLiteral("O que a listagem deixou de fora"), {}};
    // Returns before the captions, so that no table heading is printed without rows under it.
    if (left.isEmpty()) {
        lines << EvidenceLine{
            Kind::Item,
            QStringLiteral("Nada: a listagem tem todas as contrapartes cujos saldos diferem."),
            {}};
        return;
    }
    for (const QString& line : balance::leftOutLines(left))
        lines << EvidenceLine{Kind::Item, line, {}};
    lines << EvidenceLine{Kind::Captions,
                          QStringLiteral("Contraparte não listada"),
                          {QString(), QStringLiteral("Saldo financeiro"),
                           QStringLiteral("Saldo contábil"), QStringLiteral("Diferença")}};
    // The first cell stays empty because the lines have four value columns and only three amounts
    // are shown here; it keeps them under the captions above, whose first is empty too.
    const auto unlisted = [&lines](const QList<balance::ComparisonRow>& rows, const QString& why) {
        for (const balance::ComparisonRow& row : rows)
            lines << EvidenceLine{Kind::Item,
                                  counterpart(row) + QStringLiteral(" - ") + why,
                                  {QString(), amount(row.financial.closing),
                                   amount(row.ledger.closing), amount(row.closingDifference())}};
    };
    unlisted(left.withoutMovement, QStringLiteral("sem movimento no período"));
    unlisted(left.ledgerOnly, balance::ledgerOnlyCause());
}

} // namespace

CloseEvidence readCloseEvidence(db::Connection& connection, const CloseReportRequest& request)
{
    const QString period = request.month.toString(QStringLiteral("MM/yyyy"));
    close::CloseStore store(connection);
    try {
        // Asked before the first read, so that a database without the schema gets a message saying
        // what to install.
        if (!store.available())
            throw UsageError(QStringLiteral(
                "este banco de dados não tem o esquema finctb dos fechamentos (instale-o com "
                "db/finctb/install) ou o usuário não pode lê-lo"));
        // The latest close ending before the next month is this month's when it starts in it.
        std::optional<close::CloseHeader> header =
            store.lastBefore(double(request.company), request.month.addMonths(1));
        // With a month of 1 March 2025, lastBefore is given 1 April; if the close it finds starts
        // on 1 February, March has no close of its own and the request is refused instead of
        // printing the earlier one.
        if (!header || header->key.start < request.month)
            throw UsageError(QStringLiteral("a empresa %1 não tem fechamento de %2")
                                 .arg(request.company)
                                 .arg(period));
        CloseEvidence e;
        // echoesOf takes the whole options, but only the company is set, as only its `empresa`
        // text is used; the other echoes are dropped.
        ReportOptions company;
        company.parameters.codigoEmpresa = double(request.company);
        e.company = echoesOf(connection, company).empresa;
        // The lookup gives an empty text when the company has no row, and the report then shows
        // its number alone.
        if (e.company.isEmpty())
            e.company = QString::number(request.company);
        e.rows = store.rows(header->id);
        e.notes = store.notes(header->id);
        e.signOffs = store.signOffs(header->id);
        // Moved last, because the three reads above still need header->id.
        e.header = std::move(*header);
        return e;
    } catch (const close::CloseRefused& refused) {
        // These two refusals can be put right by whoever installs or grants access, so they become
        // usage messages; the others go on unchanged with their own type.
        if (refused.reason() == close::CloseRefusal::SchemaMissing ||
            refused.reason() == close::CloseRefusal::NotPermitted)
            throw UsageError(refused.message());
        throw;
    }
}

QList<EvidenceLine> evidenceLines(const CloseEvidence& e)
{
    QList<balance::ComparisonRow> shownRows;
    int divergent = 0;
    // The rows and the divergent count are gathered in the same pass, and the count is handed to
    // both summary and divergences so that they print the same number.
    for (const close::ClosedRow& closed : e.rows)
        if (closed.origin == close::RowOrigin::Result) {
            shownRows << closed.row;
            divergent += closed.row.divergent() ? 1 : 0;
        }
    // The search is left at its defaults because this result serves only for its size and totals;
    // no query is run with it.
    const balance::ComparisonResult shown(balance::BalanceSearch{}, shownRows);
    QList<EvidenceLine> lines;
    summary(e, shown, divergent, lines);
    signOffs(e, lines);
    divergences(e, divergent, lines);
    leftOut(e, lines);
    return lines;
}

void writeCloseEvidencePdf(db::Connection& connection, const CloseReportRequest& request,
                           OutputFile& output)
{
    // Reading and layout both finish before output.writing is called, so a refused request or a
    // database error is thrown before any of the PDF is written.
    const CloseEvidence evidence = readCloseEvidence(connection, request);
    report::Report layout;
    layouts::buildCloseEvidence(layout,
                                {evidence.company, QStringLiteral("Fechamento de %1 - versão %2")
                                                       .arg(evidence.header.periodText())
                                                       .arg(evidence.header.version)});
    const std::unique_ptr<report::TableDataset> rows =
        layouts::closeEvidenceRows(evidenceLines(evidence));
    const report::Document document = layout.generate(*rows);
    output.writing([&](core::ReplacingFile& file) { report::writePdf(document, file); });
}

} // namespace finctb::tools
