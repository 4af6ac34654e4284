// The keychain on Linux: the Secret Service (gnome-keyring, KeePassXC, ...) through libsecret.
//
// Items are matched by the attributes `service` and `account`, so `secret-tool lookup service
// local.arkvel.control.server account bearer-token-app` reads the very item the program writes.
// No call ever unlocks a collection or shows a prompt: a locked item or collection answers -25308
// (would need a window), a bus without a Secret Service answers -25307, a missing item -25300.
// Each call waits at most a short time for the service, so a hung keyring cannot stall the program.
//
// The Secret Service has neither per-program access lists nor a code signature: the backend says
// so through its capabilities and answers "unimplemented" for those calls.
#pragma once

#include "platform/keychain/backend.h"

#include <chrono>

namespace platform::keychain {

class SecretServiceBackend final : public Backend {
public:
  static constexpr std::chrono::milliseconds default_limit{3000};

  // `limit`: the longest one call waits for the service; past it the service counts as absent.
  explicit SecretServiceBackend(std::chrono::milliseconds limit = default_limit) : limit_(limit) {}

  Capabilities capabilities() const override { return {}; }
  // Sets the process-wide switch (interaction.h); this backend never prompts either way.
  Status set_user_interaction_allowed(bool allowed) override;
  AttributesAnswer find_attributes(const ItemKey& key) override;
  DataAnswer read_data(const ItemKey& key) override;
  AccessAnswer copy_access(const ItemRef& item) override;
  std::optional<CodeRef> copy_self() override;
  std::optional<std::string> signing_team(const CodeRef& code) override;
  Status check_validity(const CodeRef& code, const Requirement& requirement) override;
  Status update(const ItemKey& key, std::string_view data) override;
  Status remove(const ItemKey& key) override;
  // Creates the item in the collection behind the "default" alias.
  Status add(const ItemKey& key, std::string_view data) override;

private:
  std::chrono::milliseconds limit_;
};

// Seconds between 1970-01-01 and 2001-01-01 UTC: the Secret Service dates items in Unix seconds,
// the keychain module in seconds since 2001.
inline constexpr double unix_to_2001_offset = 978307200.0;

}  // namespace platform::keychain
