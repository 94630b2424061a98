#include "dbutil/Routines.h"
#include "errors/TF_Erro.h"
#include "errors/TF_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "support/LibrarySession.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <libpq-fe.h>

using namespace finctb;
using errors::TF_ProcessarContabilizacaoInconsistencia;
using test::execOrThrow;

namespace {

// Acts on the first modal window shown while it lives (it looks at each pass of the event
// loop, a bounded number of times).
struct ModalProbe
{
    QString shown; // objectName of the modal window, empty when none came up
    QTimer timer;
    int passes = 0;
    explicit ModalProbe(std::function<void(QWidget*)> act)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                if (++passes > 10000)
                    timer.stop();
                return;
            }
            timer.stop();
            shown = modal->objectName();
            modal->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(modal));
            act(modal);
            if (modal->isVisible()) { // a failed check inside act must not hang the run
                modal->close();
                QFAIL("the modal window stayed open");
            }
        });
        timer.start(0);
    }
};

int count(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

void raiseThroughTheHandler(const QString& message)
{
    ui::guarded([&] { throw db::DbError(message); });
}

} // namespace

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
    void memoWrapsLongWords();

private:
    std::unique_ptr<test::TestDatabase> database;
    test::PgConnPtr host;
    std::unique_ptr<test::LoadedLibrary> library;
};

void TestErrors::init()
{
    database = std::make_unique<test::TestDatabase>();
    host = database->connect();
    execOrThrow(host.get(), "insert into talor_fis.empresa (codigo_empresa, razao_social) "
                            "values (1, 'Empresa Teste Ltda')");
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    library = std::make_unique<test::LoadedLibrary>(host.get());
}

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
    QTest::newRow("foreign key")
        << ""
        << "insert on table \"b\" violates foreign key constraint \"b_fk\""
        << "O registro está relacionado a outro registro: a operação não é permitida.";
    QTest::newRow("connection lost") << ""
                                     << "server closed the connection unexpectedly"
                                     << "A conexão com o banco de dados foi perdida.";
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
        test::PgConnPtr other = database->connect();
        PGresult* r = PQexec(other.get(), statement.toUtf8().constData());
        QVERIFY(PQresultStatus(r) == PGRES_FATAL_ERROR);
        rawMessage = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
    }
    db::Query q(dbutil::Data_Base());
    q.setSql({"select pkg_erro.mensagem_erro(:1) mensagem"});
    q.bindText("1", rawMessage);
    q.open();
    QCOMPARE(q.field("mensagem").asString(), translation.isEmpty() ? rawMessage : translation);
}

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
    execOrThrow(host.get(), "insert into talor_fis.lancamento_pendente (data, chave, especie) "
                            "values ('2024-01-02', 7, 'NF')");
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
    execOrThrow(host.get(),
                "insert into talor_fis.lancamento_pendente "
                "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                "(1, '2024-03-05', 7, 'NFS', '100', repeat('x', 300)),"
                "(1, '2024-03-04', 7, 'NFE', '101', 'Conta sem centro de custo'),"
                "(1, '2024-03-05', 7, 'DUP', '102', 'Histórico ausente')");
    QStringList especies;
    QString footer, descricao, empresa, periodo;
    QPointer<QWidget> window;
    ModalProbe probe([&](QWidget* modal) {
        auto* w = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(modal);
        QVERIFY(w);
        QCOMPARE(F_ProcessarContabilizacaoInconsistencia, w);
        window = w;
        QAbstractItemModel* m = w->cxGrid1DBTableView1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            especies << m->index(r, 3).data().toString();
        descricao = m->index(2, 5).data().toString();
        QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QString("Descrição"));
        footer = w->cxGrid1DBTableView1Footer->text();
        empresa = w->sEmpresaContabil;
        periodo = w->sPeriodoContabil;
        QTest::keyClick(w->cxGrid1DBTableView1, Qt::Key_Escape);
    });
    // A real posting failure of the host reaches the handler.
    ui::guarded([] {
        db::Query q(dbutil::Data_Base());
        q.setSql({"select talor_fis.contabiliza_online(:chave)"});
        q.bindFloat("chave", 7);
        q.exec();
    });
    QCOMPARE(probe.shown, QString("F_ProcessarContabilizacaoInconsistencia"));
    QCOMPARE(especies, (QStringList{"NFE", "DUP", "NFS"})); // by date, then kind
    QCOMPARE(descricao, QString(250, 'x'));
    QCOMPARE(footer, QString("Total:3"));
    QCOMPARE(empresa, QString("EMPRESA TESTE LTDA"));
    const QString today = dbutil::DataHoraServidor().date().toString("dd/MM/yyyy");
    QCOMPARE(periodo, today + " a " + today);
    QVERIFY(!F_Erro->isVisible());
    QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QCOMPARE(count(host.get(), "select count(*) from talor_fis.inconsistencia_contabilizacao"), 0);
}

void TestErrors::accountingRoadWithoutRowsShowsNothing()
{
    ModalProbe probe([](QWidget* modal) { modal->close(); });
    raiseThroughTheHandler("CTB_ONLINE");
    QCoreApplication::processEvents(); // lets the probe look once the road is over
    QVERIFY(probe.shown.isEmpty());
    QCOMPARE(count(host.get(), "select count(*) from talor_fis.inconsistencia_contabilizacao"), 0);
}

void TestErrors::clipboardHoldsSixLines()
{
    test::ScopedScriptedDialogs dialogs;
    QString memo;
    ModalProbe probe([&](QWidget*) {
        memo = F_Erro->Memo1->toPlainText();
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
    QCOMPARE(dialogs->clipboard,
             "****** Mensagem Exibida ******\r\n" + translated +
                 "\r\n\r\n****** Mensagem Técnica ******\r\n"
                 "duplicate key value violates unique constraint \"empresa_pkey\"\r\n"
                 "DETAIL:  Key (codigo_empresa)=(1) already exists.\r\n");
    QCOMPARE(dialogs->clipboard.count("\r\n"), 6);
}

void TestErrors::lostConnectionStillShowsTheRawMessage()
{
    const int pid = PQbackendPID(host.get());
    test::PgConnPtr admin = database->connect();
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

void TestErrors::memoWrapsLongWords()
{
    test::ScopedScriptedDialogs dialogs;
    bool sideways = true;
    ModalProbe probe([&](QWidget*) {
        sideways = F_Erro->Memo1->horizontalScrollBar()->maximum() > 0;
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
    });
    raiseThroughTheHandler("relation talor_fis." + QString(120, u'x') + " does not exist");
    QCOMPARE(probe.shown, QString("F_Erro"));
    QVERIFY(!sideways);
}

QTEST_MAIN(TestErrors)
#include "test_errors.moc"
