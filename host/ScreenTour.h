#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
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
    ScreenTour(Plugin& plugin, PGconn* connection, QString directory);

    // Runs the stops one after another from the event loop and quits the application after
    // the last; modal windows opened on the way do not hold the tour up.
    void start();
    // What went wrong on the way (a widget not found, a picture not saved).
    const QStringList& problems() const { return problems_; }

private:
    struct Stop
    {
        QString picture; // empty: act and go on without a picture
        int settleMs;    // time the screen gets to show the act's result
        std::function<void()> act;
    };

    void addStops();
    void stop(const QString& picture, int settleMs, std::function<void()> act);
    void step(const QString& picture, std::function<void()> act);
    void runNext();
    void save(const QString& picture);

    // Acting on the plug-in's widgets.
    QWidget* window(const char* objectName);
    QWidget* child(const char* windowName, const char* childName);
    void click(const char* windowName, const char* buttonName);
    void clickInModal(const char* buttonName);
    void type(const char* windowName, const char* editName, const QString& text);
    // The period and the base date (its end) as a user types them.
    void period(const char* windowName, const QString& from, const QString& to);
    void leave(const char* windowName, const char* widgetName);
    void closeModal();
    void closeWindow(const char* objectName);
    void sql(const char* statement);

    Plugin& plugin_;
    PGconn* connection_;
    QString directory_;
    std::vector<Stop> stops_;
    std::size_t next_ = 0;
    int pictures_ = 0;
    QStringList problems_;
};
