/*
 * Keeps the active language number within range and signals every set, even one that repeats the
 * current language.
 */
#include "platform/i18n/LanguageDispatcher.h"

namespace finctb::i18n {

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent)
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages())
        language = 1;
    activeLanguage_ = language;
    emit languageChanged(language);
}

} // namespace finctb::i18n
