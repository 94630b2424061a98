// The close as the windows and the tool use it: a shown result kept and read back exactly,
// reopened as a new version with the history kept, notes and sign-offs with their rules,
// and what a later month's search carries forward from the last close.
#include "CloseFixture.h"

#include "close/CarriedForward.h"
#include "close/CloseKey.h"
#include "close/CloseStore.h"
#include "platform/db/Connection.h"

#include <QSet>
#include <QTest>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using namespace finctb::test;

namespace {

// The refusal an action ends in; nullopt when it went through.
std::optional<close::CloseRefusal> refusalOf(const std::function<void()>& action,
                                             QString* message = nullptr)
{
    // The message is written on a refusal only, so the caller's string stays empty when the action
    // goes through. Errors of another kind are not caught and fail the test.
    try {
        action();
    } catch (const close::CloseRefused& e) {
        if (message)
            *message = e.message();
        return e.reason();
    }
    return std::nullopt;
}

// The order counts: listed rows, then those without movement, then those only in the ledger. The
// tests compare these by position with what the store reads back.
QList<balance::ComparisonRow> shownRows(const balance::ComparisonResult& result)
{
    return result.rows() + result.leftOut().withoutMovement + result.leftOut().ledgerOnly;
}

// Gives a default key when no row fits; its number is 0, which is what a caller can test for.
balance::RowKey firstKey(const balance::ComparisonResult& result, bool divergent)
{
    for (const balance::ComparisonRow& row : result.rows())
        if (row.divergent() == divergent)
            return row.key();
    return {};
}

} // namespace

// Qt Test calls init() before each test and each of its data rows, and cleanup() after it, so each
// case starts with a demo database that has no close yet. That is what lets the tests expect
// version 1 and exact counts of notes.
class TestCloseStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aSavedCloseReadsBackAsShown();
    void textsTravelAsTheyAre();
    void theKeyIsTheSearch_data();
    void theKeyIsTheSearch();
    void reopeningKeepsEveryVersion();
    void insideTheHostsTransactionACloseIsPartOfIt();
    void noteTextsAreCheckedBeforeSending_data();
    void noteTextsAreCheckedBeforeSending();
    void notesAndSignOffsFollowTheirRules();
    void aLaterSearchCarriesTheLastCloseForward();

private:
    // Each of these rests on the one before it: the session is a connection to the database, and
    // the store works through the session's connection.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<close::CloseStore> store_;
};

void TestCloseStore::init()
{
    database_ = std::make_unique<TestDatabase>(TestDatabase::Demo);
    session_ = std::make_unique<Session>(database_->connectAsOrdinaryLogin());
    store_ = std::make_unique<close::CloseStore>(*session_->connection);
    // When this fails Qt Test skips the test function, so no test runs against a store that cannot
    // save.
    QVERIFY(store_->available());
}

// Takes the three down in the reverse of the order in which init() built them, so that the store
// never outlives its connection and the session is closed before its database goes.
void TestCloseStore::cleanup()
{
    store_.reset();
    session_.reset();
    database_.reset();
}

// Every row (the listed ones and what the listing left out) with its figures, status and
// cause parts; the header stamped by the server; a second close of the same search refused.
void TestCloseStore::aSavedCloseReadsBackAsShown()
{
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    QVERIFY(march.result.anyDivergent());
    const close::CloseHeader header = store_->save(march.result, march.causes);
    QCOMPARE(header.version, 1);
    QVERIFY(!header.reopens);
    QCOMPARE(header.user, TestDatabase::ordinaryLogin());
    // The header counts the listed rows only, whereas rows() further down also returns those that
    // the listing left out.
    QCOMPARE(header.rows, march.result.size());
    QCOMPARE(header.key, close::CloseKey::of(march.result.search()));
    QCOMPARE(header.periodText(), QStringLiteral("03/2025"));
    // The time comes from the server and is compared with this machine's clock, so ten minutes
    // either way are allowed.
    QVERIFY(qAbs(header.closedAt.secsTo(QDateTime::currentDateTime())) < 600);
    QCOMPARE(store_->current(header.key)->id, header.id);

    const QList<balance::ComparisonRow> shown = shownRows(march.result);
    const QList<close::ClosedRow> kept = store_->rows(header.id);
    QCOMPARE(kept.size(), shown.size());
    int withCauses = 0;
    int keptDocuments = 0;
    for (int i = 0; i < kept.size(); ++i) {
        const balance::ComparisonRow& a = shown[i];
        const close::ClosedRow& b = kept[i];
        // The origin follows from the position: with 10 listed rows and 2 without movement,
        // indexes 0 to 9 are Result, 10 and 11 WithoutMovement, and from 12 on LedgerOnly.
        QCOMPARE(b.origin, i < march.result.size() ? close::RowOrigin::Result
                           : i < march.result.size() + march.result.leftOut().withoutMovement.size()
                               ? close::RowOrigin::WithoutMovement
                               : close::RowOrigin::LedgerOnly);
        QCOMPARE(b.row.key(), a.key());
        QCOMPARE(b.row.name, a.name);
        QCOMPARE(b.row.analyticCode, a.analyticCode);
        QVERIFY(b.row.financial == a.financial);
        QVERIFY(b.row.ledger == a.ledger);
        QCOMPARE(b.row.status, a.status);
        QCOMPARE(b.row.closingStatus, a.closingStatus);
        QCOMPARE(b.row.ledgerOnly, a.ledgerOnly);
        // No earlier close exists, so a difference can start no earlier than this search's own
        // month; a row that agrees has no start at all.
        QCOMPARE(b.divergingSince, a.divergent() ? QDate(2025, 3, 1) : QDate());
        // Causes are kept for listed rows alone. A row without causes gives a null pointer here,
        // which then has to match an empty list in the close.
        const balance::RowCauses* causes =
            b.origin == close::RowOrigin::Result ? march.causes.causesOf(a.key()) : nullptr;
        QCOMPARE(b.causes.size(), causes ? causes->parts.size() : 0);
        for (int p = 0; causes && p < causes->parts.size(); ++p) {
            QCOMPARE(b.causes[p].cause, causes->parts[p].cause);
            QVERIFY(b.causes[p].amounts == causes->parts[p].amounts);
            // The close keeps the wording as text, so it is compared with the wording made afresh
            // from the live cause.
            QCOMPARE(b.causes[p].note, balance::causePartNote(causes->parts[p]));
            const QList<balance::CauseDocument>& documents = causes->parts[p].documents;
            QCOMPARE(b.causes[p].documents.size(), documents.size());
            for (int d = 0; d < documents.size(); ++d) {
                const close::ClosedDocument& k = b.causes[p].documents[d];
                QCOMPARE(k.movement, documents[d].movement);
                QCOMPARE(k.side, documents[d].side);
                QCOMPARE(k.document, documents[d].document);
                QCOMPARE(k.date, documents[d].date);
                QVERIFY(k.financialAmount == documents[d].financialAmount);
                QVERIFY(k.ledgerAmount == documents[d].ledgerAmount);
                QVERIFY(k.parts == documents[d].parts);
                QCOMPARE(k.note, balance::causeNote(documents[d]));
                ++keptDocuments;
            }
        }
        withCauses += causes ? 1 : 0;
    }
    // Guards against an empty proof: with no causes the inner loops would have compared nothing.
    QVERIFY(withCauses > 0);
    // March's causes rest on documents (203's posting of another date, 202's title).
    QVERIFY(keptDocuments > 0);

    // The same result again, with nothing changed, is refused; a further version has to go through
    // reopen().
    QString message;
    QCOMPARE(refusalOf([&] { store_->save(march.result, march.causes); }, &message),
             close::CloseRefusal::AlreadyClosed);
    QCOMPARE(message, QStringLiteral("A conciliação de 03/2025 já foi fechada por %1 em %2.")
                          .arg(TestDatabase::ordinaryLogin(),
                               header.closedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    // Another base date is another close.
    balance::BalanceSearch later = demoMonth(QDate(2025, 3, 1));
    // The month stays March and just the base date moves, from 2025-03-31 to 2025-04-15. Version 1
    // shows that this starts a close of its own.
    later.parameters.dataBase = QDate(2025, 4, 15);
    const Shown asOfApril = runSearch(*session_->connection, later);
    QCOMPARE(store_->save(asOfApril.result, asOfApril.causes).version, 1);
}

// Names with what would end an array element or the array itself come back as they were.
void TestCloseStore::textsTravelAsTheyAre()
{
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    // Quotes, backslashes, braces and commas have a meaning in PostgreSQL's array literals, and an
    // unquoted NULL there is a null element. The name \"NULL\" must therefore come back as text
    // and the empty one as empty.
    const QStringList names{QStringLiteral("Aspas \"duplas\" Ltda"),
                            QStringLiteral("Barra \\ invertida"),
                            QStringLiteral("{chaves},vírgula"),
                            QStringLiteral("NULL"),
                            QString(),
                            QStringLiteral("Ação São João")};
    // A copy, so `march` keeps its names.
    QList<balance::ComparisonRow> rows = march.result.rows();
    QVERIFY(rows.size() >= names.size());
    for (int i = 0; i < names.size(); ++i)
        rows[i].name = names[i];
    // Only the names differ, so the keys still match and March's causes can be saved with the
    // renamed rows.
    const balance::ComparisonResult renamed(march.result.search(), rows, march.result.leftOut());
    const close::CloseHeader header = store_->save(renamed, march.causes);
    const QList<close::ClosedRow> kept = store_->rows(header.id);
    // The close returns the listed rows first and in their order, so index i is the row that got
    // name i.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(kept[i].row.name, names[i]);
}

void TestCloseStore::theKeyIsTheSearch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("same");
    // The `change` column is a word that the test turns into an edit of the search; `same` says
    // whether the edited search still counts as the same close.
    QTest::newRow("branches in another order, repeated") << "branch order" << true;
    QTest::newRow("kinds listed but not restricted") << "kinds unused" << true;
    QTest::newRow("one branch fewer") << "branch" << false;
    QTest::newRow("kinds restricted") << "kinds" << false;
    QTest::newRow("advances as ordinary titles") << "advances" << false;
    QTest::newRow("only differences") << "only differences" << false;
    QTest::newRow("another base date") << "base date" << false;
}

// Closes of the same search are versions of one close; any other filter is another close.
void TestCloseStore::theKeyIsTheSearch()
{
    QFETCH(QString, change);
    QFETCH(bool, same);
    const balance::BalanceSearch search = demoMonth(QDate(2025, 3, 1));
    balance::BalanceSearch other = search;
    // Sorted and without the second 11 this is {0, 11, 12, 13, 15} again, the branches of
    // demoMonth. In the next case the kinds are filled in while their switch stays off, so they
    // restrict nothing.
    if (change == QLatin1String("branch order"))
        other.branchIds = {15, 13, 12, 11, 0, 11};
    else if (change == QLatin1String("kinds unused"))
        other.kinds = {3, 4};
    else if (change == QLatin1String("branch"))
        other.branchIds.removeLast();
    else if (change == QLatin1String("kinds")) {
        // The switch is what makes the list of kinds count; with it on, the same {3, 4} gives
        // another key.
        other.parameters.especieTitulo = true;
        other.kinds = {3, 4};
    } else if (change == QLatin1String("advances"))
        other.parameters.adiantamento = !other.parameters.adiantamento;
    else if (change == QLatin1String("only differences"))
        other.parameters.statusDif = true;
    else
        other.parameters.dataBase = other.parameters.dataBase.addDays(10);
    // Checks the key on the client first. In the last case above the base date has moved from
    // 2025-03-31 to 2025-04-10.
    QCOMPARE(close::CloseKey::of(other) == close::CloseKey::of(search), same);

    // And the database agrees: the second close is refused only for the same search.
    const Shown first = runSearch(*session_->connection, search);
    store_->save(first.result, first.causes);
    // The rows of the first search are reused under the other search's parameters: the key comes
    // from the search, so running it again would add nothing.
    const balance::ComparisonResult second(other, first.result.rows());
    // When the save goes through, refusalOf gives nullopt, which differs from AlreadyClosed; the
    // comparison is then false, as `same` is.
    QCOMPARE(refusalOf([&] { store_->save(second, {}); }) ==
                 std::optional(close::CloseRefusal::AlreadyClosed),
             same);
}

void TestCloseStore::reopeningKeepsEveryVersion()
{
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    // Nothing has been closed yet, so there is no version that this one could follow.
    QCOMPARE(refusalOf([&] { store_->reopen(march.result, march.causes, QStringLiteral("x")); }),
             close::CloseRefusal::NothingToReopen);
    const close::CloseHeader first = store_->save(march.result, march.causes);
    // A reason of blanks counts as none. The first close has to exist by now, or the refusal would
    // be NothingToReopen as above.
    QCOMPARE(refusalOf([&] { store_->reopen(march.result, march.causes, QStringLiteral("  ")); }),
             close::CloseRefusal::NoReason);

    const close::CloseHeader second =
        store_->reopen(march.result, march.causes, QStringLiteral("Lançamento de ajuste"));
    QCOMPARE(second.version, 2);
    // The new version points back to the one it replaces, and the old one stays under its own id.
    QCOMPARE(second.reopens, std::optional<qint64>(first.id));
    QCOMPARE(second.reason, QStringLiteral("Lançamento de ajuste"));
    QCOMPARE(store_->current(first.key)->id, second.id);
    // Both versions are of March, and the later one is what a search for April has to start from.
    QCOMPARE(store_->lastBefore(1, QDate(2025, 4, 1))->id, second.id);
    const QList<close::CloseHeader> versions = store_->versions(first.key);
    QCOMPARE(versions.size(), 2);
    // The versions come oldest first.
    QCOMPARE(versions[0].id, first.id);
    QCOMPARE(versions[1].id, second.id);
    QCOMPARE(store_->rows(first.id).size(), store_->rows(second.id).size());
    // Makes the comparison above mean something: two empty lists would have equal sizes too.
    QVERIFY(!store_->rows(first.id).isEmpty());
}

// The host's session in a transaction of its own: the close goes with it, and a refused one
// leaves it usable.
void TestCloseStore::insideTheHostsTransactionACloseIsPartOfIt()
{
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    PGconn* host = session_->host.get();
    // The store works on this very connection, so its save runs inside the transaction opened
    // here.
    execOrThrow(host, QStringLiteral("BEGIN"));
    const close::CloseHeader header = store_->save(march.result, march.causes);
    // INTRANS means open and usable. Had the save committed, the state would be idle; had a
    // statement failed without being undone, it would be in error.
    QCOMPARE(PQtransactionStatus(host), PQTRANS_INTRANS);
    QCOMPARE(refusalOf([&] { store_->save(march.result, march.causes); }),
             close::CloseRefusal::AlreadyClosed);
    QCOMPARE(PQtransactionStatus(host), PQTRANS_INTRANS);
    // Asked on the same connection, which sees its own uncommitted rows. The count also shows that
    // the refused second save neither added rows nor undid the first.
    QCOMPARE(scalar(host, QStringLiteral("SELECT count(*) FROM finctb.fechamento_linha WHERE "
                                         "fechamento = %1")
                              .arg(header.id)),
             QString::number(shownRows(march.result).size()));
    execOrThrow(host, QStringLiteral("ROLLBACK"));
    // The host's ROLLBACK takes the close away with its rows; save() returning a header does not
    // make it final while the host's transaction is open.
    QVERIFY(!store_->current(header.key));
    QVERIFY(store_->rows(header.id).isEmpty());
}

void TestCloseStore::noteTextsAreCheckedBeforeSending_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusal"); // -1: accepted
    QTest::addColumn<QString>("message");
    QTest::newRow("at the limit") << QString(2000, u'x') << -1 << QString();
    // The message gives the real length with a dot between the thousands, so 2301 appears as
    // 2.301.
    QTest::newRow("over the limit") << QString(2301, u'x') << int(close::CloseRefusal::NoteTooLong)
                                    << "A nota tem 2.301 caracteres; o limite é 2.000.";
    QTest::newRow("lines and tabs") << "Ajuste:\n\tNF 123" << -1 << QString();
    // The message names the character by its decimal code: 0x07 is 7 here, and the carriage return
    // below is 13.
    QTest::newRow("bell") << QStringLiteral("a\x07")
                          << int(close::CloseRefusal::NoteControlCharacters)
                          << "A nota contém um caractere de controle (código 7); use apenas texto, "
                             "quebras de linha e tabulações.";
    // The line feed after it is allowed, so the refusal is for the carriage return alone.
    QTest::newRow("carriage return") << "a\r\nb" << int(close::CloseRefusal::NoteControlCharacters)
                                     << "A nota contém um caractere de controle (código 13); use "
                                        "apenas texto, quebras de linha e tabulações.";
}

// The client's check words the refusal and sends nothing; what it accepts the database takes.
void TestCloseStore::noteTextsAreCheckedBeforeSending()
{
    QFETCH(QString, text);
    QFETCH(int, refusal);
    QFETCH(QString, message);
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader header = store_->save(march.result, march.causes);
    // Stays empty when the note is accepted, which is what the accepted rows expect as their
    // message.
    QString said;
    const auto got = refusalOf(
        [&] {
            store_->annotate(header.id, firstKey(march.result, true),
                             close::Disposition::UnderReview, text);
        },
        &said);
    // Folds the optional into the column's form: -1 for accepted, otherwise the number of the
    // refusal.
    QCOMPARE(got ? int(*got) : -1, refusal);
    QCOMPARE(said, message);
    // A refused note must leave no row behind; an accepted one is there once, with its text
    // unchanged.
    QCOMPARE(store_->notes(header.id).size(), refusal < 0 ? 1 : 0);
    if (refusal < 0)
        QCOMPARE(store_->notes(header.id).first().text, text);
}

void TestCloseStore::notesAndSignOffsFollowTheirRules()
{
    // A second login that may see company 1, needed because the preparer of a close cannot also be
    // its reviewer.
    TestLogin reviewer(*database_, QStringLiteral("revisora"), {1});
    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader header = store_->save(march.result, march.causes);
    const balance::RowKey divergent = firstKey(march.result, true);
    const balance::RowKey agreeing = firstKey(march.result, false);
    // A key of 0 would mean that no agreeing row was found, and the refusal tested further down
    // would then prove nothing.
    QVERIFY(agreeing.first != 0);

    store_->annotate(header.id, divergent, close::Disposition::UnderReview,
                     QStringLiteral("a ver"));
    // A second note on the same row is added to the first and does not replace it.
    const close::Note latest =
        store_->annotate(header.id, divergent, close::Disposition::AdjustmentRequested,
                         QStringLiteral("pedir estorno"));
    QCOMPARE(latest.user, TestDatabase::ordinaryLogin());
    QCOMPARE(store_->notes(header.id).size(), 2);
    QCOMPARE(store_->notes(header.id).first().disposition, close::Disposition::UnderReview);
    // notes() holds the history and currentNotes() the last word for each row: two notes on one
    // row give one entry here.
    const QHash<balance::RowKey, close::Note> current = store_->currentNotes(header.id);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.value(divergent).id, latest.id);
    QCOMPARE(current.value(divergent).disposition, close::Disposition::AdjustmentRequested);
    QCOMPARE(refusalOf([&] {
                 store_->annotate(header.id, agreeing, close::Disposition::Justified,
                                  QStringLiteral("x"));
             }),
             close::CloseRefusal::NotDivergent);

    Session other(reviewer.connect());
    close::CloseStore reviewing(*other.connection);
    // The order is fixed: the close must have its preparer before a reviewer can sign.
    QCOMPARE(refusalOf([&] { reviewing.signOff(header.id, close::SignOffRole::Reviewer); }),
             close::CloseRefusal::ReviewerBeforePreparer);
    const close::SignOff prepared = store_->signOff(header.id, close::SignOffRole::Preparer);
    QCOMPARE(prepared.user, TestDatabase::ordinaryLogin());
    // Tried by the login that has just signed as preparer; the close itself is ready for a review
    // at this point.
    QCOMPARE(refusalOf([&] { store_->signOff(header.id, close::SignOffRole::Reviewer); }),
             close::CloseRefusal::SameReviewer);
    QCOMPARE(refusalOf([&] { store_->signOff(header.id, close::SignOffRole::Preparer); }),
             close::CloseRefusal::AlreadySigned);
    // Notes still go in until the reviewer signs.
    store_->annotate(header.id, divergent, close::Disposition::Justified, QStringLiteral("ok"));
    const close::SignOff reviewed = reviewing.signOff(header.id, close::SignOffRole::Reviewer);
    QCOMPARE(reviewed.user, reviewer.name());
    // The review ends the discussion: from here on the close takes no further notes, even from its
    // preparer.
    QCOMPARE(refusalOf([&] {
                 store_->annotate(header.id, divergent, close::Disposition::Corrected,
                                  QStringLiteral("tarde"));
             }),
             close::CloseRefusal::Reviewed);
    // The three accepted notes: under review, adjustment requested and justified. The refused ones
    // left nothing.
    QCOMPARE(store_->notes(header.id).size(), 3);
    const QList<close::SignOff> signOffs = store_->signOffs(header.id);
    QCOMPARE(signOffs.size(), 2);
    QCOMPARE(signOffs[0].role, close::SignOffRole::Preparer);
    QCOMPARE(signOffs[1].role, close::SignOffRole::Reviewer);
    QCOMPARE(signOffs[1].user, reviewer.name());
}

// March closed with a note on one of its differences; April (every counterpart, with or
// without movement) searched, then closed, and May
// searched: each divergent row new or known since March, March's differences that April no
// longer shows cleared, and March's closing beside April's opening.
void TestCloseStore::aLaterSearchCarriesTheLastCloseForward()
{
    // A new difference in April: client 150's ledger debited without a financial movement.
    database_->execute(QStringLiteral(
        "INSERT INTO talor_fis.saldo_conta (codigo_conta_contabil, id_filial, origem_analitica,"
        " codigo_analitico, data, total_credito, total_debito, saldo_atual)"
        " VALUES (1120101, NULL, 'DAC', 150, '2025-04-10', 0, 200, 650)"));
    // April is searched before March is closed. The same result is read again further down, so
    // what it carries depends on the closes present when read() is called and not on when the
    // search ran.
    const Shown april = runSearch(*session_->connection, demoMonth(QDate(2025, 4, 1)));
    QVERIFY(!close::CarriedForward::read(*store_, april.result));

    const Shown march = runSearch(*session_->connection, demoMonth(QDate(2025, 3, 1)));
    const close::CloseHeader marchClose = store_->save(march.result, march.causes);
    // March's rows by key, for asking below what a row looked like a month earlier.
    QHash<balance::RowKey, const balance::ComparisonRow*> marchRows;
    for (const balance::ComparisonRow& row : march.result.rows())
        marchRows.insert(row.key(), &row);
    // The last row that diverges in both months; the note has to sit on such a row to be seen
    // again in April.
    balance::RowKey noted;
    for (const balance::ComparisonRow& row : april.result.rows())
        if (row.divergent() && marchRows.contains(row.key()) && marchRows[row.key()]->divergent())
            noted = row.key();
    QVERIFY2(noted.first != 0, "no difference of March's shows again in April");
    store_->annotate(marchClose.id, noted, close::Disposition::AdjustmentRequested,
                     QStringLiteral("estorno pedido"));

    const std::optional<close::CarriedForward> carried =
        close::CarriedForward::read(*store_, april.result);
    QVERIFY(carried);
    QCOMPARE(carried->lastClose().id, marchClose.id);
    int known = 0, fresh = 0;
    QSet<balance::RowKey> aprilDivergent;
    for (const balance::ComparisonRow& row : april.result.rows()) {
        const close::CarriedRow* c = carried->of(row.key());
        // A row that agrees in April carries nothing, so of() gives null for it.
        QCOMPARE(c != nullptr, row.divergent());
        if (!c)
            continue;
        aprilDivergent.insert(row.key());
        const balance::ComparisonRow* before = marchRows.value(row.key());
        // A row that March did not list counts as not divergent there, which makes its difference
        // in April a new one.
        const bool wasDivergent = before && before->divergent();
        QCOMPARE(c->known, wasDivergent);
        if (wasDivergent) {
            ++known;
            QCOMPARE(c->since, QDate(2025, 3, 1));
            QCOMPARE(c->text(), QStringLiteral("Conhecida desde 03/2025"));
            // Counted from the start of the difference to the end of the searched month: from
            // 2025-03-01 to 2025-04-30 is 31 days to April 1 and 29 more, 60 in all.
            QCOMPARE(c->daysOpen, 60);
        } else {
            ++fresh;
            QCOMPARE(c->text(), QStringLiteral("Nova"));
            QCOMPARE(c->daysOpen, 0);
        }
        // The disposition is March's last note on the row, so it is set for the one row that was
        // noted and empty for the others.
        QCOMPARE(c->disposition.has_value(), row.key() == noted);
    }
    QCOMPARE(carried->of(noted)->disposition, close::Disposition::AdjustmentRequested);
    QCOMPARE(carried->of(noted)->note, QStringLiteral("estorno pedido"));
    // Both kinds have to occur, or one branch of the loop above would have gone untested.
    QVERIFY(known > 0);
    QVERIFY2(fresh > 0, "the demo's April has no difference March did not have");

    QSet<balance::RowKey> cleared;
    for (const close::ClosedRow& row : carried->cleared()) {
        QVERIFY(row.row.divergent());
        cleared.insert(row.row.key());
    }
    // What April's listing left out still differs, and is not cleared.
    QSet<balance::RowKey> stillDiffering = aprilDivergent;
    // A row may be missing from April's list merely because the listing leaves it out; its
    // difference has not gone away by that.
    for (const balance::ComparisonRow& row :
         april.result.leftOut().withoutMovement + april.result.leftOut().ledgerOnly)
        stillDiffering.insert(row.key());
    // March's differences minus those still there in April, worked out here without
    // CarriedForward: if A, B and C differed in March and B still does, A and C are cleared.
    QSet<balance::RowKey> expectedCleared;
    for (const balance::ComparisonRow& row : march.result.rows())
        if (row.divergent() && !stillDiffering.contains(row.key()))
            expectedCleared.insert(row.key());
    QCOMPARE(cleared, expectedCleared);
    QVERIFY2(!cleared.isEmpty(), "the demo's April clears none of March's differences");

    int continued = 0;
    for (const close::RowContinuity& c : carried->continuity()) {
        const balance::ComparisonRow* before = marchRows.value(c.key);
        // Continuity covers just the rows that March's list had too, and `closed` is the closing
        // figure March ended with.
        QVERIFY(before);
        QVERIFY(c.financial.closed == before->financial.closing);
        QVERIFY(c.ledger.closed == before->ledger.closing);
        ++continued;
    }
    QVERIFY(continued > 0);

    // April closed too: its known rows keep March as their start, and May reads them so.
    const close::CloseHeader aprilClose = store_->save(april.result, april.causes);
    // Rows the listing left out are passed over. For a divergent listed row the first loop has
    // shown that of() gives a pointer, so it can be followed here.
    for (const close::ClosedRow& row : store_->rows(aprilClose.id))
        if (row.row.divergent() && row.origin == close::RowOrigin::Result)
            QCOMPARE(row.divergingSince,
                     carried->of(row.row.key())->known ? QDate(2025, 3, 1) : QDate(2025, 4, 1));
    const Shown may = runSearch(*session_->connection, demoMonth(QDate(2025, 5, 1)));
    const std::optional<close::CarriedForward> fromApril =
        close::CarriedForward::read(*store_, may.result);
    QVERIFY(fromApril);
    // May starts from April's close, the latest one, although March's is in the database as well.
    QCOMPARE(fromApril->lastClose().id, aprilClose.id);
    // Picks the differences that run through all three months: known in May, and known in April
    // already.
    for (const close::CarriedRow& row : fromApril->divergent())
        if (row.known && carried->of(row.key) && carried->of(row.key)->known) {
            // The start is still March although the last close is April's, because April's rows
            // kept the date they had carried over.
            QCOMPARE(row.since, QDate(2025, 3, 1));
            // From 2025-03-01 to 2025-05-31 is 91 days: 31 to April 1, 30 to May 1 and 30 more.
            QCOMPARE(row.daysOpen, int(QDate(2025, 3, 1).daysTo(QDate(2025, 5, 31))));
        }
}

QTEST_GUILESS_MAIN(TestCloseStore)
#include "test_close_store.moc"
