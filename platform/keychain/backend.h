// The keychain operations the program's keychain module needs, as one small interface with two
// backends: the Secret Service (the real one on Linux) and an in-memory keychain for tests that
// models the macOS side, access lists and code signature included.
//
// Every call answers a status in the macOS keychain's numbering (0 success, -25300 not found,
// -25308 would need a window, ...), so the module above reads one vocabulary whatever the backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::keychain {

using Status = std::int32_t;

namespace status {
inline constexpr Status success = 0;
inline constexpr Status unimplemented = -4;
inline constexpr Status user_canceled = -128;
inline constexpr Status internal_component = -2070;
inline constexpr Status auth_failed = -25293;
inline constexpr Status no_such_keychain = -25294;
inline constexpr Status duplicate_item = -25299;
inline constexpr Status item_not_found = -25300;
inline constexpr Status no_default_keychain = -25307;
inline constexpr Status interaction_not_allowed = -25308;
inline constexpr Status requirement_failed = -67050;
}  // namespace status

// The base query of one generic-password item.
struct ItemKey {
  std::string_view service;
  std::string_view account;
};

// One stored item, as the backend that found it names it.
struct ItemRef {
  std::string id;
};

// A search that succeeded but answered something other than what was asked for.
struct OtherResult {};

// What an attribute search hands back on success: nothing, the item's attributes, or another kind.
struct ItemAttributes {
  std::optional<ItemRef> reference;
  // Seconds since 2001-01-01 00:00:00 UTC; absent when the item carries no readable date.
  std::optional<double> modified;
};
struct AttributesAnswer {
  Status status = status::success;
  std::variant<std::monostate, ItemAttributes, OtherResult> result;
};

// What a data search hands back on success: nothing, the item's bytes, or another kind.
struct DataAnswer {
  Status status = status::success;
  std::variant<std::monostate, std::string, OtherResult> result;
};

// The running program's own code object and a code requirement, as the backend names them.
struct CodeRef {
  std::string id;
};
struct Requirement {
  std::string text;
};

// One application of an access-list entry; no requirement when it cannot be copied.
struct TrustedApplication {
  std::optional<Requirement> requirement;
};

// What reading an access-list entry gives.
struct AclContents {
  std::string description;
  // Absent: any application may use the item.
  std::optional<std::vector<TrustedApplication>> applications;
  std::uint16_t prompt_selector = 0;
};

// Bit of the prompt selector by which an entry demands the keychain password.
inline constexpr std::uint16_t prompt_requires_passphrase = 0x0001;

// One access-list entry; no contents when the entry cannot be read.
struct AclEntry {
  std::optional<AclContents> contents;
};

// An item's access object: its entries for the partition-ID and the decrypt authorisations.
// An absent list is "no list", which the trust test tells apart from an empty one.
struct Access {
  std::optional<std::vector<AclEntry>> partition_id;
  std::optional<std::vector<AclEntry>> decrypt;
};
struct AccessAnswer {
  Status status = status::success;
  std::optional<Access> access;
};

// What a backend has at all. The Secret Service has neither per-program access lists nor a code
// signature, so the trust test's signature and access-list steps do not apply there.
struct Capabilities {
  bool code_signature = false;
  bool access_lists = false;
};

// Every call blocks; no call ever shows a window or unlocks anything.
class Backend {
public:
  virtual ~Backend() = default;

  virtual Capabilities capabilities() const = 0;

  // The process's keychain user-interaction switch.
  virtual Status set_user_interaction_allowed(bool allowed) = 0;

  // Attributes with the item reference and modification date of one matching item.
  virtual AttributesAnswer find_attributes(const ItemKey& key) = 0;
  // The data of one matching item.
  virtual DataAnswer read_data(const ItemKey& key) = 0;
  virtual AccessAnswer copy_access(const ItemRef& item) = 0;

  // The running program's code object, when it has one, and the team of its signature.
  virtual std::optional<CodeRef> copy_self() = 0;
  virtual std::optional<std::string> signing_team(const CodeRef& code) = 0;
  // 0 when `code` satisfies `requirement`.
  virtual Status check_validity(const CodeRef& code, const Requirement& requirement) = 0;

  // Replaces the data of the matching item in place.
  virtual Status update(const ItemKey& key, std::string_view data) = 0;
  // Deletes every matching item.
  virtual Status remove(const ItemKey& key) = 0;
  // Adds a new item with the system's default access settings.
  virtual Status add(const ItemKey& key, std::string_view data) = 0;
};

}  // namespace platform::keychain
