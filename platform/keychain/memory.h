// An in-memory keychain for tests. It models the macOS side completely: items with dates, access
// objects with partition and decrypt lists, the program's own code object and signing team, odd
// answer shapes, and an injectable status for every call. It keeps a journal of the calls made.
#pragma once

#include "platform/keychain/backend.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::keychain {

enum class Call {
  set_interaction,
  find_attributes,
  read_data,
  copy_access,
  copy_self,
  signing_team,
  check_validity,
  update,
  remove,
  add,
};

// How an attribute search for an item answers on success.
enum class AttributesShape { dictionary, no_result, other_kind, no_reference };
// How a data search for an item answers on success.
enum class DataShape { bytes, no_result, other_kind };

struct MemoryItem {
  std::string data;
  std::optional<double> modified;
  Access access;
  AttributesShape attributes_shape = AttributesShape::dictionary;
  DataShape data_shape = DataShape::bytes;
};

// The running program as the in-memory keychain sees it.
struct MemorySelf {
  std::optional<std::string> code;     // name of its code object; none: copying it fails
  std::optional<std::string> team;     // signing team; none: not signed by a team
  std::vector<std::string> satisfies;  // requirement texts that its code meets
};

class MemoryBackend final : public Backend {
public:
  explicit MemoryBackend(Capabilities capabilities = {.code_signature = true, .access_lists = true});

  // Test set-up and inspection.
  void put(const ItemKey& key, MemoryItem item);
  const MemoryItem* item(const ItemKey& key) const;
  std::size_t item_count() const { return items_.size(); }
  // From now on every call of this kind (for this account, when one is given) answers `status`
  // and does nothing else.
  void inject(Call call, Status status, std::string_view account = {});
  const std::vector<std::string>& journal() const { return journal_; }
  void clear_journal() { journal_.clear(); }
  bool interaction_allowed() const { return interaction_allowed_; }

  MemorySelf self{.code = "arkvel", .team = "TEAM123456", .satisfies = {"arkvel"}};
  // Modification time that writes give an item (seconds since 2001-01-01 UTC).
  double now = 757382400.0;

  Capabilities capabilities() const override { return capabilities_; }
  Status set_user_interaction_allowed(bool allowed) override;
  AttributesAnswer find_attributes(const ItemKey& key) override;
  DataAnswer read_data(const ItemKey& key) override;
  AccessAnswer copy_access(const ItemRef& item) override;
  std::optional<CodeRef> copy_self() override;
  std::optional<std::string> signing_team(const CodeRef& code) override;
  Status check_validity(const CodeRef& code, const Requirement& requirement) override;
  Status update(const ItemKey& key, std::string_view data) override;
  Status remove(const ItemKey& key) override;
  Status add(const ItemKey& key, std::string_view data) override;

private:
  using Key = std::pair<std::string, std::string>;
  struct Injection {
    Call call;
    Status status;
    std::string account;
  };

  static Key key_of(const ItemKey& key) { return {std::string(key.service), std::string(key.account)}; }
  std::optional<Status> injected(Call call, std::string_view account) const;
  void note(std::string entry) { journal_.push_back(std::move(entry)); }
  // What the system gives an item that the program itself adds.
  Access default_access() const;

  Capabilities capabilities_;
  std::map<Key, MemoryItem> items_;
  std::vector<Injection> injections_;
  std::vector<std::string> journal_;
  bool interaction_allowed_ = true;
};

}  // namespace platform::keychain
