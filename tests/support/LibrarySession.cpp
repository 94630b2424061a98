#include "support/LibrarySession.h"

#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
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

QList<QWidget*> libraryWindows()
{
    return {F_Erro, F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
            F_PesquisaGlobal5Report};
}

DemoSession::DemoSession() : host(database.connectAsOrdinaryLogin())
{
    // The installation's setting for the demo's role, so the library's own connections open
    // and the comparison runs in parts, as it does at the demo's users.
    if (qEnvironmentVariableIsEmpty("FINCTB_ROLE_PASSWORD"))
        qputenv("FINCTB_ROLE_PASSWORD", "DEMOTALORUSER2026ROLEPASSWD01");
    execOrThrow(host.get(), "select pkg_talor.set_empresa(1)");
    library = std::make_unique<LoadedLibrary>(host.get());
}

} // namespace finctb::test
