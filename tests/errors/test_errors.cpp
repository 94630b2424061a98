/*
 * Drives the library's exception handler, ui::guarded, against a real PostgreSQL test database and
 * checks which window comes up, what it says and what it leaves behind. A slot arms a ModalProbe
 * before it raises the error, because the probe's callback must read and close the window before
 * the handler returns; the slot then compares what was captured. Messages tagged CTB_ONLINE take
 * the accounting road, other failures end in F_Erro. One test skips the windows and asks the
 * server's translation function directly.
 */
#include "dbutil/Routines.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "shell/SharedConnection.h"
#include "support/LibrarySession.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownWindow.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using errors::TF_ProcessarContabilizacaoInconsistencia;
using test::execOrThrow;

namespace {

// Acts on the first window the library shows while it lives: its exception dialog or a
// window it creates.
struct ModalProbe
{
    QString shown; // objectName of the window, empty when none came up
    // Declared after shown, so it is destroyed first. The callback holds this, so a probe must
    // stay where it was built.
    test::ShownWindow watch;
    explicit ModalProbe(std::function<void(QWidget*)> act)
        : watch([](QWidget*) { return true; },
                [this, act](QWidget* modal) {
                    // Recorded before the checks, so the slot still learns which window came up if
                    // one of them fails.
                    shown = modal->objectName();
                    modal->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(modal));
                    act(modal);
                    // QVERIFY and QCOMPARE inside act return from act alone, so control arrives
                    // here with the window possibly still open.
                    if (modal->isVisible()) { // a failed check inside act must not hang the run
                        modal->close();
                        QFAIL("the modal window stayed open");
                    }
                })
    {
        watch.watch(test::libraryWindows());
    }
};

// Returns the first column of the first row, or -1 when the statement fails, so a broken query
// cannot pass for an empty table in a comparison with 0. The statement must return a row, as
// count(*) does.
int count(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
    // PQgetvalue points into the result, so the number is converted before the result is freed.
    PQclear(r);
    return n;
}

// Builds the error from text alone, so a test picks the message without provoking a server error;
// it carries no SQLSTATE given by a server.
void raiseThroughTheHandler(const QString& message)
{
    ui::guarded([&] { throw db::DbError(message); });
}

} // namespace

// Qt Test finds the slots by name: a slot ending in _data fills the table for its namesake, and
// init and cleanup run around every row. A test may therefore kill the session or change its
// settings without affecting the next.
class TestErrors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serverTranslations_data();
    void serverTranslations();
    void tagIsCaseSensitive_data();
    void tagIsCaseSensitive();
    void accountingRoadListsAndEmptiesTheTable();
    void accountingRoadWithoutRowsShowsNothing();
    void clipboardHoldsSixLines();
    void lostConnectionStillShowsTheRawMessage();
    void failuresByState_data();
    void failuresByState();
    void everyActionAfterTheConnectionDied();
    void memoWrapsLongWords();

private:
    std::unique_ptr<test::TestDatabase> database;
    // The library is loaded on this connection, so settings made here, or the death of this
    // session, affect the queries the library runs.
    test::PgConnPtr host;
    std::unique_ptr<test::LoadedLibrary> library;
};

// Builds in order of need: the database, a session on it, the current company, then the library on
// the prepared session.
void TestErrors::init()
{
    database = std::make_unique<test::TestDatabase>();
    host = database->connect();
    // Other tests depend on this row: the unique case inserts company 1 again, a lock case needs a
    // row to lock, and the accounting test expects this name in capitals.
    execOrThrow(host.get(), "insert into talor_fis.empresa (codigo_empresa, razao_social) "
                            "values (1, 'Empresa Teste Ltda')");
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    library = std::make_unique<test::LoadedLibrary>(host.get());
}

// Releases in reverse order of init, since the library works on the host's connection and the
// connection belongs to the database.
void TestErrors::cleanup()
{
    library.reset();
    host.reset();
    database.reset();
}

void TestErrors::serverTranslations_data()
{
    QTest::addColumn<QString>("statement"); // provokes the error; empty: use rawMessage
    QTest::addColumn<QString>("rawMessage");
    QTest::addColumn<QString>("translation"); // empty: the raw text comes back
    QTest::newRow("unique")
        << "insert into talor_fis.empresa (codigo_empresa) values (1)"
        << ""
        << "Registro já cadastrado: já existe um registro com esta identificação.";
    QTest::newRow("not null") << "insert into talor_fis.filial (id_filial) values (1)"
                              << ""
                              << "Um campo obrigatório não foi informado.";
    QTest::newRow("conversion") << "select 'abc'::numeric"
                                << ""
                                << "Valor inválido: o dado informado não pode ser convertido.";
    QTest::newRow("permission") << "set role talor_user; select * from talor.senha_papel"
                                << ""
                                << "Permissão negada: o usuário não tem acesso a esta operação.";
    // Given as text, so no tables with such a constraint are needed; the server function receives
    // nothing but the message.
    QTest::newRow("foreign key")
        << ""
        << "insert on table \"b\" violates foreign key constraint \"b_fk\""
        << "O registro está relacionado a outro registro: a operação não é permitida.";
    // A session that is really dead could not be asked for a translation, so the text is supplied
    // and a live session is queried.
    QTest::newRow("connection lost") << ""
                                     << "server closed the connection unexpectedly"
                                     << "A conexão com o banco de dados foi perdida.";
    // The server function has no sentence for this error. failuresByState expects one for the same
    // statement, because there the SQLSTATE decides.
    QTest::newRow("anything else") << "select 1/0"
                                   << ""
                                   << "";
}

void TestErrors::serverTranslations()
{
    QFETCH(QString, statement);
    QFETCH(QString, rawMessage);
    QFETCH(QString, translation);
    if (!statement.isEmpty()) {
        // A separate session takes the failure, so the role switch in the permission row does not
        // stick to the library's session.
        test::PgConnPtr other = database->connect();
        // For a string of several statements PQexec returns the last result, here that of the
        // select after set role.
        PGresult* r = PQexec(other.get(), statement.toUtf8().constData());
        QVERIFY(PQresultStatus(r) == PGRES_FATAL_ERROR);
        rawMessage = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
    }
    db::Query q(shell::Data_Base());
    q.setSql({"select pkg_erro.mensagem_erro(:1) mensagem"});
    q.bindText("1", rawMessage);
    q.open();
    QCOMPARE(q.field("mensagem").asString(), translation.isEmpty() ? rawMessage : translation);
}

// The tag counts in capitals and at any position: ctb_online leads to F_Erro, while CTB_ONLINE
// behind an ORA prefix leads to the accounting window.
void TestErrors::tagIsCaseSensitive_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accounting");
    QTest::newRow("lower case tag") << "falha ctb_online no lançamento" << false;
    QTest::newRow("tag in the middle") << "ORA-20001: erro CTB_ONLINE - documento 7" << true;
    QTest::newRow("no tag") << "erro qualquer" << false;
}

void TestErrors::tagIsCaseSensitive()
{
    QFETCH(QString, message);
    QFETCH(bool, accounting);
    // Gives the accounting window something to list; without rows it does not appear.
    execOrThrow(host.get(), "insert into talor_fis.lancamento_pendente (data, chave, especie) "
                            "values ('2024-01-02', 7, 'NF')");
    // A marker: the accounting road must leave it alone, while F_Erro must replace it with the
    // raised message.
    F_Erro->sMensagemTecnica = "anterior";
    ModalProbe probe([](QWidget* modal) { modal->close(); });
    raiseThroughTheHandler(message);
    QCOMPARE(probe.shown,
             accounting ? QString("F_ProcessarContabilizacaoInconsistencia") : QString("F_Erro"));
    QCOMPARE(F_Erro->sMensagemTecnica, accounting ? QString("anterior") : message);
    QCOMPARE(count(host.get(), "select count(*) from talor_fis.inconsistencia_contabilizacao"), 0);
}

void TestErrors::accountingRoadListsAndEmptiesTheTable()
{
    // The rows are out of order on purpose. NFE has the earlier date and comes first; DUP and NFS
    // share a date, so the kind decides. The 300 characters show where the description is cut.
    execOrThrow(host.get(),
                "insert into talor_fis.lancamento_pendente "
                "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                "(1, '2024-03-05', 7, 'NFS', '100', repeat('x', 300)),"
                "(1, '2024-03-04', 7, 'NFE', '101', 'Conta sem centro de custo'),"
                "(1, '2024-03-05', 7, 'DUP', '102', 'Histórico ausente')");
    QStringList especies;
    QString footer, descricao, empresa, periodo;
    // Turns null when the window is destroyed, which tells destruction from mere hiding.
    QPointer<QWidget> window;
    ModalProbe probe([&](QWidget* modal) {
        auto* w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(modal);
        QVERIFY(w);
        QCOMPARE(F_ProcessarContabilizacaoInconsistencia, w);
        window = w;
        QAbstractItemModel* m = w->cxGrid1DBTableView1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            especies << m->index(r, 3).data().toString();
        // Row 2 is NFS after sorting, the one with the long description.
        descricao = m->index(2, 5).data().toString();
        QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QString("Descrição"));
        footer = w->cxGrid1DBTableView1Footer->text();
        empresa = w->sEmpresaContabil;
        periodo = w->sPeriodoContabil;
        QTest::keyClick(w->cxGrid1DBTableView1, Qt::Key_Escape);
    });
    // A real posting failure of the host reaches the handler.
    ui::guarded([] {
        db::Query q(shell::Data_Base());
        q.setSql({"select talor_fis.contabiliza_online(:chave)"});
        q.bindFloat("chave", 7);
        q.exec();
    });
    QCOMPARE(probe.shown, QString("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(especies, (QStringList{"NFE", "DUP", "NFS"})); // by date, then kind
    // 300 characters went in and 250 are shown.
    QCOMPARE(descricao, QString(250, 'x'));
    QCOMPARE(footer, QString("Total:3"));
    QCOMPARE(empresa, QString("EMPRESA TESTE LTDA"));
    // The period is the current day, not the March dates of the rows. It is taken from the server,
    // so the client's clock does not matter.
    const QString today =
        dbutil::DataHoraServidor(shell::Data_Base()).date().toString("dd/MM/yyyy");
    QCOMPARE(periodo, today + " a " + today);
    QVERIFY(!F_Erro->isVisible());
    QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
    // No event loop runs here, so deletions posted with deleteLater are carried out by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QCOMPARE(count(host.get(), "select count(*) from talor_fis.inconsistencia_contabilizacao"), 0);
}

void TestErrors::accountingRoadWithoutRowsShowsNothing()
{
    // Closes whatever appears, so an unexpected window fails the check below instead of blocking
    // the run.
    ModalProbe probe([](QWidget* modal) { modal->close(); });
    raiseThroughTheHandler("CTB_ONLINE");
    QCoreApplication::processEvents(); // runs what a window shown on the road would have queued
    QVERIFY(probe.shown.isEmpty());
    QCOMPARE(count(host.get(), "select count(*) from talor_fis.inconsistencia_contabilizacao"), 0);
}

void TestErrors::clipboardHoldsSixLines()
{
    test::ScopedScriptedDialogs dialogs;
    QString memo;
    ModalProbe probe([&](QWidget*) {
        memo = F_Erro->Memo1->toPlainText();
        // Copies while the dialog is still open; the scripted dialogs record the clipboard text
        // for the checks below.
        F_Erro->Copiarinformaestcnicas1->trigger();
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return); // "Fechar" closes the dialog
    });
    raiseThroughTheHandler("duplicate key value violates unique constraint \"empresa_pkey\"\n"
                           "DETAIL:  Key (codigo_empresa)=(1) already exists.");
    QCOMPARE(probe.shown, QString("F_Erro"));
    QVERIFY(!F_Erro->isVisible());
    const QString translated =
        "Registro já cadastrado: já existe um registro com esta identificação.";
    QCOMPARE(memo, translated);
    // The error was built from text alone, so no SQLSTATE or Comando lines follow it. The
    // message's plain line feed comes out as a carriage return and line feed.
    QCOMPARE(dialogs->clipboard,
             "****** Mensagem Exibida ******\r\n" + translated +
                 "\r\n\r\n****** Mensagem Técnica ******\r\n"
                 "duplicate key value violates unique constraint \"empresa_pkey\"\r\n"
                 "DETAIL:  Key (codigo_empresa)=(1) already exists.\r\n");
    // One after the first heading, two after the translation, one after the second heading and one
    // after each of the two message lines: 1 + 2 + 1 + 2 = 6.
    QCOMPARE(dialogs->clipboard.count("\r\n"), 6);
}

void TestErrors::lostConnectionStillShowsTheRawMessage()
{
    const int pid = PQbackendPID(host.get());
    test::PgConnPtr admin = database->connect();
    // Ends the library's session from outside, so the server can no longer be asked for a
    // translation and the dialog has to fall back on the raw text.
    execOrThrow(admin.get(), QString("select pg_terminate_backend(%1)").arg(pid));
    QString memo;
    ModalProbe probe([&](QWidget* modal) {
        memo = F_Erro->Memo1->toPlainText();
        QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        QVERIFY(!modal->isVisible());
    });
    raiseThroughTheHandler("falha ao gravar o título");
    QCOMPARE(probe.shown, QString("F_Erro"));
    QCOMPARE(memo, QString("falha ao gravar o título"));
}

namespace {

// What the exception dialog showed for one failure.
struct Shown
{
    // Empty when the statement succeeded and no window came up; the other two fields are then
    // empty as well.
    QString dialog;
    QString memo;
    QString technical;
};

// Runs the statement as a library query inside the handler, so the error carries the server's own
// state and text, unlike raiseThroughTheHandler. The callback copies the dialog's contents before
// Return closes it.
Shown failThroughTheHandler(const QString& name, const QString& statement)
{
    Shown shown;
    ModalProbe probe([&](QWidget*) {
        shown.memo = F_Erro->Memo1->toPlainText();
        shown.technical = F_Erro->sMensagemTecnica;
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
    });
    ui::guarded([&] {
        db::Query q(shell::Data_Base());
        q.setName(name);
        q.setSql({statement});
        q.open();
    });
    shown.dialog = probe.shown;
    return shown;
}

// PostgreSQL reports a cancel request and a statement timeout with the same state, 57014, so the
// sentence has to name both.
const QString kCancelled = QString::fromUtf8(
    "A operação foi cancelada ou excedeu o tempo limite de execução no banco de dados.");
// Differs from the shorter sentence that the server function gives for a lost connection in
// serverTranslations.
const QString kLost = QString::fromUtf8(
    "A conexão com o banco de dados foi perdida. Feche esta janela e abra-a de novo; se a "
    "mensagem voltar, saia do sistema e entre novamente. Persistindo, avise o suporte.");
// Shared by the two 55P03 rows and the deadlock row.
const QString kLocked = QString::fromUtf8(
    "Os dados estão bloqueados por outro usuário ou processo. Tente novamente em alguns "
    "instantes.");

} // namespace

void TestErrors::failuresByState_data()
{
    QTest::addColumn<QStringList>("hostSetup");  // on the library's session first
    QTest::addColumn<QStringList>("otherSetup"); // on a second session kept open meanwhile
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("state");      // or states: "A|B"
    QTest::addColumn<QString>("serverText"); // part of the server's message
    QTest::addColumn<QString>("sentence");
    const QStringList none;
    // Stands in for errors that would need sessions racing each other. raise("40001", "could not
    // serialize access") yields a select whose where clause calls finctb_raise with those two
    // values, so the error arises while the query runs. The values go in unescaped and must not
    // contain quotes.
    auto raise = [](const char* state, const char* text) {
        return QStringLiteral("select 1 from (select 1) x where talor.finctb_raise('%1', '%2')")
            .arg(QLatin1String(state), QLatin1String(text));
    };
    QTest::newRow("statement timeout")
        << QStringList{"set statement_timeout = 100"} << none << "select pg_sleep(5)"
        << "57014"
        << "statement timeout" << kCancelled;
    // The open transaction keeps the row locked, and nowait makes the second request fail at once
    // instead of waiting.
    QTest::newRow("lock not available")
        << none << QStringList{"begin", "select * from talor_fis.empresa for update"}
        << "select * from talor_fis.empresa for update nowait"
        << "55P03"
        << "could not obtain lock" << kLocked;
    // A row lock would not stop a plain select; an access exclusive table lock does, and the wait
    // ends after 100 milliseconds.
    QTest::newRow("lock timeout")
        << QStringList{"set lock_timeout = 100"}
        << QStringList{"begin", "lock table talor_fis.empresa in access exclusive mode"}
        << "select * from talor_fis.empresa"
        << "55P03"
        << "lock timeout" << kLocked;
    QTest::newRow("deadlock") << none << none << raise("40P01", "deadlock detected") << "40P01"
                              << "deadlock detected" << kLocked;
    QTest::newRow("serialization")
        << none << none << raise("40001", "could not serialize access") << "40001"
        << "could not serialize"
        << QString::fromUtf8("A operação coincidiu com outra que alterou os mesmos dados e não "
                             "foi concluída. Tente novamente.");
    // Sorting 200000 rows does not fit in 64 kB of work memory, so the sort spills to disk and
    // passes the 64 kB limit on temporary files.
    QTest::newRow("out of resources")
        << QStringList{"set temp_file_limit = '64kB'", "set work_mem = '64kB'"} << none
        << "select count(*) from (select g from generate_series(1, 200000) g order by g desc) s"
        << "53400"
        << "temporary file size exceeds"
        << QString::fromUtf8("O servidor de banco de dados está sem recursos (memória, disco ou "
                             "conexões). Tente novamente mais tarde ou avise o suporte.");
    QTest::newRow("no permission")
        << QStringList{"set role talor_user"} << none << "select * from talor.senha_papel"
        << "42501"
        << "permission denied"
        << QString::fromUtf8("Permissão negada: o usuário não tem acesso a esta operação.");
    QTest::newRow("invalid data")
        << none << none << "select 1/0"
        << "22012"
        << "division by zero"
        << QString::fromUtf8("Dados inválidos: um valor informado ou gravado não é aceito pelo "
                             "banco de dados.");
    // libpq reports it with the server's state, or as its own broken connection.
    QTest::newRow("session ended by the server")
        << none << none << "select pg_terminate_backend(pg_backend_pid())"
        << "57P01|08006"
        << "terminating connection" << kLost;
}

// The dialog shows a Portuguese sentence chosen by the SQLSTATE and keeps the server's text,
// the SQLSTATE and the statement's name for the technical copy.
void TestErrors::failuresByState()
{
    QFETCH(QStringList, hostSetup);
    QFETCH(QStringList, otherSetup);
    QFETCH(QString, statement);
    QFETCH(QString, state);
    QFETCH(QString, serverText);
    QFETCH(QString, sentence);
    // Created before hostSetup runs, so a row's role switch or tight limits do not apply to it.
    execOrThrow(host.get(), "create function talor.finctb_raise(state text, message text) "
                            "returns boolean language plpgsql as $$ begin "
                            "raise exception '%', message using errcode = state; end $$");
    // Lives until the slot returns; closing it earlier would roll back its transaction and release
    // the locks the row depends on.
    test::PgConnPtr other = database->connect();
    for (const QString& sql : otherSetup)
        execOrThrow(other.get(), sql);
    for (const QString& sql : hostSetup)
        execOrThrow(host.get(), sql);

    const Shown shown = failThroughTheHandler("Q_Teste", statement);
    QCOMPARE(shown.dialog, QString("F_Erro"));
    QCOMPARE(shown.memo, sentence);
    QVERIFY2(shown.technical.contains(serverText), qPrintable(shown.technical));
    const QStringList states = state.split(u'|');
    // One matching state is enough. The line feed after it makes the whole code match, not just
    // its beginning.
    QVERIFY2(std::any_of(states.begin(), states.end(),
                         [&](const QString& s) {
                             return shown.technical.contains("SQLSTATE: " + s + "\n");
                         }),
             qPrintable(shown.technical));
    QVERIFY2(shown.technical.contains("Comando: Q_Teste"), qPrintable(shown.technical));
}

// Once the host's connection has died, every action says so, never an unrelated fault of the
// dead connection (its encoding reads as unknown).
void TestErrors::everyActionAfterTheConnectionDied()
{
    test::PgConnPtr admin = database->connect();
    execOrThrow(admin.get(),
                QString("select pg_terminate_backend(%1)").arg(PQbackendPID(host.get())));
    // The first pass meets the loss of the connection; the later ones start with it already known
    // to be broken and must give the same answer.
    for (int action = 0; action < 3; ++action) {
        // With an empty name, the technical text identifies the command by its SQL instead.
        const Shown shown = failThroughTheHandler({}, "select 1 as um");
        QCOMPARE(shown.dialog, QString("F_Erro"));
        QCOMPARE(shown.memo, kLost);
        // Compares the class alone: 08 covers the connection errors, so the exact code may vary.
        QVERIFY2(shown.technical.contains("SQLSTATE: 08"), qPrintable(shown.technical));
        QVERIFY2(shown.technical.contains("Comando: select 1 as um"), qPrintable(shown.technical));
    }
}

void TestErrors::memoWrapsLongWords()
{
    test::ScopedScriptedDialogs dialogs;
    // Starts as true, so the test fails if the callback never runs.
    bool sideways = true;
    ModalProbe probe([&](QWidget*) {
        // A maximum above 0 means the text is wider than the visible area.
        sideways = F_Erro->Memo1->horizontalScrollBar()->maximum() > 0;
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
    });
    // The run of 120 letters offers no space to break at, so it fits only if the memo also wraps
    // inside words.
    raiseThroughTheHandler("relation talor_fis." + QString(120, u'x') + " does not exist");
    QCOMPARE(probe.shown, QString("F_Erro"));
    QVERIFY(!sideways);
}

// Supplies main with the application object that widgets need. The moc include has to follow the
// class, because Q_OBJECT is used in a source file.
QTEST_MAIN(TestErrors)
#include "test_errors.moc"
