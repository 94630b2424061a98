// finctb-host: a small stand-in for the ERP that loads the plug-in.
//   finctb-host [--plugin PATH] [--language N] [--company N] [--open WINDOW]
//               [--screenshot FILE] [--tour DIR] [CONNINFO]
// CONNINFO defaults to FINCTB_DEMO_CONNINFO, then to libpq's environment (PGHOST, ...).
#include "HostWindow.h"
#include "Plugin.h"
#include "ScreenTour.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

// PQfinish must also run on a connection that failed to open, since PQconnectdb still returns an
// object for it; through this deleter main's early returns release it too.
struct ConnectionCloser
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

// Runs one statement and discards any rows it returns. `error` is written only on failure, so
// callers read it only after a false result.
bool exec(PGconn* conn, const char* sql, const std::vector<QByteArray>& values, QString* error)
{
    // These pointers borrow the byte arrays' own storage, so `values` must outlive the call. The
    // arrays end in a null byte, which libpq needs because no lengths are passed.
    std::vector<const char*> params;
    for (const QByteArray& v : values)
        params.push_back(v.constData());
    // With null types the server infers each parameter's type, and with null formats each is sent
    // as text. That is how "3" can be given for n_value.
    PGresult* r = PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, params.data(),
                               nullptr, nullptr, 0);
    // An insert ends in PGRES_COMMAND_OK and a select in PGRES_TUPLES_OK; prepareSession sends
    // both kinds.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    // Clearing also frees the result's error text, so the message has to be copied out first.
    PQclear(r);
    return ok;
}

// The real host prepares its session and leaves the plug-in's parameters, marked "*BDE*".
bool prepareSession(PGconn* conn, int language, int company, QString* error)
{
    const char* insert =
        "insert into talor.talor_session (name, c_value, n_value) values ($1, $2, $3)";
    // The && chain stops at the first failure, so `error` holds the message of the statement that
    // failed. With language 2 the first insert writes ("*BDE*LANGUAGE", "2", 1); the last column
    // numbers the three rows 1 to 3.
    return exec(conn, "select talor.set_nls_parameters()", {}, error) &&
           exec(conn, "select pkg_talor.set_empresa($1)", {QByteArray::number(company)}, error) &&
           exec(conn, insert, {"*BDE*LANGUAGE", QByteArray::number(language), "1"}, error) &&
           exec(conn, insert, {"*BDE*DEFAULT COMPANY", QByteArray::number(company), "2"}, error) &&
           exec(conn, insert, {"*BDE*USER NAME", PQuser(conn), "3"}, error);
}

// applicationDirPath needs an application object, so this is called only once main has created
// one.
QString defaultPluginPath()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("libfinctb.so");
    return QFileInfo::exists(beside) ? beside : QStringLiteral(FINCTB_BUILT_PLUGIN);
}

} // namespace

// The order matters: connect, prepare the session, load the plug-in, give it the connection, then
// open windows. Each failure before the windows is shown in a message box and ends the process
// with 1.
int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"plugin",
                      "Plug-in library to load (default: libfinctb.so beside the host, else "
                      "the one built with it).",
                      "path"});
    parser.addOption({"language", "Language the plug-in starts in (1-3).", "n", "1"});
    parser.addOption({"company", "Current company of the session.", "n", "1"});
    parser.addOption({"open",
                      "Window to open at start: divergencia (the default), conferencia or none.",
                      "window", "divergencia"});
    parser.addOption({"screenshot",
                      "Save a picture of the whole screen to FILE (PNG) once the window has "
                      "opened, then quit.",
                      "file"});
    parser.addOption({"tour",
                      "Walk through every window and dialog of the plug-in on the demo data, "
                      "save a picture of the screen at each stop into DIR, then quit.",
                      "dir"});
    parser.addPositionalArgument("conninfo", "libpq connection string.");
    // Help needs no display: it is given before the window system is reached, since Qt ends
    // the process when it cannot reach the display it was told to use.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-?" ||
            argument == "--help-all") {
            QCoreApplication plain(argc, argv);
            parser.process(plain); // prints the help and ends the process
        }
    }
    QApplication app(argc, argv);
    parser.process(app);

    // value(0) is empty when no positional argument was given. If the variable is unset as well,
    // libpq gets an empty string and falls back to its own environment and defaults.
    QString conninfo = parser.positionalArguments().value(0);
    if (conninfo.isEmpty())
        conninfo = qEnvironmentVariable("FINCTB_DEMO_CONNINFO");
    Connection conn(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        QMessageBox::critical(nullptr, "finctb-host",
                              "Não foi possível conectar:\n" +
                                  QString::fromUtf8(PQerrorMessage(conn.get())));
        return 1;
    }
    QString error;
    if (!prepareSession(conn.get(), parser.value("language").toInt(),
                        parser.value("company").toInt(), &error)) {
        QMessageBox::critical(nullptr, "finctb-host", "Falha ao preparar a sessão:\n" + error);
        return 1;
    }

    // Declared after `conn`, so it is destroyed before the connection closes on each way out of
    // main.
    Plugin plugin;
    if (!plugin.load(parser.isSet("plugin") ? parser.value("plugin") : defaultPluginPath())) {
        QMessageBox::critical(nullptr, "finctb-host",
                              "Falha ao carregar o plug-in:\n" + plugin.errorText());
        return 1;
    }
    // The plug-in works on the session prepared above, so the parameters are already in place;
    // `conn` still owns the connection and closes it.
    plugin.dbSync(conn.get());

    // Set to 1 by the screenshot callback or by the tour's problems. The block below ends the
    // lives of the tour and the host window, both of which refer to the plug-in, before it is
    // unloaded.
    int result = 0;
    {
        HostWindow window(plugin, QStringLiteral("Conectado a %1 como %2")
                                      .arg(QString::fromUtf8(PQdb(conn.get())),
                                           QString::fromUtf8(PQuser(conn.get()))));
        window.show();
        // The consultation is where a user of the demo starts; the menu opens both windows.
        const QString start = parser.isSet("tour") ? QStringLiteral("none") : parser.value("open");
        // A zero timer defers the opening until the event loop runs, and with `window` as context
        // the call is dropped if that window is gone. Any other value, "none" included, opens
        // nothing.
        if (start == QLatin1String("divergencia"))
            QTimer::singleShot(0, &window, [&plugin] { plugin.openDivergencia(false); });
        else if (start == QLatin1String("conferencia"))
            QTimer::singleShot(0, &window, [&plugin] { plugin.openConferencia(false); });
        if (parser.isSet("screenshot")) {
            const QString file = parser.value("screenshot");
            // Long enough for the window to open and fill its lists.
            QTimer::singleShot(4000, &app, [&app, &result, file] {
                QScreen* screen = QGuiApplication::primaryScreen();
                // The null check comes first because there may be no primary screen. Window 0
                // stands for the whole screen, so the plug-in's windows are in the picture too.
                if (!screen || !screen->grabWindow(0).save(file, "PNG")) {
                    fprintf(stderr, "finctb-host: could not save %s\n", qPrintable(file));
                    result = 1;
                }
                app.quit();
            });
        }
        // Lives outside the `if` so that its problems can still be read after the event loop ends;
        // declared after the window, it is destroyed before it.
        std::unique_ptr<ScreenTour> tour;
        if (parser.isSet("tour")) {
            tour = std::make_unique<ScreenTour>(plugin, conn.get(), parser.value("tour"),
                                                parser.value("company").toInt());
            tour->start();
        }
        const int status = app.exec();
        if (tour) {
            for (const QString& problem : tour->problems())
                fprintf(stderr, "finctb-host: tour: %s\n", qPrintable(problem));
            // A tour that reached its end still gives exit code 1 if a single problem was noted,
            // so a script can detect it.
            if (!tour->problems().isEmpty())
                result = 1;
        }
        // A failure noted on the way wins over the event loop's status: result 1 with status 0
        // gives 1, while result 0 passes the status through.
        result = result ? result : status;
    }
    plugin.unload(); // LibExit before the library goes
    return result;
}
