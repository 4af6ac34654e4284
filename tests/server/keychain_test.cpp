// The keychain module over the in-memory keychain: the look-up's notes and choice, the trust
// test, storing and deleting, and the key's form.
#include "platform/keychain/memory.h"
#include "server/keychain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace kc = platform::keychain;
namespace keychain = arkvel_lib::keychain;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Drives key look-up, storing and deleting against an in-memory keychain whose items, access
// lists, dates and failures each test sets up beforehand. Results are compared together with the
// backend's journal, which records the calls in order and so shows what was asked and what was
// left alone. Items and injected statuses must be in place before the call under test. The
// remaining tests cover the pure helpers: key cleaning, status texts and partition names. The
// look-up and store tables build a fresh backend for each case, so no failure leaks into the next
// one.
constexpr kc::ItemKey legacy_key{keychain::SERVICE, keychain::LEGACY_ACCOUNT};
constexpr kc::ItemKey app_key{keychain::SERVICE, keychain::APP_ACCOUNT};

// Both secrets begin with akv_, which lets the look-up test search the notes for that prefix and
// catch a leaked key.
const std::string legacy_secret = "akv_LEGACYlegacyLEGACYlegacyLEGACYlegacyLEGACYle";
const std::string app_secret = "akv_APPappAPPappAPPappAPPappAPPappAPPappAPPappAP";

const std::string legacy_label(keychain::LEGACY_LABEL);
const std::string app_label(keychain::APP_LABEL);

// An item the program may read: pinned to its own team, decryptable by its own code.
kc::MemoryItem readable(std::string data, std::optional<double> modified = 700000000.0) {
  kc::MemoryItem item;
  item.data = std::move(data);
  item.modified = modified;
  // The team here and the requirement "arkvel" below match the identity a new MemoryBackend
  // reports, as KeychainIdentity checks. Changing one side alone would make every item built here
  // unreadable.
  item.access.partition_id = std::vector<kc::AclEntry>{{kc::AclContents{.description = "teamid:TEAM123456"}}};
  item.access.decrypt = std::vector<kc::AclEntry>{
      {kc::AclContents{.applications = std::vector<kc::TrustedApplication>{{kc::Requirement{"arkvel"}}}}}};
  return item;
}

// Partition entries carry their team names in the description text, so that is the only field
// filled.
kc::AclEntry entry(std::string description) { return {kc::AclContents{.description = std::move(description)}}; }

// Builds an entry that trusts a fixed list of applications. A nullopt requirement becomes an
// application listed without any requirement to check.
kc::AclEntry trusting(std::vector<std::optional<std::string>> requirements, std::uint16_t prompt = 0) {
  kc::AclContents contents;
  contents.prompt_selector = prompt;
  // Makes the list present even when it stays empty. An empty list trusts nobody, whereas an
  // absent one, as in any_application, trusts everybody.
  contents.applications.emplace();
  for (auto& requirement : requirements) {
    contents.applications->push_back(
        {requirement ? std::optional<kc::Requirement>(kc::Requirement{*requirement}) : std::nullopt});
  }
  return {contents};
}

kc::AclEntry any_application(std::uint16_t prompt = 0) {
  return {kc::AclContents{.applications = std::nullopt, .prompt_selector = prompt}};
}

// An entry whose contents could not be read. The look-up has to pass over it and go on to the next
// entry.
const kc::AclEntry unreadable{std::nullopt};

std::string hex(std::string_view bytes, bool upper = false) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // Taking each byte as unsigned keeps values above 127 from becoming negative indexes. The byte
  // 0xAB gives index 10 and then 11, so "ab", or "AB" in upper case.
  for (unsigned char byte : bytes) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// A partition-list description as the keychain gives it: a hex-encoded property list.
std::string plist_description(const std::function<void(plist_t)>& fill, bool binary, bool upper = false) {
  plist_t root = plist_new_dict();
  fill(root);
  char* data = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(root, &data, &length);
  } else {
    plist_to_xml(root, &data, &length);
  }
  // Copied with an explicit length, because a binary property list may contain zero bytes, and
  // before the library's buffer is released on the next line.
  std::string bytes(data, length);
  binary ? plist_to_bin_free(data) : plist_to_xml_free(data);
  // Frees the root along with the nodes that fill attached to it, so fill must not free them
  // itself.
  plist_free(root);
  return hex(bytes, upper);
}

std::function<void(plist_t)> partitions(std::vector<std::string> names) {
  // The names are captured by copy because the returned function runs after partitions has
  // returned.
  return [names](plist_t root) {
    plist_t array = plist_new_array();
    for (const auto& name : names) plist_array_append_item(array, plist_new_string(name.c_str()));
    // A number among the names: the reader must leave it out and return the strings alone.
    plist_array_append_item(array, plist_new_uint(5));
    // The dictionary takes ownership of the array, which is released later with the root.
    plist_dict_set_item(root, "Partitions", array);
  };
}

// One look-up: the state to set up and what load_token must answer. from_app_item and modified are
// compared only when a key is expected, so cases without one leave them at their defaults.
struct LookupCase {
  std::string name;
  std::function<void(kc::MemoryBackend&)> setup;
  std::vector<std::string> notes;
  std::optional<std::string> key;
  bool from_app_item = false;
  double modified = 0;
};

// The closing note when both items could be read. If just one was readable, the note ends after
// the label.
std::string used_of_two(const std::string& label) {
  return "используется: " + label + " — из двух прочитанных он изменён позже";
}

// The three notes of a case where the legacy item is absent and the app item is refused for the
// given reason, so no key is found.
std::vector<std::string> only_app_skipped(const std::string& reason) {
  return {legacy_label + ": нет в связке ключей", app_label + ": пропущен — " + reason,
          "ключ доступа не найден ни в одном элементе"};
}

// Puts an app item with the given access and no legacy item.
std::function<void(kc::MemoryBackend&)> app_with_access(kc::Access access) {
  return [access](kc::MemoryBackend& backend) {
    kc::MemoryItem item = readable(app_secret);
    // Replaces the whole access that readable had set, so a list missing from the given access is
    // missing from the item too.
    item.access = access;
    backend.put(app_key, item);
  };
}

std::vector<std::string> only_app_read() {
  return {legacy_label + ": нет в связке ключей", app_label + ": прочитан без окна", "используется: " + app_label};
}

// One reason shared by the different ways the decrypt list can fail to let the program in: no
// list, an empty list, an unmet requirement, a password demand or a check that ends in an error.
const std::string untrusted =
    "список доступа элемента не доверяет подписи этой программы — нужно было бы окно подтверждения";

std::vector<LookupCase> lookup_cases() {
  // Has the right team but no decrypt list. The cases about the decrypt list start from this, so
  // the partition check passes and cannot be what decides them.
  const kc::Access own_partition{.partition_id = std::vector<kc::AclEntry>{entry("teamid:TEAM123456")}};
  auto with_decrypt = [&](std::vector<kc::AclEntry> entries) {
    kc::Access access = own_partition;
    access.decrypt = std::move(entries);
    return access;
  };
  // The mirror image: decryption is open to any application, so the partition list alone decides.
  // An empty list restricts nothing, while a list with entries must name the exact team;
  // teamid:TEAM1234567 does not count as TEAM123456.
  auto with_partitions = [](std::vector<kc::AclEntry> entries) {
    kc::Access access;
    access.partition_id = std::move(entries);
    access.decrypt = std::vector<kc::AclEntry>{any_application()};
    return access;
  };
  auto app_read = only_app_read();

  return {
      {"neither item",
       [](kc::MemoryBackend&) {},
       {legacy_label + ": нет в связке ключей", app_label + ": нет в связке ключей",
        "ключ доступа не найден ни в одном элементе"}},
      {"only the legacy item",
       [](kc::MemoryBackend& b) { b.put(legacy_key, readable(legacy_secret, 650000000.5)); },
       {legacy_label + ": прочитан без окна", app_label + ": нет в связке ключей", "используется: " + legacy_label},
       legacy_secret,
       false,
       650000000.5},
      {"only the app item", [](kc::MemoryBackend& b) { b.put(app_key, readable(app_secret, 700000000.0)); }, app_read,
       app_secret, true, 700000000.0},
      {"app item strictly newer",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret, 700000000.0));
         // A quarter of a second newer is enough for the app item to win.
         b.put(app_key, readable(app_secret, 700000000.25));
       },
       {legacy_label + ": прочитан без окна", app_label + ": прочитан без окна", used_of_two(app_label)},
       app_secret,
       true,
       700000000.25},
      {"equal dates keep the legacy item",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret, 700000000.0));
         // The app item has to be strictly newer, so a tie goes to the legacy item.
         b.put(app_key, readable(app_secret, 700000000.0));
       },
       {legacy_label + ": прочитан без окна", app_label + ": прочитан без окна", used_of_two(legacy_label)},
       legacy_secret,
       false,
       700000000.0},
      {"no dates keep the legacy item",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret, std::nullopt));
         // Without dates there is nothing to put the app item ahead, so the legacy one is used and
         // its date is reported as 0.
         b.put(app_key, readable(app_secret, std::nullopt));
       },
       {legacy_label + ": прочитан без окна", app_label + ": прочитан без окна", used_of_two(legacy_label)},
       legacy_secret,
       false,
       0},
      {"legacy item newer",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret, 700000001.0));
         b.put(app_key, readable(app_secret, 700000000.0));
       },
       {legacy_label + ": прочитан без окна", app_label + ": прочитан без окна", used_of_two(legacy_label)},
       legacy_secret,
       false,
       700000001.0},
      {"a skipped item leaves the other one",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret));
         // The blank inside the data makes this key unusable. Only one item is left, so the last
         // note makes no mention of a choice between two.
         b.put(app_key, readable(app_secret + " x"));
       },
       {legacy_label + ": прочитан без окна", app_label + ": пропущен — в элементе нет пригодного ключа",
        "используется: " + legacy_label},
       legacy_secret,
       false,
       700000000.0},

      // What the data holds.
      {"key followed by a line break",
       [](kc::MemoryBackend& b) { b.put(app_key, readable("  " + app_secret + "\r\n")); }, app_read, app_secret, true,
       700000000.0},
      {"blank inside the key", [](kc::MemoryBackend& b) { b.put(app_key, readable("akv_abc def")); },
       only_app_skipped("в элементе нет пригодного ключа")},
      {"only white space", [](kc::MemoryBackend& b) { b.put(app_key, readable(" \n")); },
       only_app_skipped("в элементе нет пригодного ключа")},
      {"not UTF-8", [](kc::MemoryBackend& b) { b.put(app_key, readable("akv_\xff\xfe")); },
       only_app_skipped("в элементе не текст")},
      {"data of another kind",
       [](kc::MemoryBackend& b) {
         auto item = readable(app_secret);
         // The text itself is still a good key; the kind of the answer alone causes the refusal.
         item.data_shape = kc::DataShape::other_kind;
         b.put(app_key, item);
       },
       only_app_skipped("в элементе не данные, а что-то другое")},
      {"data search without result",
       [](kc::MemoryBackend& b) {
         auto item = readable(app_secret);
         // A search that succeeds but brings nothing is treated as an absent item, not as a
         // skipped one.
         item.data_shape = kc::DataShape::no_result;
         b.put(app_key, item);
       },
       {legacy_label + ": нет в связке ключей", app_label + ": нет в связке ключей",
        "ключ доступа не найден ни в одном элементе"}},
      {"data search would need a window",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // The item passes the attribute search and the trust steps first, so this failure arises
         // only when the data is read.
         b.inject(kc::Call::read_data, -25308);
       },
       only_app_skipped("связке ключей понадобилось бы окно, а окна запрещены (код -25308)")},
      {"item gone before its data was read",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // The item disappears between the two searches. This status means not found, so the note
         // says absent although the attributes had been seen.
         b.inject(kc::Call::read_data, -25300);
       },
       {legacy_label + ": нет в связке ключей", app_label + ": нет в связке ключей",
        "ключ доступа не найден ни в одном элементе"}},

      // What the attribute search answers.
      {"no keychain",
       [](kc::MemoryBackend& b) {
         b.put(legacy_key, readable(legacy_secret));
         // Injected without an account name, so it hits the searches for both items, and the
         // legacy item is skipped even though it is there.
         b.inject(kc::Call::find_attributes, -25307);
       },
       {legacy_label + ": пропущен — связка ключей не найдена (код -25307)",
        app_label + ": пропущен — связка ключей не найдена (код -25307)",
        "ключ доступа не найден ни в одном элементе"}},
      {"unknown status", [](kc::MemoryBackend& b) { b.inject(kc::Call::find_attributes, -34018, "bearer-token-app"); },
       only_app_skipped("ошибка связки ключей, код -34018")},
      {"attribute search without result",
       [](kc::MemoryBackend& b) {
         auto item = readable(app_secret);
         item.attributes_shape = kc::AttributesShape::no_result;
         b.put(app_key, item);
       },
       {legacy_label + ": нет в связке ключей", app_label + ": нет в связке ключей",
        "ключ доступа не найден ни в одном элементе"}},
      {"attributes of another kind",
       [](kc::MemoryBackend& b) {
         auto item = readable(app_secret);
         item.attributes_shape = kc::AttributesShape::other_kind;
         b.put(app_key, item);
       },
       only_app_skipped("связка ключей вернула неожиданный ответ")},
      {"attributes without reference",
       [](kc::MemoryBackend& b) {
         auto item = readable(app_secret);
         // Attributes alone are not enough: without a reference to the item it is skipped,
         // although its data would be a valid key.
         item.attributes_shape = kc::AttributesShape::no_reference;
         b.put(app_key, item);
       },
       only_app_skipped("связка ключей не отдала ссылку на элемент")},

      // The program's own signature.
      {"no code object",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // Without its own code object the program cannot test whether the item trusts it, so the
         // item is skipped.
         b.self.code.reset();
       },
       only_app_skipped("не удалось узнать подпись самой программы")},
      {"no signing team",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // The code object is still there, which gives this case a note of its own, different from
         // the one above.
         b.self.team.reset();
       },
       only_app_skipped("программа не подписана сертификатом команды — такой сборке ключ без окна не отдают")},

      // The access object.
      {"access unreadable",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         b.inject(kc::Call::copy_access, -25293);
       },
       only_app_skipped("не удалось прочитать список доступа: связка ключей не дала доступ (код -25293)")},
      {"access success without object",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // Status 0 with no access object must not pass for success. It is reported as a failure
         // to read the access list, with code 0 in the text.
         b.inject(kc::Call::copy_access, 0);
       },
       only_app_skipped("не удалось прочитать список доступа: ошибка связки ключей, код 0")},

      // The partition list.
      {"no partition list", app_with_access(kc::Access{.decrypt = std::vector<kc::AclEntry>{any_application()}}),
       app_read, app_secret, true, 700000000.0},
      {"empty partition list", app_with_access(with_partitions({})), app_read, app_secret, true, 700000000.0},
      {"own team among plain partitions",
       app_with_access(with_partitions({unreadable, entry("apple-tool:, teamid:TEAM123456")})), app_read, app_secret,
       true, 700000000.0},
      {"own team in a hex property list",
       app_with_access(
           with_partitions({entry(plist_description(partitions({"apple:", "teamid:TEAM123456"}), false, true))})),
       app_read, app_secret, true, 700000000.0},
      {"two other partitions",
       app_with_access(with_partitions({entry("teamid:OTHER00001"), entry(" teamid:OTHER00002 ")})),
       only_app_skipped("элемент закреплён за другой подписью (teamid:OTHER00001, teamid:OTHER00002), "
                        "а программа подписана командой TEAM123456")},
      {"other partitions in a binary property list",
       app_with_access(with_partitions({entry(plist_description(partitions({"teamid:OTHER00001"}), true))})),
       only_app_skipped("элемент закреплён за другой подписью (teamid:OTHER00001), "
                        "а программа подписана командой TEAM123456")},
      {"partitions without names",
       app_with_access(with_partitions({unreadable, entry(" , "), entry(plist_description([](plist_t) {}, false))})),
       only_app_skipped("элемент закреплён за другой подписью (), а программа подписана командой TEAM123456")},
      {"team name only as prefix", app_with_access(with_partitions({entry("teamid:TEAM1234567")})),
       only_app_skipped("элемент закреплён за другой подписью (teamid:TEAM1234567), "
                        "а программа подписана командой TEAM123456")},

      // The decrypt list.
      {"no decrypt list", app_with_access(own_partition), only_app_skipped(untrusted)},
      {"entry for any application", app_with_access(with_decrypt({any_application()})), app_read, app_secret, true,
       700000000.0},
      {"entry demanding the password is passed over",
       app_with_access(with_decrypt({any_application(kc::prompt_requires_passphrase)})), only_app_skipped(untrusted)},
      {"prompt bit other than the password", app_with_access(with_decrypt({trusting({"arkvel"}, 0x0010)})), app_read,
       app_secret, true, 700000000.0},
      {"unreadable entry is passed over",
       app_with_access(with_decrypt({unreadable, trusting({"other", std::nullopt, "arkvel"})})), app_read, app_secret,
       true, 700000000.0},
      {"requirement not met", app_with_access(with_decrypt({trusting({"other"})})), only_app_skipped(untrusted)},
      {"empty application list trusts nobody", app_with_access(with_decrypt({trusting({})})),
       only_app_skipped(untrusted)},
      {"requirement check fails",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable(app_secret));
         // An error from the check counts as not trusted, the same as an unmet requirement. The
         // item would be readable without this injection.
         b.inject(kc::Call::check_validity, -67062);
       },
       only_app_skipped(untrusted)},
  };
}

TEST(KeychainLookup, NotesChoiceAndKey) {
  for (const auto& c : lookup_cases()) {
    SCOPED_TRACE(c.name);
    kc::MemoryBackend backend;
    c.setup(backend);
    keychain::Lookup lookup = keychain::load_token(backend);
    // The order matters: the legacy item's note, the app item's note, then the result.
    EXPECT_THAT(lookup.notes, ElementsAreArray(c.notes));
    EXPECT_EQ(lookup.access_key, c.key);
    if (c.key) {
      EXPECT_EQ(lookup.from_app_item, c.from_app_item);
      EXPECT_DOUBLE_EQ(lookup.modified, c.modified);
    }
    for (const auto& note : lookup.notes) {
      // Holds for refused data as well, for example "akv_abc def": a note may say why an item was
      // skipped but must not quote what it held.
      EXPECT_EQ(note.find("akv_"), std::string::npos) << note;
    }
  }
}

// Every search is preceded by switching keychain windows off; the first switch comes before
// anything else, and an absent item never gets its signature or access list examined.
TEST(KeychainLookup, ForbidsWindowsBeforeEverySearch) {
  kc::MemoryBackend backend;
  backend.put(app_key, readable(app_secret));
  keychain::load_token(backend);
  const auto& journal = backend.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "set_interaction off");
  // The look-up leaves windows switched off when it returns and does not restore the earlier
  // setting.
  EXPECT_FALSE(backend.interaction_allowed());
  int searches = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].starts_with("find_attributes") || journal[i].starts_with("read_data")) {
      ++searches;
      // Protects the access to the preceding entry below.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(journal[i - 1], "set_interaction off") << journal[i];
    }
  }
  // The absent legacy item costs one search, the readable app item two. The exact count also keeps
  // the loop from passing because it matched nothing.
  EXPECT_EQ(searches, 3);  // legacy attributes; app attributes and data
  EXPECT_THAT(journal, ::testing::Contains("copy_access bearer-token-app"));
  // Contains compares whole entries, so the app item's "copy_access bearer-token-app" does not
  // match this shorter text.
  EXPECT_THAT(journal, ::testing::Not(::testing::Contains("copy_access bearer-token")));
}

TEST(KeychainLookup, NeitherItemExaminesNoSignature) {
  kc::MemoryBackend backend;
  keychain::load_token(backend);
  // The program's own identity is read once, before both searches. With neither item present, no
  // access list is copied, no requirement checked and no data read.
  EXPECT_THAT(backend.journal(),
              ElementsAre("set_interaction off", "copy_self", "signing_team", "set_interaction off",
                          "find_attributes bearer-token", "set_interaction off", "find_attributes bearer-token-app"));
}

// A backend without code signature and access lists (the Secret Service) reads straight from the
// attributes to the data.
TEST(KeychainLookup, BackendWithoutSignatureSkipsTrustSteps) {
  // Empty capabilities tell the look-up that signatures and access lists do not exist here. Code
  // and team are cleared as well; with a backend that has signatures, that state would get the
  // item skipped.
  kc::MemoryBackend backend(kc::Capabilities{});
  backend.self.code.reset();
  backend.self.team.reset();
  kc::MemoryItem item;
  item.data = app_secret;
  backend.put(app_key, item);
  keychain::Lookup lookup = keychain::load_token(backend);
  EXPECT_EQ(lookup.access_key, app_secret);
  EXPECT_THAT(lookup.notes, ElementsAreArray(only_app_read()));
  for (const auto& call : backend.journal()) {
    EXPECT_FALSE(call.starts_with("copy_access") || call.starts_with("check_validity")) << call;
  }
}

TEST(KeychainStore, UpdatesTheAppItemInPlace) {
  kc::MemoryBackend backend;
  kc::MemoryItem existing = readable("akv_old");
  // readable gives the item one decrypt entry and this adds a second. Finding two after the store
  // shows that the item was updated and not deleted and created anew, which would have lost its
  // access list.
  existing.access.decrypt->push_back(any_application(kc::prompt_requires_passphrase));  // marks this very item
  backend.put(app_key, existing);
  backend.put(legacy_key, readable(legacy_secret));
  backend.now = 760000000.0;

  // The tab and the line break are trimmed before storing, so the data is later compared with the
  // bare key.
  ASSERT_TRUE(keychain::store_app_token(backend, "\t" + app_secret + "\n"));
  // A successful update is the whole job: nothing is searched, removed or added, and the legacy
  // item is not touched.
  EXPECT_THAT(backend.journal(), ElementsAre("set_interaction off", "update bearer-token-app"));
  const kc::MemoryItem* stored = backend.item(app_key);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->data, app_secret);
  // The update takes its date from backend.now. That makes the app item newer than the legacy one,
  // 760000000 against 700000000, so the look-up below prefers it.
  EXPECT_EQ(stored->modified, 760000000.0);
  EXPECT_EQ(stored->access.decrypt->size(), 2u);
  EXPECT_EQ(backend.item(legacy_key)->data, legacy_secret);

  keychain::Lookup lookup = keychain::load_token(backend);
  EXPECT_EQ(lookup.access_key, app_secret);
  EXPECT_TRUE(lookup.from_app_item);
}

TEST(KeychainStore, AddsTheAppItemBesideTheLegacyOne) {
  kc::MemoryBackend backend;
  backend.put(legacy_key, readable(legacy_secret, 700000000.0));
  backend.now = 760000000.0;

  ASSERT_TRUE(keychain::store_app_token(backend, app_secret));
  // Storing tries the update first. Only when that finds no item does it add one, without a delete
  // in between.
  EXPECT_THAT(backend.journal(), ElementsAre("set_interaction off", "update bearer-token-app", "add bearer-token-app"));
  EXPECT_EQ(backend.item(legacy_key)->data, legacy_secret);
  ASSERT_NE(backend.item(app_key), nullptr);

  // The item the program adds is one it can read back without a window.
  keychain::Lookup lookup = keychain::load_token(backend);
  EXPECT_EQ(lookup.access_key, app_secret);
  EXPECT_TRUE(lookup.from_app_item);
  EXPECT_EQ(lookup.notes.back(), used_of_two(app_label));
}

// One failing store. journal leaves out the opening "set_interaction off", which the test puts in
// front; an empty error means the store succeeds in the end; item_left tells whether an app item
// exists afterwards.
struct StoreFailureCase {
  std::string name;
  std::function<void(kc::MemoryBackend&)> setup;
  std::vector<std::string> journal;
  std::optional<std::string> error;
  bool item_left;
};

TEST(KeychainStore, FailedUpdateDeletesAndAdds) {
  // An update that fails for another reason than a missing item leads to a delete and then an add.
  // Finding nothing to delete is no error and the add still follows.
  const std::vector<StoreFailureCase> cases = {
      {"update refused, delete and add succeed",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable("akv_old"));
         b.inject(kc::Call::update, -25293);
       },
       {"update bearer-token-app", "remove bearer-token-app", "add bearer-token-app"},
       std::nullopt,
       true},
      {"update refused, nothing to delete",
       [](kc::MemoryBackend& b) { b.inject(kc::Call::update, -25293); },
       {"update bearer-token-app", "remove bearer-token-app", "add bearer-token-app"},
       std::nullopt,
       true},
      {"delete refused",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable("akv_old"));
         b.inject(kc::Call::update, -25308);
         // A refused delete ends the attempt before any add, so the old item is still in place.
         b.inject(kc::Call::remove, -25308);
       },
       {"update bearer-token-app", "remove bearer-token-app"},
       "Не удалось заменить ключ в связке ключей: связке ключей понадобилось бы окно, а окна запрещены (код -25308)",
       true},
      {"add refused after delete",
       [](kc::MemoryBackend& b) {
         b.put(app_key, readable("akv_old"));
         b.inject(kc::Call::update, -25293);
         // By now the old item has been deleted, so a failing add leaves no app item at all. The
         // error text speaks of saving here and of replacing when the delete was refused.
         b.inject(kc::Call::add, -25307);
       },
       {"update bearer-token-app", "remove bearer-token-app", "add bearer-token-app"},
       "Не удалось сохранить ключ в связке ключей: связка ключей не найдена (код -25307)",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kc::MemoryBackend backend;
    c.setup(backend);
    auto stored = keychain::store_app_token(backend, app_secret);
    std::vector<std::string> expected = {"set_interaction off"};
    expected.insert(expected.end(), c.journal.begin(), c.journal.end());
    EXPECT_THAT(backend.journal(), ElementsAreArray(expected));
    if (c.error) {
      ASSERT_FALSE(stored);
      EXPECT_EQ(stored.error(), *c.error);
    } else {
      EXPECT_TRUE(stored);
    }
    EXPECT_EQ(backend.item(app_key) != nullptr, c.item_left);
  }
}

TEST(KeychainStore, RefusedKeyTouchesNothing) {
  kc::MemoryBackend backend;
  auto stored = keychain::store_app_token(backend, "   ");
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "Ключ доступа пустой");
  // The key is checked before the keychain is used, so a refused one does not even cause the call
  // that switches windows off.
  EXPECT_THAT(backend.journal(), IsEmpty());
}

TEST(KeychainDelete, AnswersWhetherTheItemExisted) {
  kc::MemoryBackend backend;
  backend.put(app_key, readable(app_secret));
  backend.put(legacy_key, readable(legacy_secret));
  EXPECT_EQ(keychain::delete_app_token(backend), true);
  // Deleting an absent item is an answer and not an error: the result holds false.
  EXPECT_EQ(keychain::delete_app_token(backend), false);
  EXPECT_NE(backend.item(legacy_key), nullptr);
  EXPECT_THAT(backend.journal(), ElementsAre("set_interaction off", "remove bearer-token-app", "set_interaction off",
                                             "remove bearer-token-app"));

  // The item is already gone, but the injected status comes first. Any such status other than not
  // found must surface as an error, not as false.
  backend.inject(kc::Call::remove, -25308);
  auto refused = keychain::delete_app_token(backend);
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "Не удалось удалить ключ из связки ключей: связке ключей понадобилось бы окно, а окна запрещены (код -25308)");
}

TEST(KeychainCleanToken, LengthBeforeCharacters) {
  struct Case {
    std::string input;
    std::expected<std::string, std::string> expected;
  };
  const std::string printable4096(4096, 'k');
  // Breaks two rules at once, too long and a blank in the middle. The length error is expected,
  // which fixes the order of the two checks.
  std::string long_with_blank(5000, 'k');
  long_with_blank[2500] = ' ';
  // White space at the ends, including U+00A0 and U+3000, is trimmed before the length is
  // measured: 4096 characters with a blank and a line break around them pass, 4097 without any do
  // not. The case with a zero byte gives its length, 6, because the string would otherwise end
  // after "akv_".
  const std::vector<Case> cases = {
      {"", std::unexpected("Ключ доступа пустой")},
      {"   ", std::unexpected("Ключ доступа пустой")},
      {"\xC2\xA0\xE3\x80\x80\n", std::unexpected("Ключ доступа пустой")},
      {printable4096, printable4096},
      {" " + printable4096 + "\n", printable4096},
      {printable4096 + "k", std::unexpected("Ключ доступа слишком длинный")},
      {long_with_blank, std::unexpected("Ключ доступа слишком длинный")},
      {"akv_ключ", std::unexpected("В ключе доступа есть пробелы или недопустимые символы")},
      {"akv_a b", std::unexpected("В ключе доступа есть пробелы или недопустимые символы")},
      {"akv_a\x7f", std::unexpected("В ключе доступа есть пробелы или недопустимые символы")},
      {std::string("akv_\0x", 6), std::unexpected("В ключе доступа есть пробелы или недопустимые символы")},
      {"\xE2\x80\x83\t akv_!~\r\n\xE2\x80\xA8", "akv_!~"},
      // U+200B is not white space: it stays and is refused.
      {"akv_x\xE2\x80\x8B", std::unexpected("В ключе доступа есть пробелы или недопустимые символы")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(keychain::clean_token(c.input), c.expected);
  }
}

TEST(KeychainDescribeStatus, Table) {
  // Two statuses share the text for a missing keychain and differ only in the code shown. Not
  // found is the one text without a code, since the look-up uses it as a plain note. Unlisted
  // numbers, 0 among them, get the general text.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {-25308, "связке ключей понадобилось бы окно, а окна запрещены (код -25308)"},
      {-25307, "связка ключей не найдена (код -25307)"},
      {-25294, "связка ключей не найдена (код -25294)"},
      {-25300, "нет в связке ключей"},
      {-25293, "связка ключей не дала доступ (код -25293)"},
      {-128, "действие отменено (код -128)"},
      {0, "ошибка связки ключей, код 0"},
      {-25299, "ошибка связки ключей, код -25299"},
      {42, "ошибка связки ключей, код 42"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(keychain::describe_status(status), text) << status;
}

TEST(KeychainPartitionStrings, HexPropertyListOrPlainList) {
  struct Case {
    std::string name;
    std::string description;
    std::vector<std::string> expected;
  };
  // A valid property list whose root is an array instead of a dictionary. It is built by hand
  // because plist_description always starts from a dictionary.
  const std::string array_root = [] {
    plist_t root = plist_new_array();
    plist_array_append_item(root, plist_new_string("teamid:X"));
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &data, &length);
    std::string bytes(data, length);
    plist_to_xml_free(data);
    plist_free(root);
    return hex(bytes);
  }();
  // Hex that decodes to a dictionary is answered from its Partitions array, and with no such array
  // the result is empty. Everything else is split as plain text at commas and white space; hex
  // holds neither, so array_root and "abcdef0123" come back whole as a single name.
  const std::vector<Case> cases = {
      {"plain list", "teamid:A, teamid:B", {"teamid:A", "teamid:B"}},
      {"plain list with odd separators", " \tteamid:A,,teamid:B\n apple: ,", {"teamid:A", "teamid:B", "apple:"}},
      {"empty", "  ", {}},
      {"XML property list, strings only",
       "  " + plist_description(partitions({"teamid:X", "apple:"}), false) + "\n",
       {"teamid:X", "apple:"}},
      {"binary property list, upper-case hex", plist_description(partitions({"teamid:Y"}), true, true), {"teamid:Y"}},
      {"dictionary without Partitions", plist_description([](plist_t) {}, false), {}},
      {"Partitions not an array",
       plist_description([](plist_t root) { plist_dict_set_item(root, "Partitions", plist_new_string("teamid:Z")); },
                         true),
       {}},
      {"property list that is not a dictionary", array_root, {array_root}},
      {"hex that is no property list", "abcdef0123", {"abcdef0123"}},
      {"odd number of hex digits", "abc", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(keychain::partition_strings(c.description), ElementsAreArray(c.expected));
  }
}

TEST(KeychainIdentity, CurrentAndSigningTeam) {
  kc::MemoryBackend backend;
  keychain::Identity identity = keychain::Identity::current(backend);
  ASSERT_TRUE(identity.code);
  EXPECT_EQ(identity.code->id, "arkvel");
  EXPECT_EQ(identity.team, "TEAM123456");
  EXPECT_EQ(keychain::signing_team(backend), "TEAM123456");

  backend.self.team.reset();
  EXPECT_EQ(keychain::signing_team(backend), std::nullopt);

  // The team is put back so that the missing team below can only come from the missing code
  // object.
  backend.self.team = "TEAM123456";
  backend.self.code.reset();
  // Drops the calls made so far, leaving just those of the next current().
  backend.clear_journal();
  identity = keychain::Identity::current(backend);
  EXPECT_FALSE(identity.code);
  EXPECT_FALSE(identity.team);
  // Without a code object the backend is not asked for the signing team at all.
  EXPECT_THAT(backend.journal(), ElementsAre("copy_self"));
}

}  // namespace
