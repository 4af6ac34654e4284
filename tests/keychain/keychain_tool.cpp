// Test-only: the keychain module over the system's keychain, for the integration tests.
//
//   keychain_tool [--limit-ms N] load [--expect]   notes, then which item gave the key and its date;
//                                                  with --expect, whether the key equals standard input
//   keychain_tool [--limit-ms N] delete            whether the program's own item existed
//
// The key itself is never printed.
#include "platform/keychain/secret_service.h"
#include "server/keychain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

namespace keychain = arkvel_lib::keychain;

int usage() {
  std::cerr << "usage: keychain_tool [--limit-ms N] load [--expect] | delete\n";
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::chrono::milliseconds limit = platform::keychain::SecretServiceBackend::default_limit;
  int i = 1;
  if (i + 1 < argc && std::string_view(argv[i]) == "--limit-ms") {
    limit = std::chrono::milliseconds(std::atoi(argv[i + 1]));
    i += 2;
  }
  if (i >= argc) return usage();
  platform::keychain::SecretServiceBackend backend(limit);
  std::string_view command = argv[i];

  if (command == "load") {
    bool expect = i + 1 < argc && std::string_view(argv[i + 1]) == "--expect";
    keychain::Lookup lookup = keychain::load_token(backend);
    for (const auto& note : lookup.notes) std::cout << note << '\n';
    if (!lookup.access_key) {
      std::cout << "key: none\n";
      return 0;
    }
    std::cout << "key: " << (lookup.from_app_item ? "app" : "legacy") << '\n';
    char modified[64];
    std::snprintf(modified, sizeof modified, "%.3f", lookup.modified);
    std::cout << "modified: " << modified << '\n';
    if (expect) {
      std::string expected((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
      std::cout << "key " << (expected == *lookup.access_key ? "matches" : "differs") << '\n';
    }
    return 0;
  }
  if (command == "delete") {
    auto deleted = keychain::delete_app_token(backend);
    if (!deleted) {
      std::cout << deleted.error() << '\n';
      return 1;
    }
    std::cout << (*deleted ? "existed" : "absent") << '\n';
    return 0;
  }
  return usage();
}
