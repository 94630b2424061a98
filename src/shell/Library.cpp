/*
 * Keeps the plug-in's shell alive between the host's calls and opens its windows. libraryLoad
 * creates the global search, error and data objects and registers a factory per window kind;
 * DBSync then routes errors to the error window and passes the host's connection on. openWindow
 * builds a form through its factory and ExibeFormulario shows it, reading the server's clock over
 * that connection, so loading and syncing come first. Modeless windows are remembered in the
 * shared state, and libraryExit closes them before it frees the rest.
 */
#include "shell/Library.h"

#include "conference/TF_RConferenciaContabilFinanceiro.h"
#include "dbutil/Routines.h"
#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/Application.h"
#include "reconciliation/TF_DivergenciaContabilFinanceiro.h"
#include "shell/DataModule_Library.h"
#include "shell/SharedConnection.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

namespace finctb::shell {

namespace {

// Library-lifetime state of the shell: window factories, the clock and the modeless
// windows the application object owns until LibExit.
struct ShellState
{
    std::map<WindowKind, WindowFactory> factories;
    Clock localClock = [] { return QDateTime::currentDateTime(); };
    QList<QPointer<QWidget>> modelessWindows;
};

ShellState& state()
{
    // Built on first use, so a factory or clock can be set at any moment, before libraryLoad
    // included.
    static ShellState s;
    return s;
}

constexpr qint64 kClockToleranceMs = 3LL * 60 * 60 * 1000; // 0.125 day

void closeModelessWindows()
{
    // The list is emptied first, so anything run by a closing window finds no half-walked list.
    // Entries whose window is already destroyed read as null and are skipped.
    const QList<QPointer<QWidget>> windows = std::exchange(state().modelessWindows, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window) {
            window->close();
            delete window.data();
        }
    }
}

} // namespace

void libraryLoad()
{
    // The data module doubles as the loaded flag, so a repeated call creates nothing.
    if (DataModule_Library)
        return;
    F_PesquisaGlobal = new lookup::TF_PesquisaGlobal();
    F_PesquisaGlobal2 = new lookup::TF_PesquisaGlobal2();
    F_PesquisaGlobal5 = new lookup::TF_PesquisaGlobal5();
    F_PesquisaGlobal5Report = new lookup::TF_PesquisaGlobal5Report();
    F_Erro = new errors::TF_Erro();
    DataModule_Library = new TDataModule_Library();
    formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    setWindowFactory(WindowKind::Conferencia, [] {
        return templates::createPrintForm<conference::TF_RConferenciaContabilFinanceiro>();
    });
    setWindowFactory(WindowKind::Divergencia, [] {
        return templates::createForm<reconciliation::TF_DivergenciaContabilFinanceiro>();
    });
}

void libraryExit()
{
    // Windows left open would outlive the connection their queries use.
    closeModelessWindows();
    // Each global is nulled before its object is destroyed, so code reached from a destructor sees
    // no half-dead object.
    delete std::exchange(F_PesquisaGlobal, nullptr);
    delete std::exchange(F_PesquisaGlobal2, nullptr);
    delete std::exchange(F_PesquisaGlobal5, nullptr);
    delete std::exchange(F_PesquisaGlobal5Report, nullptr);
    delete std::exchange(F_Erro, nullptr);
    if (TDataModule_Library* module = std::exchange(DataModule_Library, nullptr))
        delete module;
    ui::Application::instance().setExceptionHandler({});
}

bool isLoaded()
{
    return DataModule_Library != nullptr;
}

void DBSync(PGconn* handle)
{
    if (!DataModule_Library)
        throw Error(QStringLiteral("A biblioteca não está carregada."));
    // Installed before the handle is adopted, so it is already in place if that fails. It reads
    // F_Erro at each error instead of capturing it, and falls back to a plain message when there
    // is none.
    ui::Application::instance().setExceptionHandler([](std::exception_ptr error) {
        if (F_Erro)
            F_Erro->Translate(nullptr, error);
        else
            ui::Application::instance().dialogs().message(
                ui::MessageKind::Error, ui::exceptionText(error), {ui::DialogButton::Ok});
    });
    DataModule_Library->DBSync(handle);
}

void setWindowFactory(WindowKind kind, WindowFactory factory)
{
    state().factories[kind] = std::move(factory);
}

void openWindow(WindowKind kind, bool modal)
{
    if (ui::Application::instance().isHeadless())
        throw Error(QStringLiteral("Não há tela disponível: a janela não pode ser aberta."));
    const auto it = state().factories.find(kind);
    // A kind can also be registered with an empty function; it counts as unavailable too.
    if (it == state().factories.end() || !it->second)
        throw Notice(QStringLiteral("Esta janela não está disponível nesta versão da biblioteca."));
    ExibeFormulario(it->second(), modal);
}

void ExibeFormulario(QWidget* form, bool modal)
{
    std::unique_ptr<QWidget> owned(form); // freed unless a modeless show hands it over
    // If this query throws, the form is freed on the way out and nothing is shown.
    const QDateTime server = dbutil::DataHoraServidor(shell::Data_Base());
    const QDateTime local = state().localClock();
    if (!modal) {
        // Windows destroyed since the last call leave null entries; dropping them keeps the list
        // from growing.
        state().modelessWindows.removeAll(nullptr);
        state().modelessWindows.append(owned.release());
        form->show();
        return;
    }
    // Positive when the server is ahead. Server 15:30 against local 12:00 gives 12,600,000 ms,
    // over the 10,800,000 allowed, so the user is warned and the form is freed unshown; a gap of
    // exactly three hours still passes.
    const qint64 serverAhead = local.msecsTo(server);
    if (serverAhead > kClockToleranceMs || serverAhead < -kClockToleranceMs) {
        ui::Application::instance().dialogs().message(
            ui::MessageKind::Warning,
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            {ui::DialogButton::Ok});
        return;
    }
    ui::showModal(form);
}

void setLocalClock(Clock clock)
{
    // An empty clock restores the system's one, so localClock can be called without a check.
    state().localClock =
        clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

} // namespace finctb::shell
