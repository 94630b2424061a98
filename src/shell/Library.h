#pragma once

#include <QDateTime>
#include <functional>

class QWidget;
struct pg_conn;
typedef struct pg_conn PGconn;

namespace finctb::shell {

// The library's life: what the exports do, in C++ terms. No exception leaves these
// functions; failures go to the application's exception handler.

// Load: creates the library-lifetime objects in order and sets the short date format.
void libraryLoad();
// LibExit: frees the library-lifetime objects in creation order and clears their
// references; windows still open go first. A second call frees nothing.
void libraryExit();
bool isLoaded();

void DBSync(PGconn* handle);

enum class WindowKind
{
    Conferencia,
    Divergencia
};
using WindowFactory = std::function<QWidget*()>;
// The window each export creates; the window classes register themselves here.
void setWindowFactory(WindowKind kind, WindowFactory factory);
// The window exports: create the window, then ExibeFormulario.
void openWindow(WindowKind kind, bool modal);

// Shows a just-created window: modeless at once, or modal after the clock check (the
// window is freed afterwards, shown or not).
void ExibeFormulario(QWidget* form, bool modal);

// The local clock ExibeFormulario compares with the server's; tests replace it.
using Clock = std::function<QDateTime()>;
void setLocalClock(Clock clock);

} // namespace finctb::shell
