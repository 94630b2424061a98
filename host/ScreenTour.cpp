/*
 * Drives the plug-in's windows through a fixed script and saves numbered screenshots on the way.
 * The constructor builds the script as a list of stops: an act, the state it should lead to and
 * perhaps a picture name. After start(), runNext() performs one act and awaitStop() polls
 * reached() until that state has held for two looks running or time runs out, then saves the
 * picture and moves on; the application quits after the last stop. Acts find widgets by object
 * name and queue their button clicks, so that a modal window cannot hold up the script. Failures
 * noticed on the way go to problems_ without ending the tour.
 */
#include "ScreenTour.h"

#include "Plugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <libpq-fe.h>

namespace {

// The demo data's busy month, and a period it has nothing in.
const QString kFrom = QStringLiteral("01/03/2025");
// Dates are kept as text, day first, because type() puts them into line edits as they stand.
const QString kTo = QStringLiteral("31/03/2025");
const QString kEmptyFrom = QStringLiteral("01/01/1990");
const QString kEmptyTo = QStringLiteral("31/01/1990");
const QString kAprilFrom = QStringLiteral("01/04/2025");
const QString kAprilTo = QStringLiteral("30/04/2025");
// The demo's second login, which the tour creates with the company's rights: the reviewer.
constexpr char kReviewer[] = "revisora";

constexpr int kLookMs = 20;      // between two looks at the screen
constexpr int kGiveUpMs = 60000; // an act whose result never shows

// Object names, not titles: visibleWindow() compares them with objectName() of the top-level
// widgets, so they must match what the plug-in's windows are called.
constexpr char kConsultation[] = "F_DivergenciaContabilFinanceiro";
constexpr char kConference[] = "F_RConferenciaContabilFinanceiro";

} // namespace

// Only records the script; nothing is shown or clicked before start(). The acts capture this and
// use the plug-in and the connection later, so both must outlive the tour.
ScreenTour::ScreenTour(Plugin& plugin, PGconn* connection, QString directory, int company)
    : plugin_(plugin), connection_(connection), directory_(std::move(directory)), company_(company)
{
    addStops();
}

// The order is part of the script: an act relies on the windows, filters and current row that the
// stops before it left behind. Windows are opened with modal false because these acts call the
// plug-in directly, and a modal loop inside that call would keep runNext() from queuing its first
// look.
void ScreenTour::addStops()
{
    stop("host", Expect::Idle, [] {});

    // The consultation, as a user meets it.
    stop("conciliacao", Expect::WindowShown, kConsultation,
         [this] { plugin_.openDivergencia(false); });
    step(Expect::Idle, [this] { leave(kConsultation, "cmbEmpresa"); }); // loads the branches
    stop("conciliacao-filiais", Expect::ModalOpened, [this] { click(kConsultation, "b_filial"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // Blanks just the base date and leaves it so; the period() call in the next search fills it
    // again.
    stop("conciliacao-sem-data-base", Expect::ModalOpened, [this] {
        type(kConsultation, "edtDataBase", QString());
        click(kConsultation, "B_Localiza");
    });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // An inverted period is refused; April, when nothing moves, says what it leaves out and
    // lists it on request.
    stop("conciliacao-periodo-invertido", Expect::ModalOpened, [this] {
        // The swapped arguments give 31/03/2025 as the start and 01/03/2025 as the end, and
        // period() copies the second one into the base date as well.
        period(kConsultation, kTo, kFrom);
        click(kConsultation, "B_Localiza");
    });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("conciliacao-abril", Expect::Idle, [this] {
        period(kConsultation, QStringLiteral("01/04/2025"), QStringLiteral("30/04/2025"));
        click(kConsultation, "B_Localiza");
    });
    stop("conciliacao-abril-opcoes", Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", true);
        check(kConsultation, "chkSaldosSemTitulo", true);
        click(kConsultation, "B_Localiza");
    });
    step(Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", false);
        check(kConsultation, "chkSaldosSemTitulo", false);
    });
    stop("conciliacao-resultado", Expect::Idle, [this] {
        period(kConsultation, kFrom, kTo);
        click(kConsultation, "B_Localiza");
    });
    // The search line over the rows (Ctrl+F), part of a name typed without its accents,
    // Enter to the row.
    stop("conciliacao-localizar", Expect::Idle, [this] { findRow("pao quente"); });
    // A row that differs: the detail with the causes of its differences, the chart of both
    // balances month by month, and the causes of the days before the period.
    step(Expect::Idle, [this] { findRow("laticinios"); });
    // Works on the row that the findRow() step before it went to, so the two must stay together
    // and in this order.
    stop("conciliacao-detalhe", Expect::ModalOpened, [this] { click(kConsultation, "b_detalhe"); });
    // The detail window stays open here: Idle asks that the active modal window be the same one as
    // before the act, not that there be none.
    stop("conciliacao-detalhe-causas-anteriores", Expect::Idle,
         [this] { clickInModal("btnCausasAnteriores"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // The details whose causes lie in a title's open amount (202, 104) and in an advance
    // settled by an entry note (203).
    for (const auto& [picture, name] : {std::pair{"conciliacao-detalhe-202", "serra azul"},
                                        std::pair{"conciliacao-detalhe-104", "sabor caseiro"},
                                        std::pair{"conciliacao-detalhe-203", "embalagens"}}) {
        // The name is copied into the lambda because the act runs long after the loop variable has
        // gone.
        step(Expect::Idle, [this, text = QString::fromUtf8(name)] {
            if (QWidget* rows = child(kConsultation, "grdDebitos"))
                QMetaObject::invokeMethod(rows, "openSearch");
            if (auto* line = qobject_cast<QLineEdit*>(child(kConsultation, "edtLocalizar"))) {
                line->setText(text);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(line, &enter);
            }
        });
        stop(QString::fromLatin1(picture), Expect::ModalOpened,
             [this] { click(kConsultation, "b_detalhe"); });
        step(Expect::ModalClosed, [this] { closeModal(); });
    }
    stop("conciliacao-exportar", Expect::ModalOpened,
         [this] { click(kConsultation, "btnExportaExcel"); });
    stop("conciliacao-exportada", Expect::ModalOpened, [this] {
        // The dialog left open by the stop before is also modalBefore_, so this stop is reached
        // only when a different modal window has taken its place.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            problems_ << QStringLiteral("the export's file dialog is not open");
            return;
        }
        // As a user would: a name typed into the dialog's field, then its save button.
        dialog->setDirectory(directory_);
        // The field is found by the object name it has in Qt's own widget-based file dialog. The
        // bare file name typed into it is resolved against the directory set above, which puts the
        // workbook beside the pictures.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!name || !save) {
            problems_ << QStringLiteral(
                "the export's file dialog has no name field or save button");
            return;
        }
        name->setText(QStringLiteral("conciliacao.xlsx"));
        QMetaObject::invokeMethod(save, &QAbstractButton::click, Qt::QueuedConnection);
    });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("conciliacao-fin051", Expect::ModalOpened, [this] { click(kConsultation, "b_imprime"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    step(Expect::WindowClosed, kConsultation, [this] { closeWindow(kConsultation); });

    // Inserted here so that the close is played after the consultation has been closed and before
    // the conference window opens.
    addCloseStops();

    // FIN051 from the host's menu.
    stop("fin051", Expect::WindowShown, kConference, [this] { plugin_.openConferencia(false); });
    stop("fin051-contas", Expect::ModalOpened, [this] { click(kConference, "btnConta"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("fin051-entidade", Expect::ModalOpened, [this] { click(kConference, "btnEntidade"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("fin051-especies", Expect::ModalOpened, [this] { click(kConference, "btnEspecies"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("fin051-sem-dados", Expect::ModalOpened, [this] {
        period(kConference, kEmptyFrom, kEmptyTo);
        click(kConference, "B_Visualiza");
    });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // Puts March back after the empty period. The later stops fin051-imprime and fin051-erro set
    // no dates of their own and rely on these.
    stop("fin051-visualiza", Expect::ModalOpened, [this] {
        period(kConference, kFrom, kTo);
        click(kConference, "B_Visualiza");
    });
    // Opens a second modal window over the preview. The two steps that follow close the inner one
    // first, since closeModal() acts on whichever modal window is active.
    stop("fin051-visualiza-imprime", Expect::ModalOpened, [this] { clickInModal("B_Imprime"); });
    step(Expect::ModalClosed, [this] { closeModal(); }); // the print dialog
    step(Expect::ModalClosed, [this] { closeModal(); }); // the preview
    stop("fin051-imprime", Expect::ModalOpened, [this] { click(kConference, "B_Imprime"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // A statement that fails for real: another session holds the key-set table the request
    // writes on the host's connection, which waits no longer than its lock timeout.
    stop("fin051-erro", Expect::ModalOpened, [this] {
        // The lock and the timeout are in place before the click is delivered, because click()
        // only queues it.
        lockKeySets();
        sql("SET lock_timeout = '300ms'");
        click(kConference, "B_Visualiza");
    });
    // Resetting locker_ closes the second session, which ends its open transaction and so frees
    // the table. The timeout is undone too, because the connection remains in use.
    step(Expect::ModalClosed, [this] {
        closeModal();
        sql("RESET lock_timeout");
        locker_.reset();
    });
    step(Expect::WindowClosed, kConference, [this] { closeWindow(kConference); });
}

// Starts with no plug-in window open and ends the same way, back on the host's own session. The
// FIN051 stops depend on that: fin051-erro sets its lock timeout on connection_, which has no
// effect on a plug-in still working on the reviewer's session.
void ScreenTour::addCloseStops()
{
    // The month's close: March closed and 103 annotated (a note refused first), signed by
    // the preparer, who is refused as reviewer; the second login signs as reviewer, after
    // which the notes are read-only; April then marks what carries on from March.
    step(Expect::Idle, [this] { addReviewer(); });
    stop("fechamento", Expect::WindowShown, kConsultation,
         [this] { plugin_.openDivergencia(false); });
    step(Expect::Idle, [this] { leave(kConsultation, "cmbEmpresa"); });
    stop("fechamento-marco", Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", false);
        check(kConsultation, "chkSaldosSemTitulo", false);
        period(kConsultation, kFrom, kTo);
        click(kConsultation, "B_Localiza");
    });
    stop("fechamento-confirmar", Expect::ModalOpened,
         [this] { click(kConsultation, "btnFechar"); });
    // ModalClosed is met once the question is gone, but reached() also waits for the wait cursor
    // to end, so the picture shows the window after the work and not during it.
    stop("fechamento-fechado", Expect::ModalClosed, [this] { answerModal(QMessageBox::Yes); });
    step(Expect::Idle, [this] { findRow("supermercado"); });
    stop("fechamento-anotar", Expect::ModalOpened, [this] { click(kConsultation, "btnAnotar"); });
    // The text ends in a control character, and Idle expects the note dialog to be still open
    // afterwards. The next stop writes into that same dialog without the character and expects it
    // to close.
    stop("fechamento-anotar-recusada", Expect::Idle, [this] {
        writeNote(QStringLiteral("Ajuste solicitado"),
                  QString::fromUtf8("Recebimento por nota fiscal sem lançamento\x07"));
    });
    stop("fechamento-anotado", Expect::ModalClosed, [this] {
        writeNote(QStringLiteral("Ajuste solicitado"),
                  QString::fromUtf8("Recebimento por nota fiscal (800,00) sem lançamento "
                                    "contábil.\nPedido de lançamento à contabilidade."));
    });
    stop("fechamento-preparador", Expect::Idle,
         [this] { click(kConsultation, "btnAssinarPreparador"); });
    stop("fechamento-revisor-recusado", Expect::ModalOpened,
         [this] { click(kConsultation, "btnAssinarRevisor"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    // The window is closed before logIn() changes the session, and opened anew afterwards under
    // the other user.
    step(Expect::WindowClosed, kConsultation, [this] { closeWindow(kConsultation); });

    step(Expect::Idle, [this] { logIn(QString::fromLatin1(kReviewer)); });
    step(Expect::WindowShown, kConsultation, [this] { plugin_.openDivergencia(false); });
    step(Expect::Idle, [this] { leave(kConsultation, "cmbEmpresa"); });
    // The same search as the preparer's: the window brings back this user's last filters.
    step(Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", false);
        check(kConsultation, "chkSaldosSemTitulo", false);
        period(kConsultation, kFrom, kTo);
        click(kConsultation, "B_Localiza");
    });
    stop("fechamento-revisor", Expect::Idle, [this] { click(kConsultation, "btnAssinarRevisor"); });
    step(Expect::Idle, [this] { findRow("supermercado"); });
    stop("fechamento-anotar-revisado", Expect::ModalOpened,
         [this] { click(kConsultation, "btnAnotar"); });
    step(Expect::ModalClosed, [this] { closeModal(); });

    // April with what does not move in it: each difference known since March, its note.
    stop("fechamento-abril", Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", true);
        check(kConsultation, "chkSaldosSemTitulo", true);
        period(kConsultation, kAprilFrom, kAprilTo);
        click(kConsultation, "B_Localiza");
    });
    // The marks sit beside the main cause, at the grid's right end.
    stop("fechamento-abril-marcas", Expect::Idle, [this] {
        // Scroll bars are children of the grid, so they are found by type and orientation, and
        // moved to the far end whatever the total width is.
        if (QWidget* rows = child(kConsultation, "grdDebitos"))
            for (auto* bar : rows->findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Horizontal)
                    bar->setValue(bar->maximum());
    });
    stop("fechamento-abril-regularizadas", Expect::ModalOpened, [this] {
        if (auto* line = qobject_cast<QLabel*>(child(kConsultation, "lblRegularizadas")))
            QMetaObject::invokeMethod(
                line, [line] { emit line->linkActivated(QStringLiteral("#")); },
                Qt::QueuedConnection);
    });
    step(Expect::ModalClosed, [this] { closeModal(); });
    stop("fechamento-abril-somente-novas", Expect::Idle,
         [this] { check(kConsultation, "chkSomenteNovas", true); });
    step(Expect::Idle, [this] {
        check(kConsultation, "chkSomenteNovas", false);
        findRow("bom preco");
    });
    stop("fechamento-abril-detalhe", Expect::ModalOpened,
         [this] { click(kConsultation, "b_detalhe"); });
    step(Expect::ModalClosed, [this] { closeModal(); });
    step(Expect::Idle, [this] {
        check(kConsultation, "chkFavorecidoSemSaldo", false);
        check(kConsultation, "chkSaldosSemTitulo", false);
    });
    step(Expect::WindowClosed, kConsultation, [this] { closeWindow(kConsultation); });
    step(Expect::Idle, [this] { logIn(QString()); });
}

// Runs on the host's connection, whose user needs the right to create roles. Both statements can
// be repeated without harm. They spell the name out, so it must stay equal to kReviewer, which
// logIn() connects with.
void ScreenTour::addReviewer()
{
    // Roles belong to the cluster: a database copied from the tour's may find it there.
    sql("DO $$ BEGIN CREATE ROLE revisora LOGIN NOSUPERUSER IN ROLE talor_user; "
        "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    // Copies the current user's companies, skipping those the reviewer already has: with 1 and 2
    // for the current user and 1 for the reviewer, only 2 is inserted.
    sql("INSERT INTO talor.usuario_empresa (usuario, codigo_empresa) "
        "SELECT 'revisora', e.codigo_empresa FROM talor.usuario_empresa e "
        "WHERE e.usuario = current_user AND NOT EXISTS (SELECT FROM talor.usuario_empresa r "
        "WHERE r.usuario = 'revisora' AND r.codigo_empresa = e.codigo_empresa)");
}

// Answers the active message box with the given standard button. button() returns null when the
// box does not offer that answer, which is recorded in the same way as a missing box.
void ScreenTour::answerModal(int button)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QAbstractButton* answer = box ? box->button(QMessageBox::StandardButton(button)) : nullptr;
    if (!answer) {
        problems_ << QStringLiteral("no message box with that answer at stop %1").arg(next_);
        return;
    }
    QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
}

void ScreenTour::writeNote(const QString& disposition, const QString& text)
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* choice = modal ? modal->findChild<QComboBox*>(QStringLiteral("cmbDisposicao")) : nullptr;
    auto* note = modal ? modal->findChild<QPlainTextEdit*>(QStringLiteral("mmoNota")) : nullptr;
    if (!choice || !note) {
        problems_ << QStringLiteral("the note dialog is not open at stop %1").arg(next_);
        return;
    }
    // On a list that cannot be edited, setCurrentText() selects the entry with exactly this text
    // and changes nothing if there is none. Both fields are filled before the save click, which is
    // queued, gets delivered.
    choice->setCurrentText(disposition);
    note->setPlainText(text);
    clickInModal("btnSalvar");
}

void ScreenTour::logIn(const QString& user)
{
    // The host hands the plug-in another user's session, as after a new login; an empty
    // user is the tour's own again.
    if (user.isEmpty()) {
        // The plug-in is given the host's connection first and the other session is closed after
        // that, so it never holds a connection already finished.
        plugin_.dbSync(connection_);
        other_.reset();
        return;
    }
    // Server, port and database are read from the live connection, so the new session reaches the
    // same database and differs in its user. No password is passed: libpq must find one by its own
    // means, or the server must not ask for one.
    const QString conninfo =
        QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(QString::fromUtf8(PQhost(connection_)), QString::fromUtf8(PQport(connection_)),
                 QString::fromUtf8(PQdb(connection_)), user);
    // Owned from the start, because libpq wants PQfinish() even for a connection that failed.
    // Every early return thus closes it, and the plug-in keeps the session it had.
    std::unique_ptr<PGconn, Finish> session(PQconnectdb(conninfo.toUtf8().constData()));
    QString error;
    if (PQstatus(session.get()) != CONNECTION_OK)
        error = QString::fromUtf8(PQerrorMessage(session.get())).trimmed();
    // An ordinary login leaves no session parameters: the company is all it sets.
    const QByteArray company = QByteArray::number(company_);
    // Points into company, which therefore has to live until PQexecParams() returns. The number
    // travels as text, for example "1", and the server converts it.
    const char* values[] = {company.constData()};
    if (error.isEmpty()) {
        PGresult* r = PQexecParams(session.get(), "select pkg_talor.set_empresa($1)", 1, nullptr,
                                   values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (!error.isEmpty()) {
        problems_ << QStringLiteral("login as %1: %2").arg(user, error);
        return;
    }
    // Hand-over comes before the move: assigning to other_ closes any session held there, by which
    // time the plug-in has the new one.
    plugin_.dbSync(session.get());
    other_ = std::move(session);
}

// The other stop() and step() overloads end here, so this is the one place where the script grows.
// The window name matters only to WindowShown and WindowClosed and is null for the rest.
void ScreenTour::stop(const QString& picture, Expect expect, const char* windowName,
                      std::function<void()> act)
{
    stops_.push_back({picture, expect, windowName, std::move(act)});
}

void ScreenTour::stop(const QString& picture, Expect expect, std::function<void()> act)
{
    stop(picture, expect, nullptr, std::move(act));
}

// A step is a stop with an empty picture name: it is waited for in the same way, but awaitStop()
// saves nothing.
void ScreenTour::step(Expect expect, const char* windowName, std::function<void()> act)
{
    stop(QString(), expect, windowName, std::move(act));
}

void ScreenTour::step(Expect expect, std::function<void()> act)
{
    stop(QString(), expect, nullptr, std::move(act));
}

void ScreenTour::start()
{
    QDir().mkpath(directory_);
    // Queued, so the first act runs from the event loop and not inside the caller.
    QMetaObject::invokeMethod(this, &ScreenTour::runNext, Qt::QueuedConnection);
}

void ScreenTour::runNext()
{
    if (next_ == stops_.size()) {
        QApplication::quit();
        return;
    }
    // The index moves on before the act runs. From here on the current stop is stops_[next_ - 1],
    // and next_ in the problem texts is its number counted from 1.
    const Stop& current = stops_[next_++];
    // Must be read before the act, since reached() judges by comparison whether a modal window was
    // opened, closed or left alone.
    modalBefore_ = QApplication::activeModalWidget();
    waited_.start();
    seenOnce_ = false;
    current.act();
    // Acts never block (clicks are queued), and this look is queued after what the act
    // queued: it comes once the act's work has begun, inside the loop of any modal window
    // or statement it started.
    QMetaObject::invokeMethod(this, &ScreenTour::awaitStop, Qt::QueuedConnection);
}

// Looks at the screen once, then either arranges another look or finishes the stop. It returns to
// the event loop between looks, so the windows go on working while the tour waits.
void ScreenTour::awaitStop()
{
    const Stop& current = stops_[next_ - 1];
    const bool holds = reached(current);
    // Two looks in a row must succeed, because a state may hold for a moment before queued work
    // changes it. With looks of true, false, true, true, the fourth one ends the wait: the false
    // one cleared seenOnce_.
    if (!(holds && seenOnce_) && waited_.elapsed() < kGiveUpMs) {
        seenOnce_ = holds;
        QTimer::singleShot(kLookMs, this, &ScreenTour::awaitStop);
        return;
    }
    // Reported only if the last look failed. Either way the picture is taken, showing what was on
    // screen instead, and the tour continues.
    if (!holds)
        problems_ << QStringLiteral("stop %1 (%2): what the act leads to did not show in %3 s")
                         .arg(next_)
                         .arg(current.picture)
                         .arg(kGiveUpMs / 1000);
    if (!current.picture.isEmpty())
        save(current.picture);
    runNext();
}

// Tells whether the screen is at rest and shows what the stop expects. It only looks, so it can be
// asked any number of times; a missing window here means "not yet" and is no problem to record.
bool ScreenTour::reached(const Stop& stop) const
{
    // A statement runs under the wait cursor; a window is on screen once exposed.
    if (QGuiApplication::overrideCursor())
        return false;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    // Hidden windows are passed over, but one visible window not yet exposed holds back any
    // expectation, even one about another window.
    for (const QWidget* w : windows)
        if (w->isVisible() && !(w->windowHandle() && w->windowHandle()->isExposed()))
            return false;
    QWidget* modal = QApplication::activeModalWidget();
    switch (stop.expect) {
    case Expect::Idle:
        // Holds with a dialog open too, provided it is the one that was active before the act.
        return modal == modalBefore_;
    case Expect::WindowShown:
        return visibleWindow(stop.windowName) != nullptr;
    case Expect::WindowClosed:
        return visibleWindow(stop.windowName) == nullptr;
    case Expect::ModalOpened:
        // A dialog opened from another dialog counts, because the new one differs from
        // modalBefore_. The old one remaining active does not.
        return modal && modal != modalBefore_;
    case Expect::ModalClosed:
        // Asks about the earlier modal window alone, so it holds even if another is active by now,
        // as when the print dialog closes and the preview is active again. With none open before
        // the act, it holds at once.
        return !modalBefore_ || !modalBefore_->isVisible();
    }
    return false;
}

void ScreenTour::save(const QString& picture)
{
    // The number is padded to two digits and counts pictures, not stops. Counting from 0, "host"
    // becomes 01-host.png and "conciliacao-filiais" 03-conciliacao-filiais.png, though the latter
    // is stop 4, as a step without a picture comes before it. A picture that cannot be saved still
    // uses up its number.
    const QString file =
        QDir(directory_)
            .filePath(
                QStringLiteral("%1-%2.png").arg(++pictures_, 2, 10, QLatin1Char('0')).arg(picture));
    // Updates still waiting for the event loop are painted before the screen is read.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible())
            w->repaint();
    // Window 0 stands for the whole screen, so dialogs appear over the windows behind them, as a
    // user sees them.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(file, "PNG"))
        problems_ << QStringLiteral("could not save %1").arg(file);
    else
        std::printf("finctb-host: %s\n", qPrintable(file));
}

// Returns the first visible top-level widget with this object name, or null without recording
// anything, which lets reached() call it on every look.
QWidget* ScreenTour::visibleWindow(const char* objectName)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    return nullptr;
}

// The lookup for acts, which need the window to be there: its absence is recorded as a problem.
QWidget* ScreenTour::window(const char* objectName)
{
    QWidget* w = visibleWindow(objectName);
    if (!w)
        problems_ << QStringLiteral("window %1 not open").arg(QLatin1String(objectName));
    return w;
}

QWidget* ScreenTour::child(const char* windowName, const char* childName)
{
    QWidget* w = window(windowName);
    QWidget* c = w ? w->findChild<QWidget*>(QLatin1String(childName)) : nullptr;
    // Recorded only when the window itself was found, since window() has already reported a
    // missing one.
    if (w && !c)
        problems_ << QStringLiteral("%1 has no %2")
                         .arg(QLatin1String(windowName), QLatin1String(childName));
    return c;
}

void ScreenTour::click(const char* windowName, const char* buttonName)
{
    if (auto* button = qobject_cast<QAbstractButton*>(child(windowName, buttonName)))
        // Queued: a button that opens a modal window would hold this stop until it closes.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// Searches whichever modal window is active, so no window name is needed. The click is queued for
// the same reason as in click().
void ScreenTour::clickInModal(const char* buttonName)
{
    QWidget* modal = QApplication::activeModalWidget();
    auto* button = modal ? modal->findChild<QAbstractButton*>(QLatin1String(buttonName)) : nullptr;
    if (!button) {
        problems_ << QStringLiteral("no %1 in the modal window").arg(QLatin1String(buttonName));
        return;
    }
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void ScreenTour::type(const char* windowName, const char* editName, const QString& text)
{
    // setText() changes the text without the signals tied to a user's editing, such as
    // textEdited(); where a field must react to being left, leave() is needed as well.
    if (auto* edit = qobject_cast<QLineEdit*>(child(windowName, editName)))
        edit->setText(text);
}

void ScreenTour::check(const char* windowName, const char* boxName, bool checked)
{
    // Sets a state instead of clicking, so the outcome does not depend on what the box held
    // before. A box already in that state emits nothing.
    if (auto* box = qobject_cast<QAbstractButton*>(child(windowName, boxName)))
        box->setChecked(checked);
}

void ScreenTour::period(const char* windowName, const QString& from, const QString& to)
{
    type(windowName, "edtDataInicial", from);
    type(windowName, "edtDataFinal", to);
    // The base date follows the end of the period: for March all three fields read 01/03/2025,
    // 31/03/2025 and 31/03/2025.
    type(windowName, "edtDataBase", to);
}

void ScreenTour::leave(const char* windowName, const char* widgetName)
{
    if (QWidget* w = child(windowName, widgetName)) {
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack. The widget handles it as a loss of focus even if it never had the focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &focusOut);
    }
}

void ScreenTour::closeModal()
{
    // Closes the innermost modal window only; stacked dialogs take one step each.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    else
        problems_ << QStringLiteral("no modal window to close at stop %1").arg(next_);
}

void ScreenTour::closeWindow(const char* objectName)
{
    if (QWidget* w = window(objectName))
        w->close();
}

// The deleter of the owned sessions: resetting or replacing one disconnects it, and the server
// then rolls back whatever transaction it had open.
void ScreenTour::Finish::operator()(PGconn* connection) const
{
    PQfinish(connection);
}

void ScreenTour::findRow(const QString& text)
{
    // As a user: Ctrl+F over the rows, part of a name typed without its accents, Enter.
    if (QWidget* rows = child(kConsultation, "grdDebitos"))
        QMetaObject::invokeMethod(rows, "openSearch");
    if (auto* line = qobject_cast<QLineEdit*>(child(kConsultation, "edtLocalizar"))) {
        line->setText(text);
        // Sent straight to the line, so Enter arrives there whichever widget has the focus.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
    }
}

void ScreenTour::lockKeySets()
{
    // A session of its own, as another user's, on the host's database.
    locker_.reset(PQconnectdb(
        QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(QString::fromUtf8(PQhost(connection_)), QString::fromUtf8(PQport(connection_)),
                 QString::fromUtf8(PQuser(connection_)), QString::fromUtf8(PQdb(connection_)))
            .toUtf8()
            .constData()));
    // The transaction is left open on purpose, because a table lock lasts until its transaction
    // ends. PQexec() returns the result of the last command, so the check below is about the LOCK
    // unless an earlier one failed.
    PGresult* result =
        PQexec(locker_.get(), "BEGIN; LOCK TABLE talor.clausula_in IN ACCESS EXCLUSIVE MODE");
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        problems_ << QStringLiteral("cannot hold the key-set table: %1")
                         .arg(QString::fromUtf8(PQerrorMessage(locker_.get())));
    PQclear(result);
}

// For statements that return no rows: a SELECT would give PGRES_TUPLES_OK and be recorded as a
// problem. It runs on the host's own connection and blocks until the server answers.
void ScreenTour::sql(const char* statement)
{
    PGresult* result = PQexec(connection_, statement);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        problems_ << QStringLiteral("%1: %2").arg(QLatin1String(statement),
                                                  QString::fromUtf8(PQerrorMessage(connection_)));
    PQclear(result);
}
