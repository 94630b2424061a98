#pragma once

#include <QString>
#include <cstdint>

struct pg_conn;
typedef struct pg_conn PGconn;

// The plug-in as the host sees it: a shared library with four C entry points.
class Plugin
{
public:
    Plugin() = default;
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Loads the library and resolves the exports; false with errorText() set on failure.
    bool load(const QString& path);
    const QString& errorText() const { return error_; }

    void dbSync(PGconn* connection);
    void openConferencia(bool modal);
    void openDivergencia(bool modal);
    // Calls LibExit and unloads the library.
    void unload();

private:
    using DBSyncFn = void (*)(std::int32_t, PGconn*, std::int32_t);
    using WindowFn = void (*)(std::int32_t, std::uint32_t);
    using LibExitFn = void (*)();

    void* handle_ = nullptr;
    DBSyncFn dbSync_ = nullptr;
    WindowFn conferencia_ = nullptr;
    WindowFn divergencia_ = nullptr;
    LibExitFn libExit_ = nullptr;
    QString error_;
};
