#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Plugin;
struct pg_conn;
typedef struct pg_conn PGconn;

// Walks through the plug-in's windows and dialogs as a user would (typing, clicking,
// closing) and saves a picture of the whole screen at each stop, so that every window and
// dialog can be looked at side by side without a desktop. The host knows the plug-in only
// through its exports, so the tour finds what it clicks by the widgets' object names.
class ScreenTour : public QObject
{
public:
    // `company`: the one the host's session was prepared with, for a second login's.
    ScreenTour(Plugin& plugin, PGconn* connection, QString directory, int company);

    // Runs the stops one after another from the event loop and quits the application after
    // the last; modal windows opened on the way do not hold the tour up.
    void start();
    // What went wrong on the way (a widget not found, a picture not saved).
    const QStringList& problems() const { return problems_; }

private:
    // What an act leads to; the tour goes on once it holds and no statement is running.
    enum class Expect
    {
        Idle,         // nothing new: the act's work done in the window it was given to
        WindowShown,  // the named window on screen
        WindowClosed, // the named window gone
        ModalOpened,  // a modal window other than the one before the act on screen
        ModalClosed   // the modal window of before the act gone
    };

    struct Stop
    {
        QString picture; // empty: act and go on without a picture
        Expect expect;
        const char* windowName; // for WindowShown and WindowClosed
        std::function<void()> act;
    };

    void addStops();
    // The month's close: closing, notes, both sign-offs (two logins), April's marks.
    void addCloseStops();
    // A stop with a picture, a step without; the window named for WindowShown/Closed.
    void stop(const QString& picture, Expect expect, const char* windowName,
              std::function<void()> act);
    void stop(const QString& picture, Expect expect, std::function<void()> act);
    void step(Expect expect, const char* windowName, std::function<void()> act);
    void step(Expect expect, std::function<void()> act);
    void runNext();
    // Looks again until the current stop's expectation holds twice in a row, then saves its
    // picture and goes on; gives up with a problem after a long while.
    void awaitStop();
    bool reached(const Stop& stop) const;
    void save(const QString& picture);

    // Acting on the plug-in's widgets.
    static QWidget* visibleWindow(const char* objectName);
    QWidget* window(const char* objectName);
    QWidget* child(const char* windowName, const char* childName);
    void click(const char* windowName, const char* buttonName);
    void clickInModal(const char* buttonName);
    void type(const char* windowName, const char* editName, const QString& text);
    // The period and the base date (its end) as a user types them.
    void check(const char* windowName, const char* boxName, bool checked);
    void period(const char* windowName, const QString& from, const QString& to);
    void leave(const char* windowName, const char* widgetName);
    void closeModal();
    // Presses a QMessageBox::StandardButton of the message box open.
    void answerModal(int button);
    // The disposition and the note in "Anotar", then "Salvar".
    void writeNote(const QString& disposition, const QString& text);
    // The second login, with the companies of the tour's own user.
    void addReviewer();
    // Hands the plug-in a session of `user` (empty: the tour's own again).
    void logIn(const QString& user);
    void closeWindow(const char* objectName);
    void sql(const char* statement);
    // Finds a row of the consultation by part of its name, with the grid's search line.
    void findRow(const QString& text);
    // Holds the key-set table in a transaction of another session until locker_ is reset.
    void lockKeySets();

    struct Finish
    {
        void operator()(PGconn* connection) const;
    };

    Plugin& plugin_;
    PGconn* connection_;
    QString directory_;
    std::vector<Stop> stops_;
    std::size_t next_ = 0;
    QPointer<QWidget> modalBefore_; // the active modal window when the current act began
    QElapsedTimer waited_;          // since the current act began
    bool seenOnce_ = false;         // the expectation held at the previous look
    int pictures_ = 0;
    QStringList problems_;
    std::unique_ptr<PGconn, Finish> locker_;
    int company_;
    std::unique_ptr<PGconn, Finish> other_; // the second login's session, while it is used
};
