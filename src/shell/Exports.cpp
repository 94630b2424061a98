// The four functions the host calls. Each runs the library code behind a guard, so no C++
// exception ever crosses into the host.
#include "platform/ui/Application.h"
#include "shell/Library.h"

#include <QApplication>
#include <cstdint>

#if defined(__i386__)
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default"), regparm(3)))
#else
#define FINCTB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// A host that is not a Qt program gets an application object of the library's own.
QApplication* ownApplication = nullptr;
int applicationArgc = 1;
char applicationName[] = "finctb";
char* applicationArgv[] = {applicationName, nullptr};

__attribute__((constructor)) void libraryLoaded()
{
    if (!QCoreApplication::instance())
        ownApplication = new QApplication(applicationArgc, applicationArgv);
    finctb::ui::guarded([] { finctb::shell::libraryLoad(); });
}

__attribute__((destructor)) void libraryUnloaded()
{
    // A host that skipped LibExit still must not leave windows behind the unloaded code.
    if (QCoreApplication::instance())
        finctb::ui::guarded([] { finctb::shell::libraryExit(); });
    delete ownApplication;
    ownApplication = nullptr;
}

} // namespace

FINCTB_EXPORT void DBSync(std::int32_t, PGconn* handle, std::int32_t)
{
    finctb::ui::guarded([handle] { finctb::shell::DBSync(handle); });
}

FINCTB_EXPORT void Ex_F_RConferenciaContabilFinanceiro(std::int32_t, std::uint32_t modal)
{
    finctb::ui::guarded([modal] {
        finctb::shell::openWindow(finctb::shell::WindowKind::Conferencia, (modal & 0xFF) != 0);
    });
}

FINCTB_EXPORT void Ex_F_DivergenciaContabilFinanceiro(std::int32_t, std::uint32_t modal)
{
    finctb::ui::guarded([modal] {
        finctb::shell::openWindow(finctb::shell::WindowKind::Divergencia, (modal & 0xFF) != 0);
    });
}

FINCTB_EXPORT void LibExit()
{
    finctb::ui::guarded([] { finctb::shell::libraryExit(); });
}
