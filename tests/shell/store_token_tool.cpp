// Test-only: the key-store mode as `arkvel --store-token` enters it (keychain windows switched
// off first), without the rest of the program.
#include "platform/keychain/interaction.h"
#include "shell/store_token.h"

int main() {
  platform::keychain::set_user_interaction_allowed(false);
  return arkvel_lib::store_token_from_stdin();
}
