#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace finctb::test {

// Acts on the first window of interest that comes on screen while this object lives, then
// closes it if the action left it open (a failed check must not hang the run). Each window
// the library creates is announced (ui::WindowAnnouncer) and watched from then on; a window
// that exists already (the library's lookups, its exception dialog) is watched by naming
// it. The action is queued from the window's Show event, so it runs inside the window's
// modal loop, as a user's clicks would.
class ShownWindow : public QObject
{
public:
    using Accepts = std::function<bool(QWidget*)>;
    ShownWindow(Accepts accepts, std::function<void(QWidget*)> act);

    // Watches windows created before this object.
    void watch(const QList<QWidget*>& windows);
    // Whether the action ran, and the objectName of the window it ran on.
    bool acted() const { return acted_; }
    const QString& shownName() const { return shownName_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchOne(QWidget* window);
    void run(QWidget* window);

    Accepts accepts_;
    std::function<void(QWidget*)> act_;
    bool shown_ = false; // a Show was seen: later ones are left alone
    bool acted_ = false;
    QString shownName_;
};

// The same for the first window of type T.
template <class T> class WhenShown : public ShownWindow
{
public:
    explicit WhenShown(std::function<void(T*)> act)
        : ShownWindow([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                      [act = std::move(act)](QWidget* w) { act(static_cast<T*>(w)); })
    {
    }
};

} // namespace finctb::test
