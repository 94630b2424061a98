#pragma once

#include "platform/i18n/TextEntry.h"

#include <span>

namespace finctb::i18n::printForm {

// The report window template's translation table.

// The caption of the template window itself (named "F_Print_Form5"); a derived window's
// caption has no entry.
const TextEntry& caption();
// The toolbar buttons' captions and hints.
std::span<const TextEntry> components();
// The component under which the standard message dialogs' texts are kept: no window
// holds one of that name, so the translator sets nothing with them.
inline constexpr char kDialogCaptions[] = "DialogCaptions";
// The titles and button captions of the standard message dialogs, one entry per text
// ("Warning", "Yes", "No To All"...), all under kDialogCaptions.
std::span<const TextEntry> dialogCaptions();

} // namespace finctb::i18n::printForm
