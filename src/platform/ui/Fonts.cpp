/*
 * Builds the interface fonts from a list of families tried in order; the size is in pixels, so it
 * does not vary with the screen's resolution setting.
 */
#include "platform/ui/Fonts.h"

#include <QStringList>

namespace finctb::ui {

QFont formFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    return font;
}

QFont speedButtonFont()
{
    QFont font = formFont();
    font.setBold(true);
    return font;
}

} // namespace finctb::ui
