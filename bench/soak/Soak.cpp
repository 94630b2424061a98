// A day in the office: loads the plug-in through its four exports, as the host does, and
// repeats what a user does all day — open the consultation, search, open a detail, hand over
// to FIN051 and preview it, export the grid, close — counting resident memory, open file
// descriptors and the database's server connections as it goes.
//   bench_soak --db CONNINFO [--rounds N] [--every N] [--modeless] [--skip STEP,...]
//              [--plugin PATH] [--folder DIR] [--from DD/MM/YYYY --to DD/MM/YYYY]
//              (steps: detail, fin051, export; the period: the demo's March 2025)
// The consultation is asked for modally (the export returns when it closes), or with
// --modeless as a modeless window, which the library keeps, hidden, once it is closed, until
// LibExit. The dialogs the plug-in shows are answered by finding them on screen, as a user
// would.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <libpq-fe.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr char kConsultation[] = "F_DivergenciaContabilFinanceiro";
constexpr char kConference[] = "F_RConferenciaContabilFinanceiro";
constexpr char kDetail[] = "F_DetalheDivergenciaContabilFinanceiro";
constexpr char kPreview[] = "F_Preview";

struct ConnectionCloser
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnectionPtr = std::unique_ptr<PGconn, ConnectionCloser>;

// The plug-in as the host sees it.
struct Plugin
{
    using DBSyncFn = void (*)(std::int32_t, PGconn*, std::int32_t);
    using WindowFn = void (*)(std::int32_t, std::uint32_t);
    using LibExitFn = void (*)();

    explicit Plugin(const QByteArray& path) : handle(dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle)
            return;
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(handle, "DBSync"));
        divergencia =
            reinterpret_cast<WindowFn>(dlsym(handle, "Ex_F_DivergenciaContabilFinanceiro"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
    }
    ~Plugin()
    {
        if (handle) {
            if (libExit)
                libExit();
            dlclose(handle);
        }
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    bool ok() const { return handle && dbSync && divergencia && libExit; }

    void* handle;
    DBSyncFn dbSync = nullptr;
    WindowFn divergencia = nullptr;
    LibExitFn libExit = nullptr;
};

long residentKiB()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds from malloc, what RSS shows apart from the allocator's free
// blocks and the mapped libraries.
long heapInUseKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// Server connections to the database, the monitor's own left out.
int serverConnections(PGconn* monitor)
{
    PGresult* r = PQexec(monitor, "SELECT count(*) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

bool click(QWidget* window, const char* name)
{
    auto* button = window ? window->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    button->click(); // a window it opens runs its loop in here, answered by the responder
    return true;
}

// Answers the modal windows the round meets: the detail and the preview are closed, FIN051
// is previewed once and closed, the file dialog saves the workbook, message boxes take
// their affirmative button. Queued clicks, so that the window a click opens runs its loop
// outside this timer's handler.
class Responder : public QObject
{
public:
    explicit Responder(QString workbook) : workbook_(std::move(workbook))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { respond(); });
        timer_.start(2);
    }
    void newRound()
    {
        previewed_ = false;
        seen_.clear();
    }
    // What the round met, in order: detail, preview, file dialog, the export's messages.
    const QStringList& seen() const { return seen_; }
    QStringList problems;

private:
    static void queueClick(QAbstractButton* button)
    {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    void respond()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled_.data())
            return;
        const QString name = modal->objectName();
        if (name == QLatin1String(kConsultation))
            return; // the round drives it
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // As a user would: the name typed into the dialog's field, then its save button.
            dialog->setDirectory(QFileInfo(workbook_).absolutePath());
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            if (field)
                field->setText(QFileInfo(workbook_).fileName());
            if (!save || !field) {
                problems << QStringLiteral("the file dialog has no save button");
                dialog->reject();
                return;
            }
            handled_ = modal;
            seen_ << QStringLiteral("file dialog");
            queueClick(save);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* answer = box->button(QMessageBox::Yes);
            if (!answer)
                answer = box->button(QMessageBox::Ok);
            if (!answer && !box->buttons().isEmpty())
                answer = box->buttons().first();
            if (box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning)
                problems << box->text();
            seen_ << box->text();
            handled_ = modal;
            if (answer)
                queueClick(answer);
        } else if (name == QLatin1String(kDetail) || name == QLatin1String(kPreview)) {
            previewed_ = previewed_ || name == QLatin1String(kPreview);
            seen_ << name;
            handled_ = modal;
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
        } else if (name == QLatin1String(kConference)) {
            // Preview, then close: in that order, from outside this handler, so that the
            // preview's own loop runs with the responder still answering.
            handled_ = modal;
            previewFin051(modal);
        } else {
            problems << QStringLiteral("an unexpected window: %1 (%2)")
                            .arg(name, QString::fromLatin1(modal->metaObject()->className()));
            handled_ = modal;
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
        }
    }

    // Once its buttons are enabled (the window fills its lists first).
    void previewFin051(QPointer<QWidget> conference, int attempt = 0)
    {
        QTimer::singleShot(attempt ? 5 : 0, this, [this, conference, attempt] {
            if (!conference)
                return;
            auto* view = conference->findChild<QAbstractButton*>(QStringLiteral("B_Visualiza"));
            if (view && !view->isEnabled() && attempt < 2000) {
                previewFin051(conference, attempt + 1);
                return;
            }
            if (!click(conference, "B_Visualiza"))
                problems << QStringLiteral("FIN051 could not be previewed");
            else if (!previewed_)
                problems << QStringLiteral("FIN051 showed no preview");
            if (conference)
                conference->close();
        });
    }

    QString workbook_;
    QTimer timer_;
    QPointer<QWidget> handled_; // acted on, waiting for it to go
    bool previewed_ = false;
    QStringList seen_;
};

void type(QWidget* window, const char* name, const QString& text)
{
    if (auto* edit = window->findChild<QLineEdit*>(QLatin1String(name)))
        edit->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The host's main window stays open all day; the plug-in's are the only ones here.
    app.setQuitOnLastWindowClosed(false);
    QByteArray conninfo, plugin = FINCTB_PLUGIN;
    int rounds = 500, every = 50;
    bool modeless = false;
    QString folder = QDir::tempPath();
    QString from = QStringLiteral("01/03/2025"), to = QStringLiteral("31/03/2025");
    QStringList args = app.arguments();
    modeless = args.removeAll(QStringLiteral("--modeless")) > 0;
    // Steps left out of each round (to see which one holds memory): search, detail, fin051,
    // export (the last three need the search).
    QStringList skipped;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            conninfo = args[i + 1].toUtf8();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--every"))
            every = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--plugin"))
            plugin = args[i + 1].toUtf8();
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--skip"))
            skipped = args[i + 1].split(u',');
        else if (args[i] == QLatin1String("--from"))
            from = args[i + 1];
        else if (args[i] == QLatin1String("--to"))
            to = args[i + 1];
    }
    if (conninfo.isEmpty() || rounds < 1) {
        std::fprintf(stderr, "usage: bench_soak --db CONNINFO [--rounds N] [--every N] "
                             "[--modeless] [--skip detail,fin051,export] [--plugin PATH] "
                             "[--folder DIR] [--from DD/MM/YYYY --to DD/MM/YYYY]\n");
        return 2;
    }
    ConnectionPtr session(PQconnectdb(conninfo.constData()));
    ConnectionPtr monitor(PQconnectdb(conninfo.constData()));
    if (PQstatus(session.get()) != CONNECTION_OK || PQstatus(monitor.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "bench_soak: cannot connect: %s", PQerrorMessage(session.get()));
        return 1;
    }
    // The host's session, as the demo host prepares it.
    for (const char* sql : {"SELECT talor.set_nls_parameters()", "SELECT pkg_talor.set_empresa(1)",
                            "INSERT INTO talor.talor_session (name, c_value, n_value) VALUES "
                            "('*BDE*LANGUAGE', '1', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"})
        PQclear(PQexec(session.get(), sql));

    QTemporaryDir scratch(QDir(folder).filePath(QStringLiteral("bench-soak-XXXXXX")));
    const QString workbook = QDir(scratch.path()).filePath(QStringLiteral("conciliacao.xlsx"));
    int status = 0;
    {
        Plugin library(plugin);
        if (!library.ok()) {
            std::fprintf(stderr, "bench_soak: cannot load %s: %s\n", plugin.constData(), dlerror());
            return 1;
        }
        library.dbSync(0, session.get(), 0);
        Responder responder(workbook);

        long baseRss = 0;
        int baseFds = 0, baseConnections = 0, worstFds = 0, worstConnections = 0;
        long peakRss = 0;
        QElapsedTimer clock;
        clock.start();
        std::printf("%6s %9s %10s %7s %10s %5s %11s\n", "round", "seconds", "RSS (KiB)",
                    "vs 50", "heap (KiB)", "fds", "connections");
        // One round: search, a detail, FIN051 and its preview, the export, close.
        auto work = [&](int round) {
            QWidget* consultation = topLevel(kConsultation);
            if (!consultation) {
                responder.problems << QStringLiteral("round %1: the consultation did not open")
                                          .arg(round);
                return;
            }
            // Leaving the company loads its branches, as the user's tab does.
            if (QWidget* company = consultation->findChild<QWidget*>(QStringLiteral("cmbEmpresa"))) {
                QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(company, &focusOut);
            }
            type(consultation, "edtDataInicial", from);
            type(consultation, "edtDataFinal", to);
            type(consultation, "edtDataBase", to);
            bool done = skipped.contains(QStringLiteral("search")) ||
                        click(consultation, "B_Localiza");
            QStringList expected;
            struct Step
            {
                const char* name;
                const char* button;
                const char* met; // what the responder sees on the way
            };
            static const Step steps[] = {{"detail", "b_detalhe", kDetail},
                                         {"fin051", "b_imprime", kPreview},
                                         {"export", "btnExportaExcel", "file dialog"}};
            for (const Step& step : steps)
                if (!skipped.contains(QLatin1String(step.name))) {
                    done = done && click(consultation, step.button);
                    expected << QLatin1String(step.met);
                }
            if (!done)
                responder.problems << QStringLiteral("round %1: a button was missing").arg(round);
            QStringList met = responder.seen();
            met.removeAll(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"));
            met.removeAll(QStringLiteral("Exportação do grid concluída."));
            if (met != expected ||
                (!skipped.contains(QStringLiteral("export")) &&
                 !responder.seen().endsWith(QStringLiteral("Exportação do grid concluída."))))
                responder.problems << QStringLiteral("round %1 met: %2")
                                          .arg(round)
                                          .arg(responder.seen().join(QStringLiteral(", ")));
            consultation->close();
        };
        QTimer::singleShot(0, &app, [&] {
            for (int round = 1; round <= rounds && responder.problems.isEmpty(); ++round) {
                responder.newRound();
                if (modeless) {
                    library.divergencia(0, 0);
                    work(round);
                } else {
                    // The export returns once the window closes; the round runs inside it,
                    // once the window is up (its creation runs statements of its own first).
                    QTimer waiting;
                    QObject::connect(&waiting, &QTimer::timeout, &app, [&] {
                        if (!topLevel(kConsultation))
                            return;
                        waiting.stop();
                        work(round);
                    });
                    waiting.start(5);
                    library.divergencia(0, 1);
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (round % every == 0 || round == 1) {
                    // Qt's pixmap cache (style pixmaps, bounded by its limit) left out, to
                    // tell what the plug-in keeps from what Qt caches.
                    if (qEnvironmentVariableIsSet("SOAK_CLEAR_PIXMAPS"))
                        QPixmapCache::clear();
                    const long rss = residentKiB();
                    const int fds = openDescriptors();
                    const int connections = serverConnections(monitor.get());
                    if (round == std::min(50, rounds)) {
                        baseRss = rss;
                        baseFds = fds;
                        baseConnections = connections;
                    }
                    if (round > 50) {
                        peakRss = std::max(peakRss, rss);
                        worstFds = std::max(worstFds, fds);
                        worstConnections = std::max(worstConnections, connections);
                    }
                    std::printf("%6d %9.1f %10ld %7s %10ld %5d %11d\n", round,
                                clock.elapsed() / 1000.0, rss,
                                baseRss && round >= 50
                                    ? qPrintable(QStringLiteral("%1%").arg(
                                          100.0 * (rss - baseRss) / baseRss, 0, 'f', 1))
                                    : "",
                                heapInUseKiB(), fds, connections);
                    std::fflush(stdout);
                }
            }
            app.quit();
        });
        app.exec();
        // The windows the exports opened modelessly were closed each round; nothing stays.
        for (const QString& problem : std::as_const(responder.problems)) {
            std::fprintf(stderr, "bench_soak: %s\n", qPrintable(problem));
            status = 1;
        }
        if (rounds > 50 && status == 0) {
            const bool memory = peakRss <= baseRss * 11 / 10;
            const bool fds = worstFds <= baseFds;
            const bool connections = worstConnections <= baseConnections;
            std::printf("after round 50: RSS %ld KiB, at most %ld KiB later (%+.1f%%, limit "
                        "+10%%): %s; fds %d, at most %d later: %s; connections %d, at most %d "
                        "later: %s\n",
                        baseRss, peakRss, 100.0 * (peakRss - baseRss) / baseRss,
                        memory ? "held" : "EXCEEDED", baseFds, worstFds,
                        fds ? "held" : "GREW", baseConnections, worstConnections,
                        connections ? "held" : "GREW");
            status = memory && fds && connections ? 0 : 1;
        }
        // For a heap profiler: what the rounds left in memory shows as not freed.
        if (qEnvironmentVariableIsSet("SOAK_SKIP_TEARDOWN")) {
            std::fflush(stdout);
            std::_Exit(status);
        }
    }
    return status;
}
