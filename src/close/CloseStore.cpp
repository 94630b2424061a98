/*
 * Writes the closes of a company's reconciliation to the database, reads them back, and records
 * notes and sign-offs on them. save() and reopen() both go through insert(), which writes the
 * header, the rows and then the causes with their documents in one transaction, so a close is kept
 * whole or not at all. Rows, cause parts and documents are tied together by numbers given while
 * writing, and rows() rebuilds the tree from them. Rules that the database enforces come back as
 * SQL states, which reword() turns into CloseRefused.
 */
#include "close/CloseStore.h"

#include "close/ArrayLiteral.h"
#include "close/CloseStatements.h"
#include "close/Transaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QTimeZone>

namespace finctb::close {

namespace {

// The newest schema version this build reads and writes.
// 2: the documents behind the causes.
constexpr int kSchemaVersion = 2;

// Names the query after its statement, as in close.current, and loads the SQL. A name missing from
// the registry throws std::logic_error here, before anything is sent.
void prepare(db::Query& q, const QString& statement)
{
    q.setName(QStringLiteral("close.") + statement);
    q.setSql(closeStatement(statement));
}

// Binds the five parts that identify a close, for current, versions and insert_close. These three
// statements must share the placeholder names.
void bindKey(db::Query& q, const CloseKey& key)
{
    q.bindFloat(QStringLiteral("EMPRESA"), key.company);
    q.bindDate(QStringLiteral("DATA_INICIAL"), key.start);
    q.bindDate(QStringLiteral("DATA_FINAL"), key.end);
    q.bindDate(QStringLiteral("DATA_BASE"), key.base);
    q.bindText(QStringLiteral("FILTROS"), key.filters);
}

// The database gives an instant as milliseconds since 1970 in UTC, and the result is in this
// machine's local time. For example, 0 shows as 21:00 of 31/12/1969 on a machine at UTC-3.
QDateTime serverTime(const db::Field& milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds.asInteger(), QTimeZone::utc()).toLocalTime();
}

// Reads the row the query stands on, without moving it. The statements current, versions,
// last_before and insert_close must all return these columns, because their rows are all read
// here.
CloseHeader headerAt(const db::Query& q)
{
    CloseHeader h;
    h.id = q.field(QStringLiteral("ID")).asInteger();
    h.key.company = q.field(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    h.key.start = q.field(QStringLiteral("DATA_INICIAL")).asDate();
    h.key.end = q.field(QStringLiteral("DATA_FINAL")).asDate();
    h.key.base = q.field(QStringLiteral("DATA_BASE")).asDate();
    h.key.filters = q.field(QStringLiteral("FILTROS")).asString();
    h.version = int(q.field(QStringLiteral("VERSAO")).asInteger());
    // A null REABRE marks a first version: reopens then stays empty instead of holding an id of 0.
    if (!q.field(QStringLiteral("REABRE")).isNull())
        h.reopens = q.field(QStringLiteral("REABRE")).asInteger();
    h.reason = q.field(QStringLiteral("MOTIVO")).asString();
    h.user = q.field(QStringLiteral("USUARIO")).asString();
    h.closedAt = serverTime(q.field(QStringLiteral("FECHADO_EM_MS")));
    h.rows = int(q.field(QStringLiteral("LINHAS")).asInteger());
    return h;
}

// Keeps the statement's order; no rows give an empty list.
QList<CloseHeader> headers(db::Query& q)
{
    QList<CloseHeader> all;
    for (q.first(); !q.eof(); q.next())
        all << headerAt(q);
    return all;
}

Note noteAt(const db::Query& q)
{
    Note n;
    n.id = q.field(QStringLiteral("ID")).asInteger();
    n.closeId = q.field(QStringLiteral("FECHAMENTO")).asInteger();
    n.key = {q.field(QStringLiteral("CODIGO")).asInteger(),
             q.field(QStringLiteral("TIPO")).asString()};
    // A situation text this build does not know reads as UnderReview, so one such note does not
    // stop the others from loading.
    n.disposition = dispositionFromText(q.field(QStringLiteral("SITUACAO")).asString())
                        .value_or(Disposition::UnderReview);
    n.text = q.field(QStringLiteral("TEXTO")).asString();
    n.user = q.field(QStringLiteral("USUARIO")).asString();
    n.at = serverTime(q.field(QStringLiteral("REGISTRADA_EM_MS")));
    return n;
}

// Keeps one note for each counterpart. Nothing here compares times: if a statement returned two
// rows for a key, the later row would replace the earlier one, so choosing the latest note is up
// to the SQL.
QHash<balance::RowKey, Note> notesByKey(db::Query& q)
{
    QHash<balance::RowKey, Note> byKey;
    for (q.first(); !q.eof(); q.next()) {
        const Note n = noteAt(q);
        byKey.insert(n.key, n);
    }
    return byKey;
}

SignOff signOffAt(const db::Query& q)
{
    SignOff s;
    // Only the exact text revisor is the reviewer; other values read as the preparer. It must stay
    // the word that roleValue() writes.
    s.role = q.field(QStringLiteral("PAPEL")).asString() == QLatin1String("revisor")
                 ? SignOffRole::Reviewer
                 : SignOffRole::Preparer;
    s.user = q.field(QStringLiteral("USUARIO")).asString();
    s.at = serverTime(q.field(QStringLiteral("ASSINADA_EM_MS")));
    return s;
}

// The stored text of an origin. Closes already in the database hold these words, so changing one
// here and in originFrom() would make the older rows read as Result.
QString originText(RowOrigin origin)
{
    switch (origin) {
    case RowOrigin::Result:
        return QStringLiteral("resultado");
    case RowOrigin::WithoutMovement:
        return QStringLiteral("sem_movimento");
    case RowOrigin::LedgerOnly:
        return QStringLiteral("somente_contabil");
    }
    return {};
}

// The inverse of originText(). The word resultado has no test of its own: it falls through to
// Result, as does an unknown text.
RowOrigin originFrom(const QString& text)
{
    if (text == QLatin1String("sem_movimento"))
        return RowOrigin::WithoutMovement;
    if (text == QLatin1String("somente_contabil"))
        return RowOrigin::LedgerOnly;
    return RowOrigin::Result;
}

// The value kept in the database, as opposed to signOffRoleText(), which gives the name shown to
// the user.
QString roleValue(SignOffRole role)
{
    return role == SignOffRole::Reviewer ? QStringLiteral("revisor") : QStringLiteral("preparador");
}

QString schemaMissingText()
{
    return QStringLiteral(
        "O fechamento da conciliação não está disponível neste banco de dados "
        "(o esquema finctb não está instalado ou o usuário não tem acesso a ele).");
}

// A refusal of the database's, in the user's words; anything else as it came.
[[noreturn]] void reword(const db::DbError& e)
{
    // The FC states stand for rules the database enforces, such as no notes after the reviewer has
    // signed. annotate() and signOff() do not test these rules first: they send the statement and
    // rely on this translation.
    const QString& state = e.sqlState();
    if (state == QLatin1String("FC001"))
        throw CloseRefused(CloseRefusal::NotPermitted,
                           QStringLiteral("Um fechamento não pode ser alterado nem excluído; "
                                          "reabra-o com um motivo."));
    if (state == QLatin1String("FC002"))
        throw CloseRefused(CloseRefusal::Reviewed,
                           QStringLiteral("O fechamento já foi assinado pelo revisor e não aceita "
                                          "mais notas."));
    if (state == QLatin1String("FC003"))
        throw CloseRefused(CloseRefusal::NotDivergent,
                           QStringLiteral("Só se anotam contrapartes que divergem no fechamento."));
    if (state == QLatin1String("FC004"))
        throw CloseRefused(CloseRefusal::ReviewerBeforePreparer,
                           QStringLiteral("O revisor só pode assinar depois do preparador."));
    if (state == QLatin1String("FC005"))
        throw CloseRefused(
            CloseRefusal::SameReviewer,
            QStringLiteral("O revisor deve ser um usuário diferente do preparador."));
    // PostgreSQL's insufficient privilege. available() can meet the same state, but answers false
    // instead of throwing.
    if (state == QLatin1String("42501"))
        throw CloseRefused(CloseRefusal::NotPermitted,
                           QStringLiteral("O usuário não tem permissão para os fechamentos desta "
                                          "empresa."));
    // Undefined table and invalid schema name: what a caller gets when it uses the store on a
    // database without the schema.
    if (state == QLatin1String("42P01") || state == QLatin1String("3F000"))
        throw CloseRefused(CloseRefusal::SchemaMissing, schemaMissingText());
    // Other failures, a lost connection for one, stay a DbError, so the caller can tell them from
    // a refusal.
    throw e;
}

// The result's rows, then what the listing left out, each with its origin.
struct ShownRow
{
    RowOrigin origin;
    // Borrowed from the result, which must outlive the list.
    const balance::ComparisonRow* row;
};

// The result's rows must come first: a position in this list becomes the row's ORDEM, while
// insertCauses() numbers rows by their index in the result alone. With 10 result rows and 3 left
// out, the result takes 0 to 9 and the others 10 to 12. Another order would attach causes to the
// wrong rows.
QList<ShownRow> shownRows(const balance::ComparisonResult& result)
{
    QList<ShownRow> shown;
    shown.reserve(result.size() + result.leftOut().withoutMovement.size() +
                  result.leftOut().ledgerOnly.size());
    for (const balance::ComparisonRow& row : result.rows())
        shown.push_back({RowOrigin::Result, &row});
    for (const balance::ComparisonRow& row : result.leftOut().withoutMovement)
        shown.push_back({RowOrigin::WithoutMovement, &row});
    for (const balance::ComparisonRow& row : result.leftOut().ledgerOnly)
        shown.push_back({RowOrigin::LedgerOnly, &row});
    return shown;
}

// Sends all the rows in one statement, each column as the text of one array, rather than one
// insert for each row.
void insertRows(db::Connection& connection, const CloseHeader& header, const QList<ShownRow>& shown,
                const std::optional<CloseHeader>& previous)
{
    const qsizetype n = shown.size();
    ArrayLiteral order(n), origin(n), code(n), name(n * 3), kind(n), analytic(n);
    ArrayLiteral figures[8]{ArrayLiteral(n), ArrayLiteral(n), ArrayLiteral(n), ArrayLiteral(n),
                            ArrayLiteral(n), ArrayLiteral(n), ArrayLiteral(n), ArrayLiteral(n)};
    ArrayLiteral status(n), closingStatus(n), ledgerOnly(n);
    // The arrays are parallel: entry i of each belongs to shown[i]. A column that skipped a row
    // would shift its later values onto the wrong rows, so each array gets exactly one entry per
    // pass.
    for (qsizetype i = 0; i < n; ++i) {
        const balance::ComparisonRow& r = *shown[i].row;
        order.add(qint64(i));
        origin.add(originText(shown[i].origin));
        code.add(r.code);
        name.add(r.name);
        kind.add(r.kind);
        analytic.add(r.analyticCode);
        const balance::Amounts* sides[2]{&r.financial, &r.ledger};
        // Two sides of four figures in one run of eight: financial at 0 to 3, ledger at 4 to 7.
        // The ledger's closing lands at 1 * 4 + 3 = 7, which figureNames below pairs with
        // CTB_FINAL, so the two orders must change together.
        for (int s = 0; s < 2; ++s) {
            figures[s * 4 + 0].add(sides[s]->opening);
            figures[s * 4 + 1].add(sides[s]->debits);
            figures[s * 4 + 2].add(sides[s]->credits);
            figures[s * 4 + 3].add(sides[s]->closing);
        }
        status.add(r.status);
        closingStatus.add(r.closingStatus);
        ledgerOnly.add(r.ledgerOnly);
    }
    db::Query q(connection);
    prepare(q, QStringLiteral("insert_rows"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), header.id);
    q.bindFloat(QStringLiteral("EMPRESA"), header.key.company);
    q.bindDate(QStringLiteral("DATA_INICIAL"), header.key.start);
    // The company's last close before this period, or null when there is none. The start of a
    // divergence is not bound here, although rows() reads it back as DIVERGENTE_DESDE; supplying
    // it is left to the statement.
    if (previous)
        q.bindInteger(QStringLiteral("ANTERIOR"), previous->id);
    else
        q.bindNull(QStringLiteral("ANTERIOR"));
    q.bindText(QStringLiteral("ORDEM"), order.text());
    q.bindText(QStringLiteral("ORIGEM"), origin.text());
    q.bindText(QStringLiteral("CODIGO"), code.text());
    q.bindText(QStringLiteral("NOME"), name.text());
    q.bindText(QStringLiteral("TIPO"), kind.text());
    q.bindText(QStringLiteral("CODIGO_ANALITICO"), analytic.text());
    const char* figureNames[8]{"FIN_INICIAL", "FIN_DEBITOS", "FIN_CREDITOS", "FIN_FINAL",
                               "CTB_INICIAL", "CTB_DEBITOS", "CTB_CREDITOS", "CTB_FINAL"};
    for (int f = 0; f < 8; ++f)
        q.bindText(QString::fromLatin1(figureNames[f]), figures[f].text());
    q.bindText(QStringLiteral("STATUS"), status.text());
    q.bindText(QStringLiteral("STATUS_SALDO"), closingStatus.text());
    q.bindText(QStringLiteral("SOMENTE_CONTABIL"), ledgerOnly.text());
    q.exec();
}

// The documents behind the cause parts, a column each, for one insert.
class DocumentArrays
{
public:
    // Numbers the documents of one part from 1. The order and part passed in must be the ones
    // insertCauses() writes for the cause itself, since rows() finds a document's owner by them.
    void add(qint64 order, qint64 part, const QList<balance::CauseDocument>& documents)
    {
        qint64 item = 0;
        for (const balance::CauseDocument& d : documents) {
            order_.add(order);
            part_.add(part);
            item_.add(++item);
            movement_.add(d.movement);
            side_.add(d.side);
            document_.add(d.document);
            // A missing date is written as a null entry, not skipped, so that the arrays keep the
            // same length. A valid one goes as ISO text, such as 2025-03-15.
            if (d.date.isValid())
                date_.add(d.date.toString(Qt::ISODate));
            else
                date_.addNull();
            addOptional(financial_, d.financialAmount);
            addOptional(ledger_, d.ledgerAmount);
            opening_.add(d.parts.opening);
            debits_.add(d.parts.debits);
            credits_.add(d.parts.credits);
            closing_.add(d.parts.closing);
            // The note is stored as the text it has now, so a later change of wording does not
            // alter what an old close says.
            note_.add(balance::causeNote(d));
            ++count_;
        }
    }

    void insert(db::Connection& connection, const CloseHeader& header) const
    {
        // Parts may have no documents at all; the statement is then not sent.
        if (count_ == 0)
            return;
        db::Query q(connection);
        prepare(q, QStringLiteral("insert_documents"));
        q.bindInteger(QStringLiteral("FECHAMENTO"), header.id);
        q.bindFloat(QStringLiteral("EMPRESA"), header.key.company);
        q.bindText(QStringLiteral("ORDEM"), order_.text());
        q.bindText(QStringLiteral("PARTE"), part_.text());
        q.bindText(QStringLiteral("ITEM"), item_.text());
        q.bindText(QStringLiteral("MOVIMENTO"), movement_.text());
        q.bindText(QStringLiteral("LADO"), side_.text());
        q.bindText(QStringLiteral("DOCUMENTO"), document_.text());
        q.bindText(QStringLiteral("DATA"), date_.text());
        q.bindText(QStringLiteral("VALOR_FINANCEIRO"), financial_.text());
        q.bindText(QStringLiteral("VALOR_CONTABIL"), ledger_.text());
        q.bindText(QStringLiteral("INICIAL"), opening_.text());
        q.bindText(QStringLiteral("DEBITOS"), debits_.text());
        q.bindText(QStringLiteral("CREDITOS"), credits_.text());
        q.bindText(QStringLiteral("FINAL"), closing_.text());
        q.bindText(QStringLiteral("NOTA"), note_.text());
        q.exec();
    }

private:
    // Keeps an unknown amount apart from zero: it is written as null, and rows() reads it back as
    // nullopt.
    static void addOptional(ArrayLiteral& to, const std::optional<core::Decimal>& value)
    {
        if (value)
            to.add(*value);
        else
            to.addNull();
    }

    // Parallel arrays of count_ entries: the same index in each is the same document.
    ArrayLiteral order_, part_, item_, movement_, side_, document_, date_, financial_, ledger_,
        opening_, debits_, credits_, closing_, note_;
    int count_ = 0;
};

void insertCauses(db::Connection& connection, const CloseHeader& header,
                  const balance::ComparisonResult& result, const balance::CauseTables& causes)
{
    // Gives a row's ORDEM from its key. The index in the result equals the number insertRows()
    // gave that row, because shownRows() starts with the result's rows.
    QHash<balance::RowKey, qint64> orderOf;
    orderOf.reserve(result.size());
    for (int i = 0; i < result.size(); ++i)
        orderOf.insert(result.row(i).key(), i);
    ArrayLiteral order, part, cause, opening, debits, credits, closing, note;
    DocumentArrays documents;
    int count = 0;
    for (const balance::RowCauses& row : causes.rows()) {
        const auto found = orderOf.constFind({row.row.code, row.row.tipo});
        // Causes of a counterpart that is not among the result's rows, such as one the listing
        // left out, are not kept.
        if (found == orderOf.constEnd())
            continue;
        // Parts count from 1 within each row, and rows() depends on it: part 2 is found again at
        // causes[1].
        qint64 number = 0;
        for (const balance::CausePart& p : row.parts) {
            order.add(*found);
            part.add(++number);
            documents.add(*found, number, p.documents);
            // The cause is stored as its enum number, so renumbering balance::Cause would change
            // what the closes already stored mean.
            cause.add(qint64(p.cause));
            opening.add(p.amounts.opening);
            debits.add(p.amounts.debits);
            credits.add(p.amounts.credits);
            closing.add(p.amounts.closing);
            note.add(balance::causePartNote(p));
            ++count;
        }
    }
    // Documents are added only together with a part, so without parts there are no documents to
    // write either.
    if (count == 0)
        return;
    db::Query q(connection);
    prepare(q, QStringLiteral("insert_causes"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), header.id);
    q.bindFloat(QStringLiteral("EMPRESA"), header.key.company);
    q.bindText(QStringLiteral("ORDEM"), order.text());
    q.bindText(QStringLiteral("PARTE"), part.text());
    q.bindText(QStringLiteral("CAUSA"), cause.text());
    q.bindText(QStringLiteral("INICIAL"), opening.text());
    q.bindText(QStringLiteral("DEBITOS"), debits.text());
    q.bindText(QStringLiteral("CREDITOS"), credits.text());
    q.bindText(QStringLiteral("FINAL"), closing.text());
    q.bindText(QStringLiteral("NOTA"), note.text());
    q.exec();
    // Sent after the causes, so that the parts the documents refer to are already in place.
    documents.insert(connection, header);
}

} // namespace

// The capitalised name for display; signOff() puts it in lower case inside its sentence.
QString signOffRoleText(SignOffRole role)
{
    return role == SignOffRole::Reviewer ? QStringLiteral("Revisor") : QStringLiteral("Preparador");
}

CloseStore::CloseStore(db::Connection& connection) : connection_(connection)
{
}

// Tells whether closes can be used on this connection. No schema, a schema older than
// kSchemaVersion and missing rights all give false; only unrelated database errors are thrown.
bool CloseStore::available()
{
    try {
        db::Query tables(connection_);
        prepare(tables, QStringLiteral("schema_tables"));
        tables.open();
        // schema_rights is sent only once the schema is known to exist, so a database without it
        // gets a plain false.
        if (tables.field(QStringLiteral("EXISTE")).asInteger() == 0)
            return false;
        db::Query rights(connection_);
        prepare(rights, QStringLiteral("schema_rights"));
        rights.open();
        // An older schema is refused and a newer one accepted: with kSchemaVersion at 2, version 1
        // gives false and version 3 passes.
        return rights.field(QStringLiteral("VERSAO")).asInteger() >= kSchemaVersion &&
               rights.field(QStringLiteral("PERMITIDO")).asInteger() != 0;
    } catch (const db::DbError& e) {
        // The schema is there but not this user's to use.
        if (e.sqlState() == QLatin1String("42501"))
            return false;
        // Other errors say nothing about the schema, so they must not pass for a missing one.
        throw;
    }
}

// Closes a search for the first time: with no version to reopen, insert() refuses if the search
// already has a current close.
CloseHeader CloseStore::save(const balance::ComparisonResult& result,
                             const balance::CauseTables& causes)
{
    return insert(result, causes, std::nullopt, {});
}

CloseHeader CloseStore::reopen(const balance::ComparisonResult& result,
                               const balance::CauseTables& causes, const QString& reason)
{
    // Tested before the first query, so a blank reason costs no trip to the database. What gets
    // stored is the trimmed text.
    if (reason.trimmed().isEmpty())
        throw CloseRefused(CloseRefusal::NoReason,
                           QStringLiteral("Informe o motivo da reabertura do fechamento."));
    const CloseKey key = CloseKey::of(result.search());
    // Read before insert() opens its transaction, so another user may reopen the same version in
    // between. Both would then write the same version number, and if the database rejects the
    // second as a duplicate, insert() reports the search as already closed.
    const std::optional<CloseHeader> closed = current(key);
    if (!closed)
        throw CloseRefused(CloseRefusal::NothingToReopen,
                           QStringLiteral("A conciliação de %1 não foi fechada: não há o que "
                                          "reabrir.")
                               .arg(periodText(key.start, key.end)));
    return insert(result, causes, closed, reason.trimmed());
}

// The common path of save() and reopen(): reopens is empty for a first close, or else the version
// that the new one follows. Failure at a step before commit() leaves no partial close behind.
CloseHeader CloseStore::insert(const balance::ComparisonResult& result,
                               const balance::CauseTables& causes,
                               const std::optional<CloseHeader>& reopens, const QString& reason)
{
    const CloseKey key = CloseKey::of(result.search());
    try {
        // Declared inside the try so that it has ended before the catch runs. PostgreSQL rejects
        // further statements in a failed transaction, and refuseAlreadyClosed() has to run a query
        // there.
        Transaction transaction(connection_);
        // Covers the usual case. Two users closing at the same moment can both pass this test; the
        // unique violation handled in the catch then decides between them. The CloseRefused thrown
        // here is not a DbError, so it goes past that catch unchanged.
        if (!reopens && current(key))
            refuseAlreadyClosed(key);
        // Looked up by company and start date alone: the filters and the base date of this search
        // are not passed.
        const std::optional<CloseHeader> previous = lastBefore(key.company, key.start);

        db::Query q(connection_);
        prepare(q, QStringLiteral("insert_close"));
        bindKey(q, key);
        // Reopening version 2 writes version 3, with the id of version 2 in REABRE. The earlier
        // version itself is not updated here.
        q.bindInteger(QStringLiteral("VERSAO"), reopens ? reopens->version + 1 : 1);
        if (reopens) {
            q.bindInteger(QStringLiteral("REABRE"), reopens->id);
            q.bindText(QStringLiteral("MOTIVO"), reason);
        } else {
            q.bindNull(QStringLiteral("REABRE"));
            q.bindNull(QStringLiteral("MOTIVO"));
        }
        // Counts only the result's rows, although insertRows() also stores those left out: with 10
        // and 3 of them, LINHAS is 10 and 13 rows are written.
        q.bindInteger(QStringLiteral("LINHAS"), result.size());
        // Opened rather than executed, because the insert returns the new header. Its id is needed
        // by the rows and causes below, and its time comes from the server.
        q.open();
        const CloseHeader header = headerAt(q);

        insertRows(connection_, header, shownRows(result), previous);
        insertCauses(connection_, header, result, causes);
        transaction.commit();
        return header;
    } catch (const db::DbError& e) {
        // The transaction is gone by now: another user's close of the same search won.
        if (e.sqlState() == QLatin1String("23505"))
            refuseAlreadyClosed(key);
        // This call does not return, so the function has no path that ends without a value.
        reword(e);
    }
}

// Throws on both paths. It asks for the current close again because the one in the way may be
// another user's, made after the caller last looked.
void CloseStore::refuseAlreadyClosed(const CloseKey& key)
{
    const std::optional<CloseHeader> closed = current(key);
    const QString period = periodText(key.start, key.end);
    // A unique violation can show that a close exists even when current() returns none; the
    // message then leaves out who closed it and when.
    if (!closed)
        throw CloseRefused(CloseRefusal::AlreadyClosed,
                           QStringLiteral("A conciliação de %1 já foi fechada.").arg(period));
    // One call fills the three places in a single pass, so a user name containing %1 is not taken
    // for a placeholder.
    throw CloseRefused(CloseRefusal::AlreadyClosed,
                       QStringLiteral("A conciliação de %1 já foi fechada por %2 em %3.")
                           .arg(period, closed->user,
                                closed->closedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
}

// Gives nullopt when no close matches the key, which is an answer and not an error. As in the
// other reading methods, a database error leaves here as a DbError, without going through
// reword().
std::optional<CloseHeader> CloseStore::current(const CloseKey& key)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("current"));
    bindKey(q, key);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return headerAt(q);
}

QList<CloseHeader> CloseStore::versions(const CloseKey& key)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("versions"));
    bindKey(q, key);
    q.open();
    return headers(q);
}

std::optional<CloseHeader> CloseStore::lastBefore(double company, const QDate& start)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("last_before"));
    q.bindFloat(QStringLiteral("EMPRESA"), company);
    q.bindDate(QStringLiteral("DATA_INICIAL"), start);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return headerAt(q);
}

// Rebuilds a close in three passes: the rows, then the cause parts, then the documents. Each pass
// needs the one before it, since it places its items by the numbers of their owners. An id that
// matches nothing gives an empty list.
QList<ClosedRow> CloseStore::rows(qint64 closeId)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("rows"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    q.open();
    QList<ClosedRow> all;
    all.reserve(q.recordCount());
    // Leads from ORDEM to the position in the list, so the later passes do not depend on the order
    // in which the rows arrived.
    QHash<qint64, qsizetype> byOrder;
    for (q.first(); !q.eof(); q.next()) {
        ClosedRow c;
        c.origin = originFrom(q.field(QStringLiteral("ORIGEM")).asString());
        balance::ComparisonRow& r = c.row;
        r.code = q.field(QStringLiteral("CODIGO")).asInteger();
        r.name = q.field(QStringLiteral("NOME")).asString();
        r.kind = q.field(QStringLiteral("TIPO")).asString();
        r.analyticCode = q.field(QStringLiteral("CODIGO_ANALITICO")).asInteger();
        r.financial = {q.field(QStringLiteral("FIN_INICIAL")).asDecimal(),
                       q.field(QStringLiteral("FIN_DEBITOS")).asDecimal(),
                       q.field(QStringLiteral("FIN_CREDITOS")).asDecimal(),
                       q.field(QStringLiteral("FIN_FINAL")).asDecimal()};
        r.ledger = {q.field(QStringLiteral("CTB_INICIAL")).asDecimal(),
                    q.field(QStringLiteral("CTB_DEBITOS")).asDecimal(),
                    q.field(QStringLiteral("CTB_CREDITOS")).asDecimal(),
                    q.field(QStringLiteral("CTB_FINAL")).asDecimal()};
        r.status = q.field(QStringLiteral("STATUS")).asString();
        r.closingStatus = q.field(QStringLiteral("STATUS_SALDO")).asString();
        r.ledgerOnly = q.field(QStringLiteral("SOMENTE_CONTABIL")).asInteger() != 0;
        c.divergingSince = q.field(QStringLiteral("DIVERGENTE_DESDE")).asDate();
        // Must come before the append: size() is then the index this row is about to take.
        byOrder.insert(q.field(QStringLiteral("ORDEM")).asInteger(), all.size());
        all << c;
    }
    db::Query parts(connection_);
    prepare(parts, QStringLiteral("causes"));
    parts.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    parts.open();
    for (parts.first(); !parts.eof(); parts.next()) {
        const auto found = byOrder.constFind(parts.field(QStringLiteral("ORDEM")).asInteger());
        // A part whose row was not read is passed over instead of failing the whole close.
        if (found == byOrder.constEnd())
            continue;
        ClosedCause cause;
        // A cause number this build does not know becomes Unexplained; its amounts and its stored
        // note are still read.
        cause.cause =
            balance::causeFromNumber(int(parts.field(QStringLiteral("CAUSA")).asInteger()))
                .value_or(balance::Cause::Unexplained);
        cause.amounts = {parts.field(QStringLiteral("INICIAL")).asDecimal(),
                         parts.field(QStringLiteral("DEBITOS")).asDecimal(),
                         parts.field(QStringLiteral("CREDITOS")).asDecimal(),
                         parts.field(QStringLiteral("FINAL")).asDecimal()};
        cause.note = parts.field(QStringLiteral("NOTA")).asString();
        // Parts are appended as they arrive, and the documents below use PARTE as a position. The
        // statement must therefore return the parts of a row in PARTE order and without gaps.
        all[*found].causes << cause;
    }
    db::Query documents(connection_);
    prepare(documents, QStringLiteral("documents"));
    documents.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    documents.open();
    const auto optionalAmount = [](const db::Field& field) -> std::optional<core::Decimal> {
        if (field.isNull())
            return std::nullopt;
        return field.asDecimal();
    };
    for (documents.first(); !documents.eof(); documents.next()) {
        const auto found = byOrder.constFind(documents.field(QStringLiteral("ORDEM")).asInteger());
        const qint64 part = documents.field(QStringLiteral("PARTE")).asInteger();
        // With 2 causes read, parts 1 and 2 go to indexes 0 and 1, while 0 and 3 are skipped. This
        // test is what keeps the index part - 1 below within range.
        if (found == byOrder.constEnd() || part < 1 || part > all[*found].causes.size())
            continue;
        ClosedDocument d;
        d.movement = documents.field(QStringLiteral("MOVIMENTO")).asInteger() != 0;
        d.side = documents.field(QStringLiteral("LADO")).asString();
        d.document = documents.field(QStringLiteral("DOCUMENTO")).asString();
        d.date = documents.field(QStringLiteral("DATA")).asDate();
        d.financialAmount = optionalAmount(documents.field(QStringLiteral("VALOR_FINANCEIRO")));
        d.ledgerAmount = optionalAmount(documents.field(QStringLiteral("VALOR_CONTABIL")));
        d.parts = {documents.field(QStringLiteral("INICIAL")).asDecimal(),
                   documents.field(QStringLiteral("DEBITOS")).asDecimal(),
                   documents.field(QStringLiteral("CREDITOS")).asDecimal(),
                   documents.field(QStringLiteral("FINAL")).asDecimal()};
        d.note = documents.field(QStringLiteral("NOTA")).asString();
        all[*found].causes[part - 1].documents << d;
    }
    return all;
}

// Gives the notes as a list, so several on the same counterpart are kept, where currentNotes()
// holds one for each.
QList<Note> CloseStore::notes(qint64 closeId)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("notes"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    q.open();
    QList<Note> all;
    for (q.first(); !q.eof(); q.next())
        all << noteAt(q);
    return all;
}

QHash<balance::RowKey, Note> CloseStore::currentNotes(qint64 closeId)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("current_notes"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    q.open();
    return notesByKey(q);
}

// Not tied to one close, unlike currentNotes(): it is asked by company and start date, so a note
// may come from several closes back.
QHash<balance::RowKey, Note> CloseStore::latestNotesBefore(double company, const QDate& start)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("latest_notes_before"));
    q.bindFloat(QStringLiteral("EMPRESA"), company);
    q.bindDate(QStringLiteral("DATA_INICIAL"), start);
    q.open();
    return notesByKey(q);
}

QList<SignOff> CloseStore::signOffs(qint64 closeId)
{
    db::Query q(connection_);
    prepare(q, QStringLiteral("sign_offs"));
    q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
    q.open();
    QList<SignOff> all;
    for (q.first(); !q.eof(); q.next())
        all << signOffAt(q);
    return all;
}

// Adds a note as a new row and returns it as stored. Only the text is tested here; whether the
// counterpart diverges and whether the reviewer has signed are decided by the database and arrive
// through reword().
Note CloseStore::annotate(qint64 closeId, const balance::RowKey& key, Disposition disposition,
                          const QString& text)
{
    const QString problem = noteProblem(text);
    // noteProblem() gives the sentence to show, and the refusal's code is chosen by length first:
    // a text that is too long and also holds a control character counts as NoteTooLong.
    if (!problem.isEmpty())
        throw CloseRefused(text.size() > kNoteLimit ? CloseRefusal::NoteTooLong
                                                    : CloseRefusal::NoteControlCharacters,
                           problem);
    try {
        db::Query q(connection_);
        prepare(q, QStringLiteral("insert_note"));
        q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
        q.bindInteger(QStringLiteral("CODIGO"), key.first);
        q.bindText(QStringLiteral("TIPO"), key.second);
        q.bindText(QStringLiteral("SITUACAO"), dispositionText(disposition));
        q.bindText(QStringLiteral("TEXTO"), text);
        q.open();
        // The insert returns the stored note. No row means that nothing was inserted, which raises
        // no database error, so it has to be refused here.
        if (q.isEmpty())
            throw CloseRefused(CloseRefusal::NotPermitted,
                               QStringLiteral("O fechamento não existe ou é de uma empresa que o "
                                              "usuário não pode ver."));
        return noteAt(q);
    } catch (const db::DbError& e) {
        reword(e);
    }
}

// Records the signature of one role. That the preparer signs first and that the reviewer is
// another user is enforced by the database, whose states FC004 and FC005 reword() translates.
SignOff CloseStore::signOff(qint64 closeId, SignOffRole role)
{
    try {
        db::Query q(connection_);
        prepare(q, QStringLiteral("insert_sign_off"));
        q.bindInteger(QStringLiteral("FECHAMENTO"), closeId);
        q.bindText(QStringLiteral("PAPEL"), roleValue(role));
        q.open();
        // As in annotate(), an insert that stores nothing shows only as an empty answer.
        if (q.isEmpty())
            throw CloseRefused(CloseRefusal::NotPermitted,
                               QStringLiteral("O fechamento não existe ou é de uma empresa que o "
                                              "usuário não pode ver."));
        return signOffAt(q);
    } catch (const db::DbError& e) {
        // Must be tested before reword(), which has no case for a unique violation and would pass
        // it on as a DbError. In insert() the same state means that the search was already closed;
        // here it means that this role has already signed.
        if (e.sqlState() == QLatin1String("23505"))
            throw CloseRefused(CloseRefusal::AlreadySigned,
                               QStringLiteral("O fechamento já foi assinado pelo %1.")
                                   .arg(signOffRoleText(role).toLower()));
        reword(e);
    }
}

} // namespace finctb::close
