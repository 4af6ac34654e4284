#include "platform/updater/trust.h"

#include <openssl/ssl.h>

#include <string_view>

namespace platform::updater::detail {
namespace {

// Set by the build: empty in a product build.
constexpr std::string_view kTestCaBundle = ARKVEL_TEST_CA_BUNDLE;

// libcurl calls this after it has loaded the system's store into the context, so the
// file adds to that store instead of replacing it.
CURLcode add_ca(CURL*, void* ssl_ctx, void*) {
  return SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(ssl_ctx), kTestCaBundle.data(), nullptr) == 1
             ? CURLE_OK
             : CURLE_SSL_CACERT_BADFILE;
}

}  // namespace

void trust_test_ca(CURL* curl) {
  if constexpr (!kTestCaBundle.empty()) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &add_ca);
  }
}

}  // namespace platform::updater::detail
