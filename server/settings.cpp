/*
 * Keeps the program's settings in one JSON file: the server address, an install identifier and a
 * signed-out flag. Loading runs through read_regular and parse_file into StrictReader, and
 * load_base_url returns a stored address only if validate_base_url accepts it. Changes go through
 * update_file, which reads the record afresh, applies a callback and swaps in a new file under one
 * process-wide lock. load_base_url may itself store an address found in an older property list, so
 * the other writers call it before they enter update_file.
 */
#include "server/settings.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "platform/text/white_space.h"
#include "platform/url/url.h"

namespace arkvel_lib::settings {

namespace {

// wrap compares against this text to recognise the failure, so update_file must return it
// unchanged.
constexpr std::string_view kNoHome = "Не найдена домашняя папка";
constexpr std::string_view kLegacyKey = "Arkvel.serverBaseURL";
// The platform's word for "this Mac" on Linux; the rest of the sentence is the product's.
constexpr std::string_view kThisComputer = "на этом компьютере";

// `text` must contain "{}"; without it find gives npos and replace throws. Only the first pair of
// braces is filled.
std::string with_value(std::string_view text, std::string_view value) {
  std::string out(text);
  out.replace(out.find("{}"), 2, value);
  return out;
}

// --- Server address rules -------------------------------------------------------

bool trusted_host(const platform::url::Host& host) {
  using platform::url::HostKind;
  switch (host.kind) {
    case HostKind::Domain:
      // The strict size test demands a name in front of the suffix, so the bare suffix is refused.
      return host.text == "localhost" ||
             (host.text.size() > kTailnetSuffix.size() && host.text.ends_with(kTailnetSuffix));
    case HostKind::Ipv4: {
      const unsigned first = host.ipv4 >> 24, second = (host.ipv4 >> 16) & 0xFF;
      return host.ipv4 == 0x7F000001u || (first == 100 && second >= 64 && second <= 127);
    }
    case HostKind::Ipv6: {
      const auto& a = host.ipv6;
      const bool loopback =
          a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0 && a[4] == 0 && a[5] == 0 && a[6] == 0 && a[7] == 1;
      // Compares the first 48 bits, so the accepted range is fd7a:115c:a1e0::/48 besides ::1.
      return loopback || (a[0] == 0xfd7a && a[1] == 0x115c && a[2] == 0xa1e0);
    }
    default:
      return false;
  }
}

// --- Strict reader --------------------------------------------------------------

using Json = nlohmann::json;

// Builds the record straight from parser events so that duplicate keys, which a
// document model would silently merge, can be refused.
class StrictReader : public nlohmann::json_sax<Json> {
public:
  SettingsFile file;

  bool null() override { return scalar(Kind::Null); }
  bool boolean(bool v) override {
    // The depth test keeps a "signedOut" inside some nested object from being taken for the
    // setting.
    if (depth_ == 1 && key_ == "signedOut") {
      file.signed_out = v;
      return true;
    }
    return scalar(Kind::Other);
  }
  bool number_integer(number_integer_t) override { return scalar(Kind::Other); }
  bool number_unsigned(number_unsigned_t) override { return scalar(Kind::Other); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Kind::Other); }
  bool string(string_t& v) override {
    if (depth_ == 1 && key_ == "baseUrl") {
      file.base_url = v;
      return true;
    }
    if (depth_ == 1 && key_ == "installId") {
      file.install_id = v;
      return true;
    }
    // Also reached by a string under "signedOut", which scalar refuses; strings under unknown keys
    // are skipped.
    return scalar(Kind::Other);
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      // Returning false stops the parser, so one repeated key at the top level makes the whole
      // text invalid. Keys deeper down are not recorded, since nothing is read from them.
      if (!seen_.insert(k).second) return false;
      key_ = k;
    }
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
  enum class Kind { Null, Other };

  bool known_key() const { return key_ == "baseUrl" || key_ == "installId" || key_ == "signedOut"; }

  // A value that is not a string or boolean where one of the three keys stands.
  bool scalar(Kind kind) {
    if (depth_ == 0) return false;  // the text must be an object
    // Values under unknown keys, at whatever depth, are passed over, so a file with additional
    // settings still loads.
    if (depth_ > 1 || !known_key()) return true;
    // Null for the address or the identifier means absent. Null for "signedOut" falls through and
    // is refused, because a plain bool has no absent state.
    if (kind == Kind::Null && key_ != "signedOut") {
      (key_ == "baseUrl" ? file.base_url : file.install_id).reset();
      return true;
    }
    return false;
  }
  bool open(bool object) {
    // The outermost value must be an object, so a top-level array ends the parse.
    if (depth_ == 0 && !object) return false;
    // None of the three settings holds an object or array. Under other keys the subtree is entered
    // and ignored.
    if (depth_ == 1 && known_key()) return false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  // 0 before the outer object, 1 directly inside it, more within nested values.
  int depth_ = 0;
  // The latest key at depth 1; nested keys leave it alone.
  std::string key_;
  std::set<std::string> seen_;
};

// --- File helpers ---------------------------------------------------------------

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives up ownership, so the destructor does not close the number a second time.
  int release() { return std::exchange(fd, -1); }
};

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

struct PlistDeleter {
  void operator()(void* p) const { plist_free(p); }
};

std::optional<std::filesystem::path> home() {
  const char* value = std::getenv("HOME");
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  // An empty HOME is refused here too, as an empty path is not absolute.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// A settings file is a few hundred bytes; the cap keeps a wrong file from filling memory.
constexpr std::size_t kSettingsCap = 1u << 20;

// Writes `text` to `tmp`, flushes it to disk and renames it onto `target`. On failure
// the temporary file is removed and the system's text returned.
std::expected<void, std::string> replace_file(const std::filesystem::path& tmp, const std::filesystem::path& target,
                                              std::string_view text) {
  // Holds the first failure; later steps are skipped or leave it as it is, so the returned text
  // names the original cause.
  int err = 0;
  {
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.fd < 0) return std::unexpected(errno_text(errno));  // nothing was created
    std::size_t done = 0;
    while (done < text.size() && err == 0) {
      const ssize_t n = ::write(fd.fd, text.data() + done, text.size() - done);
      // write may take only part of the text, so `done` advances by what was accepted. An
      // interrupted call adds nothing and is simply repeated.
      if (n < 0 && errno != EINTR) err = errno;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the settings
    // name on an incomplete file.
    if (err == 0 && ::fsync(fd.fd) != 0) err = errno;
    // Closed by hand because close can report a late write error, which the destructor would drop.
    if (::close(fd.release()) != 0 && err == 0) err = errno;
  }
  // rename swaps the name in one step, so a reader opens either the old file or the complete new
  // one.
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return std::unexpected(errno_text(err));
  }
  return {};
}

std::optional<std::string> legacy_address() {
  const auto dir = home();
  if (!dir) return std::nullopt;
  const auto path = *dir / "Library" / "Preferences" / (std::string(config::identifier) + ".plist");
  // Preference lists are small; the cap also keeps the reader's 32-bit length valid.
  const auto read = read_regular(path, 16u << 20);
  // Three separate cases: the read failed, there is no file, or the file is empty.
  if (!read || !*read || (*read)->empty()) return std::nullopt;
  const std::string& data = **read;
  plist_t raw = nullptr;
  plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &raw);
  // Owns the whole tree. The item fetched from the dictionary below belongs to it and must not be
  // freed on its own.
  const std::unique_ptr<void, PlistDeleter> root(raw);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  plist_t item = plist_dict_get_item(root.get(), std::string(kLegacyKey).c_str());
  if (item == nullptr || plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
  char* value = nullptr;
  plist_get_string_val(item, &value);
  // The library hands out an allocated copy of the string, which the caller releases with free.
  const std::unique_ptr<char, FreeDeleter> owned(value);
  if (!owned) return std::nullopt;
  // The old value must meet the same rules as a new one, and the tidied form is what gets
  // returned.
  auto valid = validate_base_url(owned.get());
  if (!valid) return std::nullopt;
  return *valid;
}

std::string wrap(std::string_view sentence, const std::string& inner) {
  // A missing home folder is already a full sentence and passes unchanged; other causes are set
  // into `sentence` at its "{}".
  return inner == kNoHome ? inner : with_value(sentence, inner);
}

// The address repair of the writers other than save_base_url: a missing or refused
// stored address is replaced with the one load_base_url found before the write.
void repair_address(SettingsFile& record, const std::string& loaded) {
  // An accepted address is left exactly as stored, not rewritten in its tidied form.
  if (!record.base_url || !validate_base_url(*record.base_url)) record.base_url = loaded;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_regular(const std::filesystem::path& path,
                                                                    std::size_t limit) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. Both matter because the file type is known only
  // after opening.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.fd < 0) {
    // A missing file is a success without text, which lets update_file start a new record yet stop
    // at other read errors.
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(errno_text(errno));
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // name is replaced meanwhile.
  if (::fstat(fd.fd, &info) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected("это не обычный файл");
  const auto too_large = [] { return std::unexpected("файл слишком большой"); };
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return too_large();
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_text(errno));
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // The size from fstat can be outdated when the file grows during reading, so the cap is
    // applied to the bytes actually read.
    if (text.size() > limit) return too_large();
  }
  return text;
}

std::string default_base_url() { return "https://" + std::string(kControlHost); }

std::expected<std::string, std::string> validate_base_url(std::string_view text) {
  const auto trimmed = platform::text::trim_white_space(text);
  if (trimmed.empty()) return std::unexpected("Укажите адрес сервера");
  const auto url = platform::url::parse(trimmed);
  if (!url) return std::unexpected("Не удалось разобрать адрес сервера");
  if (url->scheme != "http" && url->scheme != "https")
    return std::unexpected("Адрес сервера должен начинаться с http:// или https://");
  if (!url->username.empty() || !url->password.empty() || url->query || url->fragment)
    return std::unexpected("В адресе сервера не должно быть логина, параметров и «#»");
  const auto& host = *url->host;  // special URLs always have a host
  // The control host has stricter rules than the others: https only and no port. Local and tailnet
  // hosts may use http and a port.
  if (host.kind == platform::url::HostKind::Domain && host.text == kControlHost) {
    if (url->scheme != "https") return std::unexpected(with_value("К {} — только по https://", kControlHost));
    if (url->port) return std::unexpected(with_value("У {} порт не указывается", kControlHost));
  } else if (!trusted_host(host)) {
    return std::unexpected("Сервер должен быть " + std::string(kControlHost) + ", " + std::string(kThisComputer) +
                           " или в Tailscale");
  }
  // Trailing slashes go so that a path such as "/v1/…" can be appended directly: "/a//" becomes
  // "/a", and "/" becomes nothing.
  std::string path = url->path;
  while (path.ends_with('/')) path.pop_back();
  return platform::url::serialize(platform::url::origin(*url)) + path;
}

std::optional<std::filesystem::path> settings_path() {
  const auto dir = home();
  if (!dir) return std::nullopt;
  // The application-support folder of this platform: XDG's configuration folder.
  std::filesystem::path config_dir = *dir / ".config";
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and ~/.config stays in force.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute())
    config_dir = xdg;
  return config_dir / config::identifier / "settings.json";
}

std::optional<SettingsFile> parse_file(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;  // a byte-order mark is not JSON
  // The JSON reader takes a NUL byte for the end of the text and would miss what follows;
  // JSON text never holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  StrictReader reader;
  // The last argument is strict mode: text after the closing brace makes the parse fail.
  if (!Json::sax_parse(text, &reader, Json::input_format_t::json, true)) return std::nullopt;
  return std::move(reader.file);
}

// Missing, unreadable and invalid files all give nothing here. update_file needs to tell them
// apart and so calls read_regular itself.
std::optional<SettingsFile> read_file(const std::filesystem::path& path) {
  const auto text = read_regular(path, kSettingsCap);
  if (!text || !*text) return std::nullopt;
  return parse_file(**text);
}

// Absent fields and a false flag are left out, which parses back to the same record.
std::string serialize(const SettingsFile& file) {
  std::vector<std::string> lines;
  // dump adds the quotes and escapes the text.
  if (file.base_url) lines.push_back("  \"baseUrl\": " + Json(*file.base_url).dump());
  if (file.install_id) lines.push_back("  \"installId\": " + Json(*file.install_id).dump());
  if (file.signed_out) lines.push_back("  \"signedOut\": true");
  if (lines.empty()) return "{}";
  std::string out = "{\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    // Every line but the last gets a comma, as JSON allows none before the closing brace.
    out += i + 1 < lines.size() ? ",\n" : "\n";
  }
  out += "}";
  return out;
}

std::expected<void, std::string> update_file(const std::function<void(SettingsFile&)>& change) {
  const auto path = settings_path();
  if (!path) return std::unexpected(std::string(kNoHome));
  const auto folder = path->parent_path();
  if (folder.empty()) return std::unexpected("не найдена папка настроек");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("не удалось создать папку настроек: " + ec.message());

  // Writers in this process take turns, so two changes never overwrite each other.
  static std::mutex writers;
  // Held from the read to the rename, and `change` runs under it. The mutex is not recursive, so a
  // callback must not reach update_file again, not even through load_base_url.
  const std::lock_guard guard(writers);
  // Only text that does not parse counts as an empty record: a file that exists but cannot
  // be read is left alone, or its address and identifier would be lost.
  const auto current = read_regular(*path, kSettingsCap);
  if (!current) return std::unexpected("не удалось прочитать файл настроек: " + current.error());
  SettingsFile record = (*current ? parse_file(**current) : std::nullopt).value_or(SettingsFile{});
  change(record);
  std::string text;
  // dump throws on a string that is not valid UTF-8. Nothing has been written at this point, so
  // the old file stays.
  try {
    text = serialize(record);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  // Numbers the temporary files; with the process id it keeps every writer apart.
  static std::atomic<std::uint64_t> writes{0};
  const auto n = writes.fetch_add(1);
  // The temporary file lies in the same folder as its target because rename cannot cross file
  // systems.
  const auto tmp = folder / (".settings.json." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
  return replace_file(tmp, *path, text);
}

std::string load_base_url() {
  const auto path = settings_path();
  if (!path) return default_base_url();
  if (const auto file = read_file(*path); file && file->base_url) {
    if (auto valid = validate_base_url(*file->base_url)) return *valid;
  }
  // The older property list is consulted only while stat finds no settings file. A file that
  // exists but holds a refused address leads to the default instead.
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) {
    if (auto legacy = legacy_address()) {
      (void)save_base_url(*legacy);  // a failure to store is not the caller's concern
      return *legacy;
    }
  }
  return default_base_url();
}

std::expected<void, std::string> save_base_url(std::string_view url) {
  // Stores the text as given; the address rules are applied when load_base_url reads it back.
  auto done = update_file([url](SettingsFile& f) { f.base_url = std::string(url); });
  if (!done) return std::unexpected(wrap("Не удалось сохранить адрес сервера: {}", done.error()));
  return {};
}

bool load_signed_out() {
  const auto path = settings_path();
  if (!path) return false;
  const auto file = read_file(*path);
  // Without a readable, valid file the user counts as signed in.
  return file && file->signed_out;
}

std::expected<void, std::string> save_signed_out(bool value) {
  // Must come before update_file: load_base_url can store an old address through save_base_url,
  // which takes the same lock.
  const std::string loaded = load_base_url();
  auto done = update_file([&](SettingsFile& f) {
    repair_address(f, loaded);
    f.signed_out = value;
  });
  if (!done) return std::unexpected(wrap("Не удалось сохранить настройки: {}", done.error()));
  return {};
}

// Accepts only the form new_install_id writes: 36 characters, lower-case hex digits and four
// dashes. Upper-case digits are refused.
bool is_install_id(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Position 14 is the UUID version, 4 for random ones. Position 19 carries the variant in its top
  // two bits, 10, which leaves 8, 9, a or b.
  return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'a' || s[19] == 'b');
}

std::expected<std::string, std::string> new_install_id() {
  const auto fail = [](const std::string& why) { return std::unexpected("нет случайных байт для install_id: " + why); };
  Fd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return fail(errno_text(errno));
  unsigned char bytes[16];
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = ::read(fd.fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_text(errno));
    if (n == 0) return fail("unexpected end of file");
    got += static_cast<std::size_t>(n);
  }
  // Puts 4 in the upper half and keeps the random lower half: 0xAB becomes 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // Sets the top two bits to 10 and keeps the other six: 0xFF becomes 0xBF, 0x05 becomes 0x85.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    // Indexes count bytes, two digits each: the dash before byte 4 lands at position 8, the one
    // before byte 6 at 13, since one dash already stands.
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[bytes[i] >> 4]);
    id.push_back(kHex[bytes[i] & 15]);
  }
  return id;
}

std::expected<std::string, std::string> ensure_install_id() {
  const auto path = settings_path();
  if (!path) return std::unexpected(std::string(kNoHome));
  const std::string loaded = load_base_url();
  // A valid stored identifier is returned without a write. A missing or malformed one is replaced
  // below.
  if (const auto file = read_file(*path); file && file->install_id && is_install_id(*file->install_id))
    return *file->install_id;
  auto id = new_install_id();
  if (!id) return id;
  auto done = update_file([&](SettingsFile& f) {
    repair_address(f, loaded);
    f.install_id = *id;
  });
  // The new identifier is returned only once it is stored; otherwise the next call would answer a
  // different one.
  if (!done) return std::unexpected(wrap("Не удалось сохранить install_id: {}", done.error()));
  return id;
}

}  // namespace arkvel_lib::settings
