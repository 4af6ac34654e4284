// The platform's own words where a text names things of the desktop it runs on. Every other
// text of the program stays as it is everywhere.
#pragma once

#include <string_view>

namespace platform::words {

// "на этом Маке" elsewhere.
inline constexpr std::string_view this_computer = "на этом компьютере";
// The headless check's signing-team line when the keyring checks no program signature.
inline constexpr std::string_view no_code_signature =
    "подпись программы: не проверяется — связка ключей этой системы отдаёт ключ без подписи программы";

}  // namespace platform::words
