/*
 * A flat toolbar button of fixed size with its caption under the icon. The hint text and the
 * switch that shows it are stored apart, and setShowHint() combines them into the tooltip.
 */
#include "platform/ui/SpeedButton.h"

#include "platform/ui/Fonts.h"

#include <QPalette>

namespace finctb::ui {

SpeedButton::SpeedButton(const QString& objectName, const QString& caption, const QString& hint,
                         QWidget* parent, QSize size)
    : QToolButton(parent), hint_(hint)
{
    setObjectName(objectName);
    setText(caption);
    setAutoRaise(true);
    // Clicking the button leaves the keyboard focus on the control being edited.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(size);
    setFont(speedButtonFont());
    // Navy while usable; a disabled button is greyed like any other control.
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        p.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    }
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    setPalette(p);
}

void SpeedButton::setHint(const QString& hint)
{
    hint_ = hint;
    // Applies the new text through the current switch, so a hint turned off stays hidden.
    setShowHint(showHint_);
}

void SpeedButton::setShowHint(bool show)
{
    showHint_ = show;
    // An empty tooltip shows nothing, while hint_ keeps the text for when hints are turned on
    // again.
    setToolTip(show ? hint_ : QString());
}

} // namespace finctb::ui
