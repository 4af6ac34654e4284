/*
 * Simulates a keychain in memory, so that the code above it can be tested without a real one. Each
 * keychain operation first records itself with note(), then lets an injected status answer in its
 * place, and only then works on the item map, so refused calls appear in the record too. put(),
 * item() and inject() are the test's own way in and leave no record. The `self` member plays the
 * running program: its code and team shape the access of newly added items and answer the
 * signature questions.
 */
#include "platform/keychain/memory.h"

#include <algorithm>

namespace platform::keychain {
namespace {

// Item references name the item by service and account.
std::string reference_of(std::string_view service, std::string_view account) {
  // Service "s" and account "a" give "s", a newline, then "a". copy_access() splits at the first
  // newline to get the account back.
  std::string id(service);
  id += '\n';
  id += account;
  return id;
}

}  // namespace

MemoryBackend::MemoryBackend(Capabilities capabilities) : capabilities_(capabilities) {}

// Replaces an item already stored under the key, unlike add(), and takes the item's shapes, date
// and access as given.
void MemoryBackend::put(const ItemKey& key, MemoryItem item) { items_[key_of(key)] = std::move(item); }

const MemoryItem* MemoryBackend::item(const ItemKey& key) const {
  auto found = items_.find(key_of(key));
  // Points into the map, so the pointer must not be used after the item has been removed.
  return found == items_.end() ? nullptr : &found->second;
}

void MemoryBackend::inject(Call call, Status status, std::string_view account) {
  injections_.push_back({call, status, std::string(account)});
}

std::optional<Status> MemoryBackend::injected(Call call, std::string_view account) const {
  // The earliest match wins and is not used up. If read_data is injected with -25308 for an empty
  // account and then with -25293 for "a", account "a" still gets -25308. Operations without an
  // account pass an empty one, so only an injection with an empty account reaches them.
  for (const auto& injection : injections_) {
    if (injection.call == call && (injection.account.empty() || injection.account == account)) {
      return injection.status;
    }
  }
  return std::nullopt;
}

Access MemoryBackend::default_access() const {
  Access access;
  AclContents partition;
  partition.description = self.team ? "teamid:" + *self.team : "unsigned:";
  access.partition_id = std::vector<AclEntry>{AclEntry{partition}};
  AclContents decrypt;
  // The list is set even when it stays empty: an absent list would mean that any application may
  // use the item, an empty one names none.
  decrypt.applications = std::vector<TrustedApplication>{};
  if (self.code) decrypt.applications->push_back(TrustedApplication{Requirement{*self.code}});
  access.decrypt = std::vector<AclEntry>{AclEntry{decrypt}};
  return access;
}

Status MemoryBackend::set_user_interaction_allowed(bool allowed) {
  note(allowed ? "set_interaction on" : "set_interaction off");
  // An injected status leaves the switch as it was, although the attempt has been recorded.
  if (auto status = injected(Call::set_interaction, {})) return *status;
  interaction_allowed_ = allowed;
  return status::success;
}

AttributesAnswer MemoryBackend::find_attributes(const ItemKey& key) {
  note("find_attributes " + std::string(key.account));
  if (auto status = injected(Call::find_attributes, key.account)) return {*status, {}};
  const MemoryItem* found = item(key);
  if (!found) return {status::item_not_found, {}};
  // The item's shape selects which kind of result accompanies a successful status, so callers can
  // be tested against answers they did not ask for.
  switch (found->attributes_shape) {
    case AttributesShape::no_result:
      return {status::success, std::monostate{}};
    case AttributesShape::other_kind:
      return {status::success, OtherResult{}};
    case AttributesShape::no_reference:
      return {status::success, ItemAttributes{std::nullopt, found->modified}};
    case AttributesShape::dictionary:
      break;
  }
  return {status::success, ItemAttributes{ItemRef{reference_of(key.service, key.account)}, found->modified}};
}

DataAnswer MemoryBackend::read_data(const ItemKey& key) {
  note("read_data " + std::string(key.account));
  if (auto status = injected(Call::read_data, key.account)) return {*status, {}};
  const MemoryItem* found = item(key);
  if (!found) return {status::item_not_found, {}};
  // Same scheme as in find_attributes(), but with a shape of its own, so one item can answer one
  // search normally and the other oddly.
  switch (found->data_shape) {
    case DataShape::no_result:
      return {status::success, std::monostate{}};
    case DataShape::other_kind:
      return {status::success, OtherResult{}};
    case DataShape::bytes:
      break;
  }
  return {status::success, found->data};
}

AccessAnswer MemoryBackend::copy_access(const ItemRef& ref) {
  auto separator = ref.id.find('\n');
  std::string account = separator == std::string::npos ? ref.id : ref.id.substr(separator + 1);
  note("copy_access " + account);
  if (auto status = injected(Call::copy_access, account)) return {*status, std::nullopt};
  for (const auto& [key, stored] : items_) {
    // Compares the whole reference, which keeps items with the same account under different
    // services apart.
    if (reference_of(key.first, key.second) == ref.id) return {status::success, stored.access};
  }
  return {status::item_not_found, std::nullopt};
}

std::optional<CodeRef> MemoryBackend::copy_self() {
  note("copy_self");
  // There is no status to return here, so any injected value, even 0, makes the code object
  // absent; signing_team() does the same for the team.
  if (injected(Call::copy_self, {})) return std::nullopt;
  if (!self.code) return std::nullopt;
  return CodeRef{*self.code};
}

std::optional<std::string> MemoryBackend::signing_team(const CodeRef&) {
  note("signing_team");
  if (injected(Call::signing_team, {})) return std::nullopt;
  return self.team;
}

Status MemoryBackend::check_validity(const CodeRef&, const Requirement& requirement) {
  note("check_validity " + requirement.text);
  if (auto status = injected(Call::check_validity, {})) return *status;
  // Requirements are compared as plain text, not evaluated. default_access() uses the program's
  // code text as the requirement, so an item made by add() passes only if self.satisfies lists
  // that text.
  bool met = std::ranges::find(self.satisfies, requirement.text) != self.satisfies.end();
  return met ? status::success : status::requirement_failed;
}

Status MemoryBackend::update(const ItemKey& key, std::string_view data) {
  note("update " + std::string(key.account));
  if (auto status = injected(Call::update, key.account)) return *status;
  auto found = items_.find(key_of(key));
  // Never creates an item; a caller that gets "not found" has to use add().
  if (found == items_.end()) return status::item_not_found;
  // Only the data and the date change. The access stays as it was, as with an item updated in
  // place.
  found->second.data = std::string(data);
  found->second.modified = now;
  return status::success;
}

Status MemoryBackend::remove(const ItemKey& key) {
  note("remove " + std::string(key.account));
  if (auto status = injected(Call::remove, key.account)) return *status;
  // The map holds one item per service and account, so erase() reports either 1 or 0.
  return items_.erase(key_of(key)) == 1 ? status::success : status::item_not_found;
}

Status MemoryBackend::add(const ItemKey& key, std::string_view data) {
  note("add " + std::string(key.account));
  if (auto status = injected(Call::add, key.account)) return *status;
  // The keychain refuses a second item under the same service and account.
  if (items_.contains(key_of(key))) return status::duplicate_item;
  // The access is worked out from `self` at this moment; changing `self` later does not alter
  // items already stored.
  items_[key_of(key)] = MemoryItem{.data = std::string(data), .modified = now, .access = default_access()};
  return status::success;
}

}  // namespace platform::keychain
