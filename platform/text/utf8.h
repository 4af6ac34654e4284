// UTF-8 as the Encoding Standard decodes it: text from outside (file names, answer bodies, page
// addresses) is made valid by replacing each maximal invalid subpart with U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string utf8_lossy(std::string_view text);

}  // namespace platform::text
