// The four functions the host calls. Each runs the library code behind a guard, so no C++
// exception ever crosses into the host.
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "shell/Library.h"

#include <QApplication>
#include <cstdint>
#include <dlfcn.h>

#if defined(__i386__)
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default"), regparm(3)))
#else
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// A host that is not a Qt program gets an application object of the library's own, made at
// the host's first call rather than at load: loading must not depend on a display, and a
// host that starts Qt after loading the library keeps its own application object.
QApplication* ownApplication = nullptr;
int applicationArgc = 3;
char applicationName[] = "finctb";
char platformOption[] = "-platform";
// The usual platforms first; without a display to reach, the offscreen one, so that a host
// that only batch-prints is not aborted by the toolkit.
char platformsX11[] = "xcb;offscreen";
char platformsWayland[] = "wayland;xcb;offscreen";
char* applicationArgv[] = {applicationName, platformOption, platformsX11, nullptr};

// A client library loaded by name for a moment, so that the plug-in links no display library.
struct LoadedLibrary
{
    explicit LoadedLibrary(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    template <class Function> Function* get(const char* symbol) const
    {
        return handle ? reinterpret_cast<Function*>(dlsym(handle, symbol)) : nullptr;
    }
    void* handle;
};

bool xcbDisplayAnswers()
{
    const LoadedLibrary xcb("libxcb.so.1");
    auto* connect = xcb.get<void*(const char*, int*)>("xcb_connect");
    auto* hasError = xcb.get<int(void*)>("xcb_connection_has_error");
    auto* disconnect = xcb.get<void(void*)>("xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return false;
    void* connection = connect(nullptr, nullptr);
    const bool answers = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection); // wanted after a failed connect too
    return answers;
}

bool waylandDisplayAnswers()
{
    const LoadedLibrary wayland("libwayland-client.so.0");
    auto* connect = wayland.get<void*(const char*)>("wl_display_connect");
    auto* disconnect = wayland.get<void(void*)>("wl_display_disconnect");
    if (!connect || !disconnect)
        return false;
    void* display = connect(nullptr);
    if (display)
        disconnect(display);
    return display != nullptr;
}

// Whether the display the host's chosen platform needs answers, asked the way its plug-in
// asks. Qt ends the process when the one platform it was told to use cannot start;
// platforms without a display always can.
bool displayAnswers(const QString& platforms)
{
    const QString platform = platforms.section(u';', 0, 0).section(u':', 0, 0).trimmed();
    if (platform == QLatin1String("xcb"))
        return xcbDisplayAnswers();
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDisplayAnswers();
    return true;
}

// The library's application and its library-lifetime objects; false when the host's own
// application object cannot carry windows.
bool ensureLibrary()
{
    if (!QCoreApplication::instance()) {
        // A platform the host chose whose display does not answer is treated as no choice:
        // the usual platforms, then the offscreen one.
        const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
        const bool hostChosePlatform = !chosen.isEmpty() && displayAnswers(chosen);
        if (hostChosePlatform)
            applicationArgc = 1;
        else if (qEnvironmentVariableIsEmpty("DISPLAY") &&
                 !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            applicationArgv[2] = platformsWayland;
        ownApplication = new QApplication(applicationArgc, applicationArgv);
        // Offscreen only because no display was there: windows cannot be shown to anyone.
        finctb::ui::Application::instance().setHeadless(
            !hostChosePlatform && QGuiApplication::platformName() == QLatin1String("offscreen"));
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    if (!finctb::shell::isLoaded())
        finctb::shell::libraryLoad();
    return true;
}

// Runs an export's work behind the guard, after the library's objects exist.
template <class Work> void entry(Work&& work) noexcept
{
    finctb::ui::guarded([&] {
        if (!ensureLibrary())
            throw finctb::Error(QStringLiteral(
                "A aplicação hospedeira não é uma aplicação de janelas: a biblioteca não pode "
                "ser usada."));
        work();
    });
}

__attribute__((destructor)) void libraryUnloaded()
{
    // A host that skipped LibExit still must not leave windows behind the unloaded code.
    if (QCoreApplication::instance() && finctb::shell::isLoaded())
        finctb::ui::guarded([] { finctb::shell::libraryExit(); });
    delete ownApplication;
    ownApplication = nullptr;
}

} // namespace

FINCTB_EXPORT void DBSync(std::int32_t, PGconn* handle, std::int32_t)
{
    entry([handle] { finctb::shell::DBSync(handle); });
}

FINCTB_EXPORT void Ex_F_RConferenciaContabilFinanceiro(std::int32_t, std::uint32_t modal)
{
    entry([modal] {
        finctb::shell::openWindow(finctb::shell::WindowKind::Conferencia, (modal & 0xFF) != 0);
    });
}

FINCTB_EXPORT void Ex_F_DivergenciaContabilFinanceiro(std::int32_t, std::uint32_t modal)
{
    entry([modal] {
        finctb::shell::openWindow(finctb::shell::WindowKind::Divergencia, (modal & 0xFF) != 0);
    });
}

FINCTB_EXPORT void LibExit()
{
    finctb::ui::guarded([] {
        if (finctb::shell::isLoaded())
            finctb::shell::libraryExit();
    });
}
