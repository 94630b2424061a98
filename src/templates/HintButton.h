#pragma once

#include "platform/ui/SpeedButton.h"

namespace finctb::templates {

// A speed button whose hint is a property, so a translator can switch it by name.
class HintButton : public ui::SpeedButton
{
    Q_OBJECT
    Q_PROPERTY(QString hint READ hint WRITE setHint)

public:
    using ui::SpeedButton::SpeedButton;
};

} // namespace finctb::templates
