// The four functions the host calls. Each runs the library code behind a guard, so no C++
// exception ever crosses into the host.
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/PlatformChoice.h"
#include "shell/Library.h"

#include <QApplication>
#include <cstdint>

#if defined(__i386__)
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default"), regparm(3)))
#else
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// A host that is not a Qt program gets an application object of the library's own, made at
// the host's first call rather than at load: loading must not depend on a display, and a
// host that starts Qt after loading the library keeps its own application object.
// Never on a platform that ends the host's process when it cannot start.
class OwnApplication
{
public:
    OwnApplication()
        : platforms_(finctb::ui::platformsToTry(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                                waylandSession(), finctb::ui::displayAnswers)
                         .toLocal8Bit()),
          argv_{name_, platformOption_, platforms_.data(), nullptr}, application_(argc_, argv_)
    {
    }
    OwnApplication(const OwnApplication&) = delete;
    OwnApplication& operator=(const OwnApplication&) = delete;

private:
    static bool waylandSession()
    {
        return qEnvironmentVariableIsEmpty("DISPLAY") &&
               !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }
    char name_[7] = "finctb";
    char platformOption_[10] = "-platform";
    QByteArray platforms_;
    int argc_ = 3;
    char* argv_[4]; // the application object keeps these pointers
    QApplication application_;
};
OwnApplication* ownApplication = nullptr;

// The library's application and its library-lifetime objects; false when the host's own
// application object cannot carry windows.
bool ensureLibrary()
{
    if (!QCoreApplication::instance()) {
        ownApplication = new OwnApplication();
        // A host that is not a Qt program cannot reach the library's windows: where nobody
        // sees them, a modal one would never be closed.
        finctb::ui::Application::instance().setHeadless(!finctb::ui::platformShowsWindows(
            QGuiApplication::platformName(), QGuiApplication::screens().size()));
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
