#pragma once
// Extra certificate authority for test builds.

#include <curl/curl.h>

namespace platform::updater::detail {

// Makes `curl` trust the test build's CA file (TEST_CA_BUNDLE) besides the system's
// store; does nothing in a build without one.
void trust_test_ca(CURL* curl);

}  // namespace platform::updater::detail
