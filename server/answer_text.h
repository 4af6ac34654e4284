#pragma once
// An answer body as text: the character set its Content-Type names, decoded to UTF-8.

#include <string>
#include <string_view>

namespace arkvel_lib::api {

// An answer body as text in the character set that `content_type` names (UTF-8 when it
// names none or one this system does not know); bytes that do not decode become U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view content_type);

}  // namespace arkvel_lib::api
