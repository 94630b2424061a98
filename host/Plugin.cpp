/*
 * Loads a shared library at run time and passes the host's calls on to four C functions it
 * exports. load() has to succeed first: it fills the handle and the function pointers, and the
 * forwarding methods do nothing while the handle is null. unload() calls LibExit before closing
 * the handle, and the destructor goes through it too.
 */
#include "Plugin.h"

#include <dlfcn.h>

Plugin::~Plugin()
{
    unload();
}

bool Plugin::load(const QString& path)
{
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror() describes the latest failure and must be read before another dl call replaces
        // it.
        error_ = QString::fromLocal8Bit(dlerror());
        return false;
    }
    dbSync_ = reinterpret_cast<DBSyncFn>(dlsym(handle_, "DBSync"));
    conferencia_ =
        reinterpret_cast<WindowFn>(dlsym(handle_, "Ex_F_RConferenciaContabilFinanceiro"));
    divergencia_ = reinterpret_cast<WindowFn>(dlsym(handle_, "Ex_F_DivergenciaContabilFinanceiro"));
    libExit_ = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
    // All four or none: a library short of one export is closed again, so a non-null handle means
    // that the four pointers can be called.
    if (!dbSync_ || !conferencia_ || !divergencia_ || !libExit_) {
        error_ = QStringLiteral("%1 não exporta as quatro funções de entrada").arg(path);
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    return true;
}

void Plugin::dbSync(PGconn* connection)
{
    if (handle_)
        dbSync_(0, connection, 0);
}

void Plugin::openConferencia(bool modal)
{
    if (handle_)
        conferencia_(0, modal ? 1u : 0u);
}

void Plugin::openDivergencia(bool modal)
{
    if (handle_)
        divergencia_(0, modal ? 1u : 0u);
}

void Plugin::unload()
{
    if (!handle_)
        return;
    libExit_();
    dlclose(handle_);
    // The null handle turns a second unload(), such as the destructor's after an explicit one,
    // into a no-op.
    handle_ = nullptr;
}
