/*
 * Reads, stores and deletes the access key in the system keychain with user interaction switched
 * off, so that no window appears. `load_token` reads two items through `read_item`, which looks at
 * the attributes, then at the signature and the access list, and only then at the secret; it picks
 * one key and records a note about each item. Storing and deleting touch the app's own item and
 * leave the legacy one alone. Overloads without a backend create one for the call and pass it to
 * those that take it.
 */
#include "server/keychain.h"

#include "platform/keychain/secret_service.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <variant>

namespace arkvel_lib::keychain {
namespace {

namespace kc = platform::keychain;

using platform::text::decode_utf8;
using platform::text::hex_value;
using platform::text::is_white_space;
using platform::text::trim_white_space;

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Lets a `unique_ptr<void>` own the root node, `plist_t` being a plain `void*`.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};

// The string elements of the array "Partitions" of the property list in `bytes`; none when the
// bytes are no property list or not a dictionary.
std::optional<std::vector<std::string>> plist_partitions(const std::string& bytes) {
  // The parser takes a 32-bit length, so a larger size would be cut by the cast below.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t parsed = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
  std::unique_ptr<void, PlistFree> root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  std::vector<std::string> names;
  plist_t partitions = plist_dict_get_item(root.get(), "Partitions");
  // An empty list, unlike none, tells `partition_strings` that the bytes were a property list, so
  // it does not go on to split the raw text.
  if (partitions == nullptr || plist_get_node_type(partitions) != PLIST_ARRAY) return names;
  for (uint32_t i = 0; i < plist_array_get_size(partitions); ++i) {
    // Nodes reached through the dictionary or the array still belong to `root` and must not be
    // freed here. The string from `plist_get_string_val` is a separate copy, hence the `free`.
    plist_t element = plist_array_get_item(partitions, i);
    if (plist_get_node_type(element) != PLIST_STRING) continue;
    char* value = nullptr;
    plist_get_string_val(element, &value);
    if (value != nullptr) {
      names.emplace_back(value);
      std::free(value);
    }
  }
  return names;
}

// The description split at white space and commas, empty pieces dropped.
std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  while (!text.empty()) {
    const auto decoded = decode_utf8(text, 0);
    const bool separator = decoded.valid && (decoded.code == U',' || is_white_space(decoded.code));
    // An invalid byte is copied as it is and advances the text by one, so the loop moves on
    // whatever the input.
    const std::size_t length = decoded.valid ? decoded.length : 1;
    if (separator) {
      // Adjacent separators add nothing: in `a, b` the comma stores `a`, the space finds an empty
      // piece, and `b` is stored after the loop.
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// The outcome of reading one item.
struct Found {
  // Already passed through `clean_token`.
  std::string key;
  // 0 when the item carries no date, which makes it older than an item with a positive one.
  double modified = 0;
};
struct Absent {};
// The item could not be used; the reason ends up in the note that `note_for` writes.
struct Skipped {
  std::string reason;
};
using ItemRead = std::variant<Found, Absent, Skipped>;

constexpr std::string_view team_missing_reason =
    "программа не подписана сертификатом команды — такой сборке ключ без окна не отдают";

// Reads one item, the first deciding step ending the read.
ItemRead read_item(kc::Backend& backend, const Identity& identity, std::string_view account) {
  // The steps go from harmless to sensitive: attributes, signature, access list, data. Keep the
  // secret last, since the earlier checks find out whether reading it would call for a window.
  const kc::ItemKey key{SERVICE, account};
  const kc::Capabilities capabilities = backend.capabilities();

  backend.set_user_interaction_allowed(false);
  kc::AttributesAnswer attributes = backend.find_attributes(key);
  if (attributes.status == kc::status::item_not_found) return Absent{};
  if (attributes.status != kc::status::success) return Skipped{describe_status(attributes.status)};
  // A success without a result is treated like a missing item.
  if (std::holds_alternative<std::monostate>(attributes.result)) return Absent{};
  const auto* found = std::get_if<kc::ItemAttributes>(&attributes.result);
  if (found == nullptr) return Skipped{"связка ключей вернула неожиданный ответ"};
  if (!found->reference) return Skipped{"связка ключей не отдала ссылку на элемент"};
  const double modified = found->modified.value_or(0);

  // These checks depend on what the backend supports: one that reports neither capability goes
  // straight from the attributes to the data.
  if (capabilities.code_signature) {
    if (!identity.code) return Skipped{"не удалось узнать подпись самой программы"};
    if (!identity.team) return Skipped{std::string(team_missing_reason)};
  }
  if (capabilities.access_lists) {
    // A returned text is the reason for refusal; none means access is allowed.
    if (auto reason = access_allows(backend, identity, *found->reference)) return Skipped{std::move(*reason)};
  }

  backend.set_user_interaction_allowed(false);
  kc::DataAnswer data = backend.read_data(key);
  // Checked again because the item may have been deleted since its attributes were read.
  if (data.status == kc::status::item_not_found) return Absent{};
  if (data.status != kc::status::success) return Skipped{describe_status(data.status)};
  if (std::holds_alternative<std::monostate>(data.result)) return Absent{};
  const auto* bytes = std::get_if<std::string>(&data.result);
  if (bytes == nullptr) return Skipped{"в элементе не данные, а что-то другое"};
  // `clean_token` would refuse such bytes too, but this gives the note a more exact reason.
  if (!platform::text::is_valid_utf8(*bytes)) return Skipped{"в элементе не текст"};
  auto cleaned = clean_token(*bytes);
  if (!cleaned) return Skipped{"в элементе нет пригодного ключа"};
  return Found{std::move(*cleaned), modified};
}

std::string note_for(std::string_view label, const ItemRead& read) {
  std::string note(label);
  if (std::holds_alternative<Found>(read)) return note + ": прочитан без окна";
  if (std::holds_alternative<Absent>(read)) return note + ": нет в связке ключей";
  return note + ": пропущен — " + std::get<Skipped>(read).reason;
}

}  // namespace

// Used both for keys read from the keychain and for keys about to be stored, so the two obey one
// rule. White space around the key is dropped, and what remains must be 1 to 4096 bytes of visible
// ASCII, codes 33 to 126. A trailing newline is therefore harmless, while a space in the middle is
// an error.
std::expected<std::string, std::string> clean_token(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::unexpected("Ключ доступа пустой");
  if (trimmed.size() > 4096) return std::unexpected("Ключ доступа слишком длинный");
  for (unsigned char byte : trimmed) {
    if (byte < 33 || byte > 126) return std::unexpected("В ключе доступа есть пробелы или недопустимые символы");
  }
  return std::string(trimmed);
}

std::string describe_status(std::int32_t status) {
  switch (status) {
    case kc::status::interaction_not_allowed:
      return "связке ключей понадобилось бы окно, а окна запрещены (код -25308)";
    // Two codes share this sentence, and the number in it tells them apart.
    case kc::status::no_default_keychain:
    case kc::status::no_such_keychain:
      return "связка ключей не найдена (код " + std::to_string(status) + ")";
    case kc::status::item_not_found:
      return "нет в связке ключей";
    case kc::status::auth_failed:
      return "связка ключей не дала доступ (код -25293)";
    case kc::status::user_canceled:
      return "действие отменено (код -128)";
    default:
      return "ошибка связки ключей, код " + std::to_string(status);
  }
}

// Accepts both forms of the description: a property list written as hex digits, or a plain list of
// names. The hex form needs an even, non-zero count of digits. Text that only looks like hex falls
// through: `6162` decodes to `ab`, which is no dictionary, so the result is the single name
// `6162`.
std::vector<std::string> partition_strings(std::string_view description) {
  const std::string_view trimmed = trim_white_space(description);
  const bool hex = !trimmed.empty() && trimmed.size() % 2 == 0 &&
                   std::ranges::all_of(trimmed, [](char c) { return hex_value(c) >= 0; });
  if (hex) {
    std::string bytes;
    bytes.reserve(trimmed.size() / 2);
    for (std::size_t i = 0; i < trimmed.size(); i += 2) {
      // Two digits make one byte: `6` and `1` give 6 * 16 + 1 = 97, the letter `a`.
      bytes.push_back(static_cast<char>(hex_value(trimmed[i]) * 16 + hex_value(trimmed[i + 1])));
    }
    if (auto names = plist_partitions(bytes)) return std::move(*names);
  }
  return split_list(trimmed);
}

// Returns none when this program may read the item without a window, otherwise the reason it may
// not. Both barriers must be passed: the partition list, when there is one, must name the
// program's team, and some decrypt entry must admit the program.
std::optional<std::string> access_allows(kc::Backend& backend, const Identity& identity, const kc::ItemRef& item) {
  kc::AccessAnswer answer = backend.copy_access(item);
  if (answer.status != kc::status::success || !answer.access) {
    return "не удалось прочитать список доступа: " + describe_status(answer.status);
  }
  const kc::Access& access = *answer.access;
  const std::string team = identity.team.value_or("");

  // A missing or empty partition list restricts nothing. A list whose entries have no contents
  // does restrict: it yields no names, so nothing can match.
  if (access.partition_id && !access.partition_id->empty()) {
    std::vector<std::string> names;
    for (const auto& entry : *access.partition_id) {
      if (!entry.contents) continue;
      // Names from all entries are pooled, and one match among them is enough.
      for (auto& name : partition_strings(entry.contents->description)) names.push_back(std::move(name));
    }
    // The whole name is compared, so a team identifier that merely begins the same way does not
    // match.
    const std::string own = "teamid:" + team;
    bool matched = false;
    for (const auto& name : names) matched = matched || name == own;
    if (!matched) {
      return "элемент закреплён за другой подписью (" + join(names, ", ") + "), а программа подписана командой " + team;
    }
  }

  if (access.decrypt) {
    // The first entry that admits the program ends the search; entries that do not fit are passed
    // over, not treated as refusals.
    for (const auto& entry : *access.decrypt) {
      if (!entry.contents) continue;
      // Such an entry would ask for a passphrase, which needs the window that is forbidden here.
      if (entry.contents->prompt_selector & kc::prompt_requires_passphrase) continue;
      // No application list at all means any program is admitted. An empty list is different: it
      // names nobody, and the loop below finds no match.
      if (!entry.contents->applications) return std::nullopt;
      for (const auto& application : *entry.contents->applications) {
        if (!application.requirement || !identity.code) continue;
        // The program's own code is tested against the requirement stored for the trusted
        // application.
        if (backend.check_validity(*identity.code, *application.requirement) == kc::status::success) {
          return std::nullopt;
        }
      }
    }
  }
  // Also reached when the item has no decrypt entries.
  return "список доступа элемента не доверяет подписи этой программы — нужно было бы окно подтверждения";
}

Identity Identity::current(kc::Backend& backend) {
  Identity identity;
  identity.code = backend.copy_self();
  // The team is asked for only when the code object was obtained, so a team is never present
  // without `code`.
  if (identity.code) identity.team = backend.signing_team(*identity.code);
  return identity;
}

Identity Identity::current() {
  kc::SecretServiceBackend backend;
  return current(backend);
}

Lookup load_token(kc::Backend& backend) {
  backend.set_user_interaction_allowed(false);
  const Identity identity = Identity::current(backend);
  Lookup lookup;

  // Both items are read even when the first yields a key, because the later date decides and the
  // notes describe both.
  ItemRead legacy = read_item(backend, identity, LEGACY_ACCOUNT);
  lookup.notes.push_back(note_for(LEGACY_LABEL, legacy));
  ItemRead app = read_item(backend, identity, APP_ACCOUNT);
  lookup.notes.push_back(note_for(APP_LABEL, app));

  // These point into `legacy` and `app`, and `choose` moves the key out of the one it takes. The
  // notes above are already written by then and do not depend on it.
  auto* legacy_found = std::get_if<Found>(&legacy);
  auto* app_found = std::get_if<Found>(&app);
  auto choose = [&](Found& found, bool from_app) {
    lookup.access_key = std::move(found.key);
    lookup.modified = found.modified;
    lookup.from_app_item = from_app;
  };
  if (legacy_found && app_found) {
    // Equal dates, and two items without dates, keep the older item.
    bool app_newer = app_found->modified > legacy_found->modified;
    app_newer ? choose(*app_found, true) : choose(*legacy_found, false);
    lookup.notes.push_back("используется: " + std::string(app_newer ? APP_LABEL : LEGACY_LABEL) +
                           " — из двух прочитанных он изменён позже");
  } else if (legacy_found || app_found) {
    legacy_found ? choose(*legacy_found, false) : choose(*app_found, true);
    lookup.notes.push_back("используется: " + std::string(legacy_found ? LEGACY_LABEL : APP_LABEL));
  } else {
    lookup.notes.emplace_back("ключ доступа не найден ни в одном элементе");
  }
  return lookup;
}

Lookup load_token() {
  kc::SecretServiceBackend backend;
  return load_token(backend);
}

std::expected<void, std::string> store_app_token(kc::Backend& backend, std::string_view text) {
  // Cleaned before the keychain is touched, so unusable text leaves the stored key as it was.
  auto cleaned = clean_token(text);
  if (!cleaned) return std::unexpected(std::move(cleaned.error()));
  backend.set_user_interaction_allowed(false);
  const kc::ItemKey key{SERVICE, APP_ACCOUNT};

  // Three ways lead on from here: success ends the call, a missing item goes straight to `add`,
  // and any other failure removes the item first so that `add` can create it afresh.
  kc::Status updated = backend.update(key, *cleaned);
  if (updated == kc::status::success) return {};
  if (updated != kc::status::item_not_found) {
    kc::Status deleted = backend.remove(key);
    // An item that is already gone is as good as one removed, so only other statuses stop the
    // replacement.
    if (deleted != kc::status::success && deleted != kc::status::item_not_found) {
      return std::unexpected("Не удалось заменить ключ в связке ключей: " + describe_status(deleted));
    }
  }
  kc::Status added = backend.add(key, *cleaned);
  if (added != kc::status::success) {
    return std::unexpected("Не удалось сохранить ключ в связке ключей: " + describe_status(added));
  }
  return {};
}

std::expected<void, std::string> store_app_token(std::string_view text) {
  kc::SecretServiceBackend backend;
  return store_app_token(backend, text);
}

// True means an item was removed and false that there was none; neither is an error. The legacy
// item stays, so `load_token` may still find a key there.
std::expected<bool, std::string> delete_app_token(kc::Backend& backend) {
  backend.set_user_interaction_allowed(false);
  kc::Status deleted = backend.remove(kc::ItemKey{SERVICE, APP_ACCOUNT});
  if (deleted == kc::status::success) return true;
  if (deleted == kc::status::item_not_found) return false;
  return std::unexpected("Не удалось удалить ключ из связки ключей: " + describe_status(deleted));
}

std::expected<bool, std::string> delete_app_token() {
  kc::SecretServiceBackend backend;
  return delete_app_token(backend);
}

// None either when the program's code object cannot be obtained or when it names no team.
std::optional<std::string> signing_team(kc::Backend& backend) { return Identity::current(backend).team; }

// Reports the same capability that makes `read_item` demand a code object and a team before it
// reads a key.
bool code_signature_checked() { return kc::SecretServiceBackend().capabilities().code_signature; }

std::optional<std::string> signing_team() {
  kc::SecretServiceBackend backend;
  return signing_team(backend);
}

}  // namespace arkvel_lib::keychain
