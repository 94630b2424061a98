#include "platform/ui/PlatformChoice.h"

#include <QStringList>
#include <algorithm>
#include <dlfcn.h>

namespace finctb::ui {

namespace {

QString platformName(const QString& entry)
{
    return entry.section(u':', 0, 0).trimmed().toLower();
}

bool needsDisplay(const QString& platform)
{
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// Platforms whose plug-in reports a failed start to Qt instead of ending the process, so
// that Qt goes on to the next one of the list. A name Qt has no plug-in for fails cleanly
// too, but may be misspelt for one that does not: it is left out as well.
bool failsCleanly(const QString& platform)
{
    return needsDisplay(platform) || platform == QLatin1String("offscreen") ||
           platform == QLatin1String("minimal") || platform == QLatin1String("vnc");
}

// A client library loaded by name for a moment, so that the plug-in links no display library.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const char* name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    template <class Function> Function* get(const char* symbol) const
    {
        return handle_ ? reinterpret_cast<Function*>(dlsym(handle_, symbol)) : nullptr;
    }

private:
    void* handle_;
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

} // namespace

QString platformsToTry(const QString& hostChoice, bool waylandSession, const DisplayProbe& probe)
{
    QStringList platforms;
    for (const QString& entry : hostChoice.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platformName(entry);
        if (failsCleanly(name) && (!needsDisplay(name) || probe(name)))
            platforms << entry.trimmed();
    }
    if (platforms.isEmpty()) {
        if (waylandSession)
            platforms << QStringLiteral("wayland");
        platforms << QStringLiteral("xcb");
    }
    const bool hasOffscreen = std::any_of(platforms.cbegin(), platforms.cend(), [](const auto& e) {
        return platformName(e) == QLatin1String("offscreen");
    });
    if (!hasOffscreen)
        platforms << QStringLiteral("offscreen");
    return platforms.join(u';');
}

bool platformShowsWindows(const QString& platformName, qsizetype screenCount)
{
    return screenCount > 0 && platformName != QLatin1String("offscreen") &&
           platformName != QLatin1String("minimal");
}

bool displayAnswers(const QString& platform)
{
    if (platform == QLatin1String("xcb"))
        return xcbDisplayAnswers();
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDisplayAnswers();
    return true;
}

} // namespace finctb::ui
