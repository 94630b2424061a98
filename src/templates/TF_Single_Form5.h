#pragma once

#include "platform/ui/WindowAnnouncer.h"
#include "templates/TF_Global_Form5.h"

#include <memory>
#include <type_traits>

class QAction;
class QMenu;

namespace finctb::ui {
class SpeedButton;
}

namespace finctb::templates {

// The ordinary window: sizeable, the "Sair" button, Esc through that button's current
// handler, and Enter moving to the next field. Handlers are virtual; a derived window that
// overrides one calls the base version first where it needs its behaviour.
//
// Create windows with createForm<T>(...), which runs FormCreate once the whole object
// exists (a constructor cannot reach a derived override). A derived window that overrides
// FormDestroy calls it from its own destructor.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Sees every typed character of the window before the focused control; setting Key to
    // the null character consumes it.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

    ui::SpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// Creates a window, runs its creation handler and announces the window (ui::WindowAnnouncer);
// a failing handler frees the window and the error goes on to the caller.
template <class T, class... Args> T* createForm(Args&&... args)
{
    static_assert(std::is_base_of_v<TF_Single_Form5, T>);
    std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
    form->FormCreate(form.get());
    ui::announceWindow(form.get());
    return form.release();
}

} // namespace finctb::templates
