// Unicode's White_Space property and trimming by it.
#pragma once

#include <string_view>

namespace platform::text {

bool is_white_space(char32_t code);

// `text` without White_Space characters at either end. Trimming stops at an ill-formed UTF-8
// sequence, so invalid bytes are never taken for white space.
std::string_view trim_white_space(std::string_view text);
std::u32string_view trim_white_space(std::u32string_view text);

}  // namespace platform::text
