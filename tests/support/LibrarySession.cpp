#include "support/LibrarySession.h"

#include "shell/Library.h"

#include <QSettings>

namespace finctb::test {

LoadedLibrary::LoadedLibrary(PGconn* host)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration_.path());
    shell::libraryLoad();
    shell::DBSync(host);
}

LoadedLibrary::~LoadedLibrary()
{
    shell::libraryExit();
}

DemoSession::DemoSession() : host(database.connect())
{
    // The installation's setting for the demo's role, so the library's own connections open
    // and the comparison runs in parts, as it does at the demo's users.
    if (qEnvironmentVariableIsEmpty("FINCTB_ROLE_PASSWORD"))
        qputenv("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    library = std::make_unique<LoadedLibrary>(host.get());
}

} // namespace finctb::test
