/*
 * Drives the consultation window against a demo database to check how a month's reconciliation is
 * closed, annotated, signed, reopened and carried into the next month. A slot builds a
 * DemoSession, opens the window, runs a search, acts through real buttons and dialogs, then
 * compares the screen with what CloseStore reads back over an admin connection. Dialogs are
 * answered by scripts that have to be in place before the click that opens them: queued button
 * answers for message boxes, WhenShown handlers for forms. The search comes before any close, and
 * a close before notes, sign-offs and reopening, since those act on the stored close of the search
 * on screen.
 */
#include "balance/SearchSession.h"
#include "close/CloseKey.h"
#include "close/CloseStore.h"
#include "close/Disposition.h"
#include "conference/FilterPanel.h"
#include "platform/db/Query.h"
#include "platform/grid/BandedGrid.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpeedButton.h"
#include "reconciliation/CloseDialogs.h"
#include "reconciliation/ClosePanel.h"
#include "reconciliation/TF_DetalheDivergenciaContabilFinanceiro.h"
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"
#include "support/ConsultationDriver.h"
#include "support/LibrarySession.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <libpq-fe.h>

using namespace finctb;
using reconciliation::TF_DivergenciaContabilFinanceiro;
using test::execOrThrow;
using test::rowOf;
using test::WhenShown;

namespace {

using Window = test::ConsultationWindow;
// Goes into the SQL below both as a bare identifier and as a quoted string. PostgreSQL folds
// unquoted identifiers to lower case, so a name with capitals would be created in lower case and
// then not match rolname = '%1'.
const QString kReviewer = QStringLiteral("finctb_revisor");
const QDate kAprilFrom(2025, 4, 1);
const QDate kAprilTo(2025, 4, 30);

// A second login like the first, with the same companies: the reviewer. Roles belong to
// the cluster, which suites share: it may exist already.
void addReviewer(const test::TestDatabase& database)
{
    // CREATE ROLE has no IF NOT EXISTS, so the block tries and catches. Whatever error comes is
    // dropped when the role is there afterwards, which also covers another suite creating it at
    // the same moment; otherwise RAISE passes the original error on.
    database.execute(
        QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN NOSUPERUSER IN ROLE talor_user; "
                       "EXCEPTION WHEN OTHERS THEN "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN RAISE; "
                       "END IF; END $$")
            .arg(kReviewer));
    // Copies the ordinary login's company rows under the reviewer's name, so both logins have the
    // same companies and the reviewer can run the search that the preparer closed.
    database.execute(QStringLiteral("INSERT INTO talor.usuario_empresa (usuario, codigo_empresa) "
                                    "SELECT '%1', codigo_empresa FROM talor.usuario_empresa "
                                    "WHERE usuario = '%2'")
                         .arg(kReviewer, test::TestDatabase::ordinaryLogin()));
}

// The host logs in again as another user: the library goes, and comes back on the new
// session.
void logInAs(test::DemoSession& s, const QString& login)
{
    // The library goes before the connection because it was loaded with the raw pointer to it.
    // Windows of the old session have to be gone by this point as well.
    s.library.reset();
    s.host.reset(PQconnectdb(
        (s.database.conninfo() + QStringLiteral(" user=") + login).toUtf8().constData()));
    // PQconnectdb hands back an object even when the login fails, so the status has to be asked
    // for. A failed check leaves just this helper by default, with the failure recorded.
    QVERIFY2(PQstatus(s.host.get()) == CONNECTION_OK, PQerrorMessage(s.host.get()));
    // The company is set again because this is a new database session, and before the library is
    // loaded on it.
    execOrThrow(s.host.get(), "select pkg_talor.set_empresa(1)");
    s.library = std::make_unique<test::LoadedLibrary>(s.host.get());
}

// Fills the filters by code and presses the search button. The base date follows the end date, and
// the check box is written in both cases, so a value from an earlier search cannot linger.
void searchPeriod(TF_DivergenciaContabilFinanceiro& w, const QDate& from, const QDate& to,
                  bool withoutMovement = false)
{
    // Called by hand with the combo as argument, because setting values from code does not move
    // the focus out of the field as a user would.
    w.filters().cmbEmpresaExit(w.filters().cmbEmpresa);
    w.filters().edtDataInicial->setDate(from);
    w.filters().edtDataFinal->setDate(to);
    w.filters().edtDataBase->setDate(to);
    w.chkFavorecidoSemSaldo->setChecked(withoutMovement);
    QTest::mouseClick(w.B_Localiza, Qt::LeftButton);
}

// The March search with its main causes in the grid.
void searchMarch(TF_DivergenciaContabilFinanceiro& w)
{
    // This returns once the rows are there, while the main causes may still be on their way. The
    // retry below keeps the event loop running until 103 has its cause, so callers start from a
    // settled grid.
    test::searchDemoMonth(w);
    QTRY_VERIFY(!w.grdDebitos->cellText(rowOf(w, "103"), "DBTVConsultaCAUSA_PRINCIPAL").isEmpty());
}

// The row is a position in the view, as rowOf gives it, not an index into the result. Look it up
// again after anything that may reorder or refill the grid.
void focus(TF_DivergenciaContabilFinanceiro& w, int viewRow)
{
    QTableView* view = w.grdDebitos->view();
    view->setCurrentIndex(view->model()->index(viewRow, 1));
}

// Checks first that the button can be used: a click sent to a disabled button has no effect, and
// the test would then fail later at a place that does not name the button.
void click(QWidget* button)
{
    QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Closes the result on screen, answering "Sim".
void closeShown(TF_DivergenciaContabilFinanceiro& w, test::ScriptedDialogs& dialogs)
{
    // Queued before the click, since the question is asked while the click is still being handled.
    dialogs.answers.enqueue(ui::DialogButton::Yes);
    click(w.pnlFechamento->btnFechar);
}

// Writes a note on the focused row in "Anotar"; what the dialog says after "Salvar", and
// whether it kept the typed text, into the out-parameters.
struct NoteAttempt
{
    // Stays false when no dialog opened, which tells that case apart from a note that was refused.
    bool shown = false;
    QString refusal;
    QString textAfter;
    bool accepted = false;
};
// The handler is registered before "Anotar" is clicked and runs while that click is being handled.
// That is why it can fill the local attempt by reference and the function can return it straight
// afterwards.
NoteAttempt annotate(TF_DivergenciaContabilFinanceiro& w, close::Disposition disposition,
                     const QString& text)
{
    NoteAttempt attempt;
    WhenShown<reconciliation::NoteDialog> shown([&](reconciliation::NoteDialog* d) {
        attempt.shown = true;
        d->cmbDisposicao->setCurrentText(close::dispositionText(disposition));
        d->mmoNota->setPlainText(text);
        QTest::mouseClick(d->btnSalvar, Qt::LeftButton);
        // isHidden asks whether the label itself was hidden. After a successful save the dialog
        // has closed, and isVisible would then be false whatever the label's own state.
        attempt.refusal = d->lblRecusa->isHidden() ? QString() : d->lblRecusa->text();
        attempt.textAfter = d->mmoNota->toPlainText();
        attempt.accepted = d->result() == QDialog::Accepted;
    });
    QTest::mouseClick(w.pnlFechamento->btnAnotar, Qt::LeftButton);
    return attempt;
}

// Looks at the listed rows alone. Rows the search left out are in leftOut(), and a caller that
// needs them has to add them, as the April test does for March.
QSet<balance::RowKey> divergentKeys(const balance::ComparisonResult& result)
{
    QSet<balance::RowKey> keys;
    for (const balance::ComparisonRow& row : result.rows())
        if (row.divergent())
            keys.insert(row.key());
    return keys;
}

// Builds the amounts in expected texts from the values in the results, so the tests hold no
// literal balances that would have to follow the demo data.
QString amount(const core::Decimal& value)
{
    return report::formatNumber(QStringLiteral("#,0.00"), value,
                                report::FormatSettings::brazilian());
}

} // namespace

// Every slot creates its own DemoSession, so none relies on what another one closed. Qt Test pairs
// a slot with the function of the same name ending in _data and runs it once for each row added
// there.
class TestCloseWindows : public QObject
{
    Q_OBJECT

private slots:
    void closeAnnotateSignOffAndReopen();
    void closeRefusals_data();
    void closeRefusals();
    void causesStillToComeAreComputedForTheClose();
    void withoutTheSchemaTheWindowIsAsBefore_data();
    void withoutTheSchemaTheWindowIsAsBefore();
    void aprilCarriesMarchForward();
};

// March closed, 103 annotated, signed by the preparer; the preparer refused as reviewer, a
// second login signs as reviewer, after which the notes are read-only; "Reabrir" makes a
// version 2 with the reason.
void TestCloseWindows::closeAnnotateSignOffAndReopen()
{
    test::DemoSession s;
    addReviewer(s.database);
    test::ScopedScriptedDialogs dialogs;
    // A connection apart from the host's. It sees just what the window has committed, and it stays
    // open when logInAs replaces the host's session, so the same store serves both halves of the
    // test.
    test::AdoptedSession admin(s.database);
    close::CloseStore store(admin.connection);
    const QString preparer = test::TestDatabase::ordinaryLogin();
    {
        // The block ends the preparer's window before logInAs unloads the library underneath it.
        Window w = test::openConsultation();
        QVERIFY(w->closesAvailable());
        QVERIFY(w->pnlFechamento->isVisible());
        searchMarch(*w);
        // The key comes from the search, not from the window or the user. The reviewer's window
        // finds this same close later by repeating the search.
        const close::CloseKey key = close::CloseKey::of(w->result().search());
        QVERIFY(!w->pnlFechamento->btnAnotar->isVisible());
        // Before any close the grid has the columns it always had.
        QCOMPARE(w->grdDebitos->columnIndex("DBTVConsultaANOTACAO"), -1);

        // "Não" keeps nothing.
        dialogs->answers.enqueue(ui::DialogButton::No);
        // The answer "Não" was queued just above. One confirmation is then recorded, and the store
        // still has no current close for the key.
        click(w->pnlFechamento->btnFechar);
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].kind, QString("confirmation"));
        QVERIFY2(dialogs->shown[0].text.contains("03/2025"), qPrintable(dialogs->shown[0].text));
        QVERIFY(!store.current(key));

        closeShown(*w, *dialogs);
        const std::optional<close::CloseHeader> header = store.current(key);
        QVERIFY(header);
        // The name is that of the login behind the window, though the header is read here through
        // the admin connection.
        QCOMPARE(header->user, preparer);
        QCOMPARE(header->version, 1);
        // The header counts the rows on screen, while the store also keeps those left out. With 10
        // rows listed, 3 without movement and 2 in the ledger only, the header would say 10 and
        // kept would hold 15.
        QCOMPARE(header->rows, w->result().size());
        // Every row as shown, then what the listing left out.
        const QList<close::ClosedRow> kept = store.rows(header->id);
        const balance::LeftOut& leftOut = w->result().leftOut();
        QCOMPARE(kept.size(),
                 w->result().size() + leftOut.withoutMovement.size() + leftOut.ledgerOnly.size());
        // The listed rows come first in kept and in the order of the result, so one index serves
        // both. Causes are present exactly for the rows that diverge.
        for (int r = 0; r < w->result().size(); ++r) {
            QCOMPARE(kept[r].row.key(), w->result().row(r).key());
            QVERIFY(kept[r].row.financial == w->result().row(r).financial);
            QVERIFY(kept[r].row.ledger == w->result().row(r).ledger);
            QCOMPARE(kept[r].causes.isEmpty(), !w->result().row(r).divergent());
        }
        QVERIFY2(
            w->pnlFechamento->lblFechamento->text().startsWith(
                QString::fromUtf8("Fechamento de 03/2025 (versão 1) por %1 em ").arg(preparer)),
            qPrintable(w->pnlFechamento->lblFechamento->text()));
        QVERIFY(!w->pnlFechamento->btnFechar->isVisible());
        // columnIndex gave -1 before the close, so a positive index shows that the column was
        // added by it.
        QVERIFY(w->grdDebitos->columnIndex("DBTVConsultaANOTACAO") > 0);

        // A note on 103; refused ones keep their text and say why.
        focus(*w, rowOf(*w, "103"));
        // The refused texts come before the accepted one, and the store is read after the loop:
        // finding a single note there shows that neither refusal left anything behind.
        struct Case
        {
            const char* name;
            QString text;
            bool kept;
        };
        // The first text is one character over the limit. The last holds a line break, so a
        // newline is accepted where the bell character is not. The space after \x07 also ends the
        // escape, which would otherwise take in following hex digits.
        const Case notes[] = {
            {"too long", QString(close::kNoteLimit + 1, u'x'), false},
            {"control character", QStringLiteral("bell\x07 here"), false},
            {"kept", QString::fromUtf8("Título 5.501 sem lançamento;\nlançar em abril."), true},
        };
        for (const Case& c : notes) {
            const NoteAttempt attempt =
                annotate(*w, close::Disposition::AdjustmentRequested, c.text);
            QVERIFY2(attempt.shown, c.name);
            QCOMPARE(attempt.accepted, c.kept);
            QCOMPARE(attempt.textAfter, c.text);
            // noteProblem returns an empty string for a text that may be kept, so this one
            // comparison covers refused and accepted cases alike.
            QCOMPARE(attempt.refusal, close::noteProblem(c.text));
            QCOMPARE(attempt.refusal.isEmpty(), c.kept);
        }
        const QHash<balance::RowKey, close::Note> current = store.currentNotes(header->id);
        QCOMPARE(current.size(), 1);
        const close::Note& note = current.constBegin().value();
        QCOMPARE(note.key.first, qint64(103));
        QCOMPARE(note.disposition, close::Disposition::AdjustmentRequested);
        QCOMPARE(note.user, preparer);
        // The cell joins the disposition, a colon and the note on one line: the break in
        // "lançamento;\nlançar" shows as a space.
        QCOMPARE(w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaANOTACAO"),
                 QString::fromUtf8("Ajuste solicitado: Título 5.501 sem lançamento; lançar em "
                                   "abril."));
        // The history shows the author and the time of each note, the latest first.
        WhenShown<reconciliation::NoteDialog> history([&](reconciliation::NoteDialog* d) {
            // Two attempts were refused before the kept one, yet the history has one row. The time
            // column is in local time, hence the conversion, and the editor opens with the current
            // note in it.
            QCOMPARE(d->tblHistorico->rowCount(), 1);
            QCOMPARE(d->tblHistorico->item(0, 1)->text(), preparer);
            QCOMPARE(d->tblHistorico->item(0, 2)->text(),
                     note.at.toLocalTime().toString("dd/MM/yyyy HH:mm"));
            QCOMPARE(d->mmoNota->toPlainText(), note.text);
        });
        QTest::mouseClick(w->pnlFechamento->btnAnotar, Qt::LeftButton);
        QVERIFY(history.acted());

        // A row that agrees takes no note.
        int agreeing = -1;
        // Stops at the first row with status OK; the check after the loop makes sure that the demo
        // month has one.
        for (int r = 0; r < w->grdDebitos->rowCount() && agreeing < 0; ++r)
            if (w->grdDebitos->cellText(r, "DBTVConsultaSTATUS") == QLatin1String("OK"))
                agreeing = r;
        QVERIFY(agreeing >= 0);
        focus(*w, agreeing);
        // Earlier messages stay in the list until cleared, so without this the count of one below
        // would include them.
        dialogs->shown.clear();
        // The handler does nothing; it is there so that acted() can tell whether the note dialog
        // opened at all.
        WhenShown<reconciliation::NoteDialog> none([](auto*) {});
        QTest::mouseClick(w->pnlFechamento->btnAnotar, Qt::LeftButton);
        QVERIFY(!none.acted());
        QCOMPARE(dialogs->shown.size(), 1);
        QVERIFY2(dialogs->shown[0].text.startsWith("Somente as linhas com diferença"),
                 qPrintable(dialogs->shown[0].text));

        // The preparer, then the same user refused as reviewer with the database's word.
        QVERIFY(!w->pnlFechamento->btnAssinarRevisor->isVisible());
        // The preparer signs first: the reviewer's button was hidden until now, and the preparer's
        // own disappears once used.
        click(w->pnlFechamento->btnAssinarPreparador);
        QCOMPARE(store.signOffs(header->id).size(), 1);
        QVERIFY2(w->pnlFechamento->lblFechamento->text().contains(
                     QString::fromUtf8("Preparador: %1 em ").arg(preparer)),
                 qPrintable(w->pnlFechamento->lblFechamento->text()));
        QVERIFY(!w->pnlFechamento->btnAssinarPreparador->isVisible());
        dialogs->shown.clear();
        click(w->pnlFechamento->btnAssinarRevisor);
        QCOMPARE(dialogs->shown.size(), 1);
        // The refusal has to reach the user as an ordinary message with a text, not as an error.
        // The count of sign-offs stays at one, so the second attempt stored nothing.
        QVERIFY2(!dialogs->shown[0].text.isEmpty() && dialogs->shown[0].kind != "error",
                 qPrintable(dialogs->shown[0].kind + ": " + dialogs->shown[0].text));
        QCOMPARE(store.signOffs(header->id).size(), 1);
        QVERIFY(w->pnlFechamento->lblFechamento->text().contains(
            QString::fromUtf8("Revisor: não assinado")));
    }

    logInAs(s, kReviewer);
    Window w = test::openConsultation();
    // The new window has no result of its own, so the search has to run before the close and its
    // buttons can show.
    searchMarch(*w);
    const std::optional<close::CloseHeader> header =
        store.current(close::CloseKey::of(w->result().search()));
    QVERIFY(header);
    QVERIFY(!w->pnlFechamento->btnFechar->isVisible());
    click(w->pnlFechamento->btnAssinarRevisor);
    // Sign-offs come back in the order they were made: index 0 is the preparer, index 1 the
    // reviewer.
    const QList<close::SignOff> signOffs = store.signOffs(header->id);
    QCOMPARE(signOffs.size(), 2);
    QCOMPARE(signOffs[1].user, kReviewer);
    QVERIFY2(w->pnlFechamento->lblFechamento->text().contains(
                 QString::fromUtf8("Revisor: %1 em ").arg(kReviewer)),
             qPrintable(w->pnlFechamento->lblFechamento->text()));
    QVERIFY(!w->pnlFechamento->btnAssinarRevisor->isVisible());

    // Signed off: the notes are read-only, the history still there.
    focus(*w, rowOf(*w, "103"));
    // With both signatures in place "Anotar" still opens the dialog, but saving, the text and the
    // disposition are all locked.
    WhenShown<reconciliation::NoteDialog> readOnly([&](reconciliation::NoteDialog* d) {
        QVERIFY(d->btnSalvar->isHidden());
        QVERIFY(d->mmoNota->isReadOnly());
        QVERIFY(!d->cmbDisposicao->isEnabled());
        QCOMPARE(d->tblHistorico->rowCount(), 1);
    });
    QTest::mouseClick(w->pnlFechamento->btnAnotar, Qt::LeftButton);
    QVERIFY(readOnly.acted());

    // Reopening asks why; without a reason the store refuses and nothing is kept.
    const auto reopen = [&](const QString& reason) {
        WhenShown<reconciliation::ReasonDialog> asked([&](reconciliation::ReasonDialog* d) {
            d->mmoMotivo->setPlainText(reason);
            QTest::mouseClick(d->btnReabrir, Qt::LeftButton);
        });
        click(w->pnlFechamento->btnReabrir);
        QVERIFY(asked.acted());
    };
    dialogs->shown.clear();
    // Three spaces count as no reason: one message appears and the key still has a single version.
    reopen(QStringLiteral("   "));
    QCOMPARE(dialogs->shown.size(), 1);
    QCOMPARE(store.versions(header->key).size(), 1);
    reopen(QString::fromUtf8("Lançamento do título 5.501 feito em março"));
    const QList<close::CloseHeader> versions = store.versions(header->key);
    QCOMPARE(versions.size(), 2);
    // Versions are listed oldest first, so index 1 is the new one. It points back to the first by
    // id and carries the name of the user who reopened.
    QCOMPARE(versions[1].version, 2);
    QCOMPARE(versions[1].reopens, std::optional<qint64>(header->id));
    QCOMPARE(versions[1].user, kReviewer);
    // Signatures do not pass to the new version: it starts with none, and the preparer's button is
    // offered again.
    QVERIFY(store.signOffs(versions[1].id).isEmpty());
    QVERIFY2(w->pnlFechamento->lblFechamento->text().contains(QString::fromUtf8("(versão 2)")),
             qPrintable(w->pnlFechamento->lblFechamento->text()));
    QVERIFY(w->pnlFechamento->btnAssinarPreparador->isVisible());
    // The first version stays as it was.
    QCOMPARE(store.signOffs(header->id).size(), 2);
}

// A close that cannot be made says why and keeps nothing: the filters changed since the
// search, or someone else closed the same search first.
void TestCloseWindows::closeRefusals_data()
{
    // The value picks the branch in closeRefusals, where "filters" is tested for and anything else
    // takes the competing close.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("filters changed") << "filters";
    QTest::newRow("closed by someone else first") << "other";
}

void TestCloseWindows::closeRefusals()
{
    QFETCH(QString, refusal);
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    test::AdoptedSession admin(s.database);
    close::CloseStore store(admin.connection);
    Window w = test::openConsultation();
    searchMarch(*w);
    const close::CloseKey key = close::CloseKey::of(w->result().search());
    QString expected;
    if (refusal == "filters") {
        // Changes one filter without searching again, so the grid still holds the result of the
        // earlier dates.
        w->filters().edtDataFinal->setDate(QDate(2025, 3, 30));
        expected = QString::fromUtf8("O resultado na tela é o da pesquisa anterior");
    } else {
        // The same search, closed on another session between this one's search and its close.
        balance::SearchSession other(admin.connection, w->result().search());
        db::Query rows(admin.connection);
        const std::optional<balance::ComparisonResult> result = other.compare(rows);
        QVERIFY(result);
        const std::optional<balance::CauseTables> causes = other.explain(*result, false);
        QVERIFY(causes);
        store.save(*result, *causes);
        expected = QString::fromUtf8("A conciliação de 03/2025 já foi fechada por ");
    }
    // Taken after the competing close so that it is included: 0 versions when the filters changed,
    // 1 when the other session won. The attempt from the window must leave the number as it is.
    const int before = store.versions(key).size();
    dialogs->shown.clear();
    closeShown(*w, *dialogs);
    QVERIFY(!dialogs->shown.isEmpty());
    // The last message is the one to read, since a confirmation may have come before the refusal.
    QVERIFY2(dialogs->shown.last().text.startsWith(expected),
             qPrintable(dialogs->shown.last().text));
    QCOMPARE(store.versions(key).size(), before);
    if (refusal == "other") {
        // The close that won shows instead, with its actions.
        QVERIFY(!w->pnlFechamento->btnFechar->isVisible());
        QVERIFY(w->pnlFechamento->btnAssinarPreparador->isVisible());
    } else {
        QVERIFY(w->pnlFechamento->btnFechar->isVisible());
    }
}

// "Fechar conciliação" right after the rows show, before the main causes have come: the
// causes are computed first and kept with the close.
void TestCloseWindows::causesStillToComeAreComputedForTheClose()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    test::AdoptedSession admin(s.database);
    close::CloseStore store(admin.connection);
    Window w = test::openConsultation();
    test::searchDemoMonth(*w);
    // Guards the premise of the test: if the cause were already in the grid, the close would have
    // nothing left to compute and the checks below would prove nothing.
    QVERIFY(w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaCAUSA_PRINCIPAL").isEmpty());
    closeShown(*w, *dialogs);
    const std::optional<close::CloseHeader> header =
        store.current(close::CloseKey::of(w->result().search()));
    QVERIFY(header);
    // Counts the rows checked, because a loop that met no diverging row would pass without testing
    // anything.
    int divergent = 0;
    for (const close::ClosedRow& row : store.rows(header->id))
        if (row.origin == close::RowOrigin::Result && row.row.divergent()) {
            ++divergent;
            QVERIFY2(!row.causes.isEmpty(), qPrintable(QString::number(row.row.code)));
        }
    QVERIFY(divergent > 0);
    // The causes computed for the close also reach the grid, not just the store.
    QVERIFY(!w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaCAUSA_PRINCIPAL").isEmpty());
}

// Without the plug-in's schema, or with one this user may not use, the close's strip and
// columns are not there and the search runs as ever.
void TestCloseWindows::withoutTheSchemaTheWindowIsAsBefore_data()
{
    // One statement removes the schema, the other leaves it in place but out of the user's reach;
    // the window has to treat both alike.
    QTest::addColumn<QString>("sql");
    QTest::newRow("missing") << "DROP SCHEMA finctb CASCADE";
    QTest::newRow("not granted") << "REVOKE USAGE ON SCHEMA finctb FROM talor_user";
}

void TestCloseWindows::withoutTheSchemaTheWindowIsAsBefore()
{
    QFETCH(QString, sql);
    test::DemoSession s;
    // Runs before the window is opened, so the window already finds the schema missing or closed
    // to it.
    s.database.execute(sql);
    test::ScopedScriptedDialogs dialogs;
    Window w = test::openConsultation();
    QVERIFY(!w->closesAvailable());
    QVERIFY(w->pnlFechamento->isHidden());
    // A bare grid set up by the same function serves as the reference, so the expected columns
    // need no list here. Comparing string lists checks their order as well as their names.
    grid::BandedGrid plain;
    reconciliation::setUpConsultationGrid(plain);
    QStringList shown;
    QStringList before;
    for (const grid::GridColumn& c : w->grdDebitos->columns())
        shown << c.name;
    for (const grid::GridColumn& c : plain.columns())
        before << c.name;
    QCOMPARE(shown, before);
    QCOMPARE(w->grdDebitos->bands().last().width, plain.bands().last().width);
    searchMarch(*w);
    QVERIFY(w->grdDebitos->rowCount() > 0);
    QVERIFY(!w->carried());
    QVERIFY(w->pnlFechamento->isHidden());
    // Closes being unavailable is not reported: neither opening the window nor searching brings up
    // a message.
    QCOMPARE(dialogs->shown.size(), 0);
}

// After March is closed and 101 and 103 annotated, April (with the counterparts without movement,
// since nothing moves in April) marks each difference new or known since 03/2025 with its
// disposition and days open, says which of March's no longer show, filters to the new ones,
// and the detail shows March's closing beside April's opening.
void TestCloseWindows::aprilCarriesMarchForward()
{
    test::DemoSession s;
    test::ScopedScriptedDialogs dialogs;
    Window w = test::openConsultation();
    searchMarch(*w);
    QVERIFY(!w->carried());
    closeShown(*w, *dialogs);
    // 101 diverges in April too; 103 no longer shows there.
    focus(*w, rowOf(*w, "101"));
    QVERIFY(
        annotate(*w, close::Disposition::Justified, QStringLiteral("Aguarda o banco")).accepted);
    focus(*w, rowOf(*w, "103"));
    QVERIFY(annotate(*w, close::Disposition::Corrected, QStringLiteral("Lançado")).accepted);
    // Kept by value because the window moves on to April's result, while March's rows are needed
    // to the end of the test.
    const balance::ComparisonResult march = w->result();
    // What the March close has diverging: its rows, and what it left out although it differs.
    QSet<balance::RowKey> marchDivergent = divergentKeys(march);
    // The left-out rows go in without asking divergent(), unlike the listed ones, since the close
    // keeps them too and April may bring them up as known.
    for (const QList<balance::ComparisonRow>* rows :
         {&march.leftOut().withoutMovement, &march.leftOut().ledgerOnly})
        for (const balance::ComparisonRow& row : *rows)
            marchDivergent.insert(row.key());

    w->chkSaldosSemTitulo->setChecked(true);
    searchPeriod(*w, kAprilFrom, kAprilTo, true);
    QVERIFY(w->carried());
    const balance::ComparisonResult& april = w->result();
    const QSet<balance::RowKey> aprilDivergent = divergentKeys(april);
    QVERIFY(aprilDivergent.contains(balance::RowKey(101, "Cliente")));
    // 103 comes back as a ledger balance without a title, its March note with it.
    QCOMPARE(w->grdDebitos->cellText(rowOf(*w, "103"), "DBTVConsultaANOTACAO"),
             QString::fromUtf8("Corrigida: Lançado"));
    const int r101 = rowOf(*w, "101");
    // The days run from the start of the demo period to the end of April, not from the day of the
    // close. A start on 1 March 2025 would give 60.
    QCOMPARE(w->grdDebitos->cellText(r101, "DBTVConsultaFECHAMENTO_ANTERIOR"),
             QString::fromUtf8("Conhecida desde 03/2025 · %1 dias")
                 .arg(test::kDemoFrom.daysTo(kAprilTo)));
    QCOMPARE(w->grdDebitos->cellText(r101, "DBTVConsultaANOTACAO"),
             QStringLiteral("Justificada: Aguarda o banco"));
    int fresh = 0;
    for (int r = 0; r < w->grdDebitos->rowCount(); ++r) {
        // The key is rebuilt from the cells, for example "101" and "Cliente", so the check does
        // not depend on the grid and the result being in the same order.
        const balance::RowKey key(w->grdDebitos->cellText(r, "DBTVConsultaCodigo").toLongLong(),
                                  w->grdDebitos->cellText(r, "DBTVConsultaTIPO"));
        const QString mark = w->grdDebitos->cellText(r, "DBTVConsultaFECHAMENTO_ANTERIOR");
        // Three cases: no difference in April leaves the mark empty, a difference in both months
        // is known since March, and one in April alone is new. The new ones are counted for the
        // filter check further down.
        if (!aprilDivergent.contains(key))
            QVERIFY2(mark.isEmpty(), qPrintable(mark));
        else if (marchDivergent.contains(key))
            QVERIFY2(mark.startsWith("Conhecida desde 03/2025"),
                     qPrintable(QString::number(key.first) + ": " + mark));
        else
            QCOMPARE(mark, QStringLiteral("Nova"));
        fresh += mark == QLatin1String("Nova") ? 1 : 0;
    }

    // March's differences that April no longer shows, and "Mostrar" lists them.
    const int cleared = int((marchDivergent - aprilDivergent).size());
    QVERIFY(cleared > 0);
    // Matching the start alone fits both the singular and the plural of the word after the number.
    QVERIFY2(w->pnlFechamento->lblRegularizadas->text().startsWith(
                 QString::fromUtf8("%1 diferença").arg(cleared)),
             qPrintable(w->pnlFechamento->lblRegularizadas->text()));
    {
        QVERIFY(w->pnlFechamento->lblRegularizadas->text().contains("do fechamento de 03/2025"));
        QSet<balance::RowKey> listed;
        WhenShown<reconciliation::ClearedDialog> list([&](reconciliation::ClearedDialog* d) {
            for (int r = 0; r < d->tblRegularizadas->rowCount(); ++r) {
                // Columns 0 and 2 give the code and type that form the key. The whole set is
                // compared afterwards, so a missing entry fails as much as an extra one.
                listed.insert({d->tblRegularizadas->item(r, 0)->text().toLongLong(),
                               d->tblRegularizadas->item(r, 2)->text()});
                QCOMPARE(d->tblRegularizadas->item(r, 4)->text(), QStringLiteral("Regularizada"));
            }
        });
        // The link is text inside a label, so its signal is emitted directly instead of aiming a
        // click at it.
        emit w->pnlFechamento->lblRegularizadas->linkActivated(QStringLiteral("#"));
        QVERIFY(list.acted());
        QCOMPARE(listed, marchDivergent - aprilDivergent);
    }

    // "Somente novas": the new differences only, and back.
    const int all = w->grdDebitos->rowCount();
    // At least one row must not be new, or the filter would have nothing to hide.
    QVERIFY(fresh < all);
    QCOMPARE(w->pnlFechamento->chkSomenteNovas->text(),
             QStringLiteral("Somente novas (%1)").arg(fresh));
    w->pnlFechamento->chkSomenteNovas->setChecked(true);
    QCOMPARE(w->grdDebitos->rowCount(), fresh);
    for (int r = 0; r < w->grdDebitos->rowCount(); ++r)
        QCOMPARE(w->grdDebitos->cellText(r, "DBTVConsultaFECHAMENTO_ANTERIOR"), QString("Nova"));
    w->pnlFechamento->chkSomenteNovas->setChecked(false);
    QCOMPARE(w->grdDebitos->rowCount(), all);

    // The detail of 101: March's closing beside April's opening, per side.
    const balance::ComparisonRow& aprilRow = april.row(w->grdDebitos->sourceRow(rowOf(*w, "101")));
    const balance::ComparisonRow* marchRow = nullptr;
    for (const balance::ComparisonRow& row : march.rows())
        if (row.key() == aprilRow.key())
            marchRow = &row;
    QVERIFY(marchRow);
    focus(*w, rowOf(*w, "101"));
    QString continuity;
    // The text is copied out while the dialog is open and examined after the click has returned.
    WhenShown<reconciliation::TF_DetalheDivergenciaContabilFinanceiro> detail(
        [&](auto* d) { continuity = d->lblFechamentoAnterior->text(); });
    QTest::mouseClick(w->b_detalhe, Qt::LeftButton);
    QVERIFY(detail.acted());
    QVERIFY2(continuity.startsWith(QString::fromUtf8("Fechamento de 03/2025")),
             qPrintable(continuity));
    // The two sides are checked separately, each with March's closing from the saved result and
    // April's opening from the current one.
    QVERIFY2(continuity.contains(
                 QString::fromUtf8("Financeiro: saldo final %1 → saldo inicial %2")
                     .arg(amount(marchRow->financial.closing), amount(aprilRow.financial.opening))),
             qPrintable(continuity));
    QVERIFY2(continuity.contains(
                 QString::fromUtf8("Contábil: saldo final %1 → saldo inicial %2")
                     .arg(amount(marchRow->ledger.closing), amount(aprilRow.ledger.opening))),
             qPrintable(continuity));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCloseWindows)
#include "test_close_windows.moc"
