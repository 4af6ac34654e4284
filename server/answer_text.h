#pragma once
// An answer body as text: the character set its Content-Type names, decoded to UTF-8.

#include <string>
#include <string_view>

namespace arkvel_lib::api {

// `bytes` as UTF-8, every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// An answer body as text in the character set that `content_type` names (UTF-8 when it
// names none or one this system does not know); bytes that do not decode become U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view content_type);

}  // namespace arkvel_lib::api
