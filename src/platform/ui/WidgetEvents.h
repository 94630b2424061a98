#pragma once

#include <QComboBox>
#include <functional>

class QWidget;

namespace finctb::ui {

// Runs handler (through the handler guard) when widget loses the focus to another control;
// opening the widget's own drop-down is not leaving it.
void onExit(QWidget* widget, std::function<void()> handler);

// Runs handler with each key pressed in widget before the widget sees it.
void onKeyDown(QWidget* widget, std::function<void(int key)> handler);

// Removes the handlers onExit and onKeyDown installed under root: a window calls it from
// its destructor, before its members go, so no handler runs on a half-destroyed window.
void detachHandlers(QWidget* root);

// A combo box that reports when its drop-down list closes.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closedUp();
};

} // namespace finctb::ui
