// Fuzz target of the settings reader and the address rules: any bytes must be read,
// judged or refused without a crash, and what they accept must be stable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/url/url.h"
#include "server/api_url.h"
#include "server/settings.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace settings = arkvel_lib::settings;
  namespace api = arkvel_lib::api;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // What the reader accepts, written and read again, is the same record.
  if (const auto file = settings::parse_file(text)) check(settings::parse_file(settings::serialize(*file)) == file);

  // A normalised address is accepted again unchanged.
  if (const auto address = settings::validate_base_url(text)) check(settings::validate_base_url(*address) == address);

  // An accepted page path always yields a request address on the same server.
  const std::vector<std::pair<std::string, std::string>> query = {{std::string(text), "v"}};
  const bool path_ok = api::validate_api_path(text).has_value();
  const auto built = api::build_url("http://127.0.0.1:8000/base", "/v1" + std::string(text), query);
  check(!path_ok || built.has_value());
  if (built) {
    const auto request = platform::url::parse(*built);
    check(request && platform::url::same_origin(platform::url::origin(*request),
                                                platform::url::origin(*platform::url::parse("http://127.0.0.1:8000"))));
  }
  return 0;
}
