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
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    library = std::make_unique<LoadedLibrary>(host.get());
}

} // namespace finctb::test
