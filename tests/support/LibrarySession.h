#pragma once

#include "support/TestDatabase.h"

#include <QList>
#include <QTemporaryDir>

class QWidget;

namespace finctb::test {

// The library loaded and given the host's connection, as the host does it; unloaded again
// (open windows first) when the object goes. The user's configuration (remembered filters)
// is a folder of its own for the object's life, so every test starts as a new user.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(PGconn* host);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

private:
    QTemporaryDir configuration_;
};

// The windows the loaded library keeps for its life (its lookups and its exception dialog),
// for a test to watch since no announcement of their creation can reach it.
QList<QWidget*> libraryWindows();

// The demo database on a host session of company 1, as the host's users log in (an ordinary
// login, a member of the plug-in's role), with the library loaded on it. The
// members go in reverse order: the library before the session, the session before the
// database.
struct DemoSession
{
    DemoSession();

    TestDatabase database{TestDatabase::Demo};
    PgConnPtr host;
    std::unique_ptr<LoadedLibrary> library;
};

} // namespace finctb::test
