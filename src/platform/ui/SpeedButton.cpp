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
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(size);
    setFont(speedButtonFont());
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
}

void SpeedButton::setHint(const QString& hint)
{
    hint_ = hint;
    setShowHint(showHint_);
}

void SpeedButton::setShowHint(bool show)
{
    showHint_ = show;
    setToolTip(show ? hint_ : QString());
}

} // namespace finctb::ui
