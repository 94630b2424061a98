#pragma once

#include <array>

namespace finctb::i18n {

// One row of a window's translation table: a component's property in the three languages
// (Portuguese, Spanish, English), as UTF-8 literals.
struct TextEntry
{
    const char* component;
    const char* property;
    std::array<const char*, 3> texts;
};

} // namespace finctb::i18n
