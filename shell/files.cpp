#include "shell/files.h"

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "server/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace arkvel_lib::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTitleChars = 120;
constexpr std::string_view kPartSuffix = ".arkvel-part";

std::string os_error(int err) { return std::system_category().message(err); }

using platform::text::is_white_space;

// Unicode category Cc.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Marks and overrides that change the direction text is shown in: in a file name they make
// "\u202Eslx.exe" look like "exe.xls" in a file manager.
bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

void trim(std::u32string& s) { s = std::u32string(platform::text::trim_white_space(s)); }

// ---- names --------------------------------------------------------------------------------

std::uint64_t wall_nanos() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

// Writes all of `bytes`; answers the error, 0 when none.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

// ---- user-dirs.dirs -----------------------------------------------------------------------

// Lexically normal, without a trailing "/".
fs::path normal(const fs::path& p) {
  fs::path n = p.lexically_normal();
  if (!n.has_filename() && n != n.root_path()) n = n.parent_path();
  return n;
}

// The folder that an XDG_DOWNLOAD_DIR line names: "$HOME/…" or an absolute path in double
// quotes, backslash escaping the next character. None for anything else, and for the home
// folder itself ("$HOME/" is how that configuration switches a folder off).
std::optional<fs::path> download_dir_entry(std::string_view line, const fs::path& home) {
  auto skip_blanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  static constexpr std::string_view key = "XDG_DOWNLOAD_DIR";
  if (!line.starts_with(key)) return std::nullopt;
  line.remove_prefix(key.size());
  skip_blanks();
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value.push_back(line[i]);
  }
  if (!closed || value.find('\0') != std::string::npos) return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  fs::path dir;
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    dir = home / value.substr(std::min<std::size_t>(value.size(), 6));
  } else if (value.starts_with('/')) {
    dir = value;
  } else {
    return std::nullopt;
  }
  dir = normal(dir);
  if (dir == normal(home) || dir == dir.root_path()) return std::nullopt;
  return dir;
}

// The configuration is a dozen lines; anything much larger is not one.
constexpr std::size_t kUserDirsCap = 64 * 1024;

// Read only when it is a regular file of a sane size, as the settings file is: a FIFO or a
// device in its place must not hold the caller, and whatever cannot be read counts as absent.
std::optional<fs::path> configured_downloads(const fs::path& home) {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  fs::path config = config_home && config_home[0] == '/' ? fs::path(config_home) : home / ".config";
  auto text = settings::read_regular(config / "user-dirs.dirs", kUserDirsCap);
  if (!text || !*text) return std::nullopt;
  std::optional<fs::path> found;
  std::string_view rest = **text;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (auto dir = download_dir_entry(line, home)) found = std::move(dir);  // the last line counts
  }
  return found;
}

// ---- export_save_local arguments ----------------------------------------------------------

const char* json_type_name(nlohmann::json::value_t t) {
  using V = nlohmann::json::value_t;
  switch (t) {
    case V::null:
      return "null";
    case V::object:
      return "object";
    case V::array:
      return "array";
    case V::string:
      return "string";
    case V::boolean:
      return "boolean";
    case V::binary:
      return "binary";
    case V::discarded:
      return "discarded";
    default:
      return "number";
  }
}

// Reads the top-level object's "fileName" and "bytes" without building JSON values; a later
// duplicate key replaces an earlier one, as the JSON reader of the other commands does.
class LocalExportReader : public nlohmann::json_sax<nlohmann::json> {
public:
  using json = nlohmann::json;
  using V = json::value_t;

  bool null() override { return scalar(V::null, "null"); }
  bool boolean(bool v) override { return scalar(V::boolean, v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override {
    if (element() && v >= 0 && v <= 255) return add(static_cast<std::uint8_t>(v));
    return scalar(V::number_integer, std::to_string(v));
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (element() && v <= 255) return add(static_cast<std::uint8_t>(v));
    return scalar(V::number_unsigned, std::to_string(v));
  }
  bool number_float(number_float_t, const string_t& text) override { return scalar(V::number_float, text); }
  bool string(string_t& v) override {
    if (depth_ == 1 && key_ == "fileName") {
      file_name_ = std::move(v);
      file_name_type_.reset();
      return true;
    }
    return scalar(V::string, "a string");
  }
  bool binary(binary_t&) override { return scalar(V::binary, "binary"); }
  bool start_object(std::size_t) override { return open(V::object); }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(V::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    valid_ = false;
    return false;
  }

  std::expected<LocalExportArgs, ArgsError> finish() && {
    static constexpr std::string_view cmd = "export_save_local";
    if (!valid_ || !top_object_ || (!file_name_ && !file_name_type_))
      return std::unexpected(ArgsError{"fileName", "command " + std::string(cmd) + " missing required key fileName"});
    if (file_name_type_)
      return std::unexpected(
          ArgsError{"fileName", std::string("type must be string, but is ") + json_type_name(*file_name_type_)});
    if (!bytes_seen_)
      return std::unexpected(ArgsError{"bytes", "command " + std::string(cmd) + " missing required key bytes"});
    if (bytes_type_)
      return std::unexpected(
          ArgsError{"bytes", std::string("type must be array, but is ") + json_type_name(*bytes_type_)});
    if (element_error_) return std::unexpected(ArgsError{"bytes", *element_error_});
    return LocalExportArgs{std::move(*file_name_), std::move(bytes_), size_};
  }

private:
  // Inside the "bytes" array, directly.
  bool element() const { return in_bytes_ && depth_ == 2; }

  bool add(std::uint8_t b) {
    if (!element_error_ && size_ < kMaxLocalExport) bytes_.push_back(b);
    ++size_;
    return true;
  }

  void refuse_element(std::string_view what) {
    if (!element_error_)
      element_error_ =
          "bytes[" + std::to_string(size_) + "] must be a whole number from 0 to 255, but is " + std::string(what);
    ++size_;
  }

  // A value that is not one element byte.
  bool scalar(V type, std::string_view text) {
    if (element()) {
      refuse_element(type == V::string ? std::string_view("a string") : text);
    } else if (depth_ == 1) {
      value_at_top(type);
    } else if (depth_ == 0) {
      top_object_ = false;
    }
    return true;
  }

  // A value of the top-level object's current key, other than a text for "fileName".
  void value_at_top(V type) {
    if (key_ == "fileName") {
      file_name_.reset();
      file_name_type_ = type;
    } else if (key_ == "bytes") {
      bytes_seen_ = true;
      bytes_type_ = type == V::array ? std::nullopt : std::optional<V>(type);
      bytes_.clear();
      size_ = 0;
      element_error_.reset();
    }
  }

  bool open(V type) {
    if (depth_ == 0) {
      top_object_ = type == V::object;
    } else if (depth_ == 1) {
      value_at_top(type);
      in_bytes_ = key_ == "bytes" && type == V::array;
    } else if (element()) {
      refuse_element(type == V::object ? "an object" : "an array");
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ == 1) in_bytes_ = false;
    return true;
  }

  int depth_ = 0;
  bool valid_ = true;
  bool top_object_ = false;
  std::string key_;
  std::optional<std::string> file_name_;
  std::optional<V> file_name_type_;  // set when "fileName" is not a text
  bool bytes_seen_ = false;
  std::optional<V> bytes_type_;  // set when "bytes" is not an array
  bool in_bytes_ = false;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t size_ = 0;
  std::optional<std::string> element_error_;
};

// The page's own shape of these arguments, read fast: an object whose values are texts, and a
// "bytes" array of plain whole numbers from 0 to 255. It feeds the reader the events the JSON
// parser would; anything else (a refused element included) makes it give up, and the JSON
// parser reads the text instead, so both roads answer alike.
class FastLocalExportScan {
public:
  FastLocalExportScan(std::string_view text, LocalExportReader& reader)
      : p_(text.data()), end_(text.data() + text.size()), reader_(reader) {}

  // False when the text is not of the fast shape.
  bool run() {
    skip_blanks();
    if (!eat('{')) return false;
    reader_.start_object(0);
    skip_blanks();
    if (!eat('}')) {
      for (;;) {
        auto key = text_token();
        if (!key) return false;
        const bool bytes = *key == "bytes";
        reader_.key(*key);
        skip_blanks();
        if (!eat(':')) return false;
        skip_blanks();
        if (p_ < end_ && *p_ == '[' && bytes) {
          if (!byte_array()) return false;
        } else {
          auto value = text_token();
          if (!value) return false;
          reader_.string(*value);
        }
        skip_blanks();
        if (eat('}')) break;
        if (!eat(',')) return false;
        skip_blanks();
      }
    }
    reader_.end_object();
    skip_blanks();
    return p_ == end_;
  }

private:
  void skip_blanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool eat(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // A JSON text token, decoded by the JSON parser (escapes and UTF-8 checked there).
  std::optional<std::string> text_token() {
    if (p_ >= end_ || *p_ != '"') return std::nullopt;
    const char* start = p_++;
    bool plain = true;
    for (;; ++p_) {
      if (p_ >= end_ || static_cast<unsigned char>(*p_) < 0x20) return std::nullopt;
      if (*p_ == '"') break;
      if (*p_ == '\\') {
        plain = false;
        if (++p_ >= end_) return std::nullopt;
      } else if (static_cast<unsigned char>(*p_) >= 0x80) {
        plain = false;
      }
    }
    ++p_;
    if (plain) return std::string(start + 1, p_ - 1);
    auto decoded = nlohmann::json::parse(std::string_view(start, static_cast<std::size_t>(p_ - start)), nullptr, false);
    if (!decoded.is_string()) return std::nullopt;
    return decoded.get<std::string>();
  }

  bool byte_array() {
    ++p_;  // "["
    reader_.start_array(0);
    skip_blanks();
    if (!eat(']')) {
      for (;;) {
        if (p_ >= end_ || !digit(*p_)) return false;
        unsigned value = static_cast<unsigned>(*p_++ - '0');
        if (value != 0) {
          while (p_ < end_ && digit(*p_)) {
            value = value * 10 + static_cast<unsigned>(*p_++ - '0');
            if (value > 255) return false;
          }
        }
        reader_.number_unsigned(value);
        skip_blanks();
        if (eat(']')) break;
        if (!eat(',')) return false;  // also a fraction, an exponent or a leading zero
        skip_blanks();
      }
    }
    reader_.end_array();
    return true;
  }

  const char* p_;
  const char* end_;
  LocalExportReader& reader_;
};

}  // namespace

// ---- Downloads folder ---------------------------------------------------------------------

std::expected<fs::path, std::string> downloads_dir() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::unexpected("Не найдена домашняя папка");
  fs::path home_path(home);
  if (auto configured = configured_downloads(home_path)) return *configured;
  return home_path / "Downloads";
}

// ---- names --------------------------------------------------------------------------------

namespace {

// The longest prefix of `text` of at most `limit` bytes that ends at a character boundary.
std::string_view cut_at_character(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string fit_name(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return std::string(name);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    std::string_view ext = name.substr(dot);  // with its "."
    if (ext.size() < limit) {
      std::string_view stem = cut_at_character(name.substr(0, dot), limit - ext.size());
      while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
      if (!stem.empty()) return std::string(stem) + std::string(ext);
    }
  }
  return std::string(cut_at_character(name, limit));
}

std::string numbered_name(std::string_view name, int n) {
  if (n <= 1) return std::string(name);
  std::string number = std::to_string(n);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + " " + number;
  return std::string(name.substr(0, dot)) + " " + number + "." + std::string(name.substr(dot + 1));
}

std::expected<fs::path, std::string> claim_name(const fs::path& part, const fs::path& folder, std::string_view wanted) {
  // A name past the file system's limit would fail every candidate, so it is shortened first.
  const std::string name = fit_final_name(wanted);
  for (int n = 1; n <= kMaxCandidates; ++n) {
    fs::path candidate = folder / numbered_name(name, n);
    if (::link(part.c_str(), candidate.c_str()) == 0) return candidate;
    if (errno == EEXIST) continue;
    // No hard link here (a volume without them, for one): move the part file instead, but
    // never onto a name that exists.
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) return candidate;
    int err = errno;
    if (err == EEXIST) continue;  // taken since the look
    return std::unexpected("Не удалось сохранить файл: " + os_error(err));
  }
  return std::unexpected("В «Загрузках» слишком много файлов с этим именем");
}

PartFile::PartFile(PartFile&& other) noexcept
    : path_(std::exchange(other.path_, fs::path())), fd_(std::exchange(other.fd_, -1)) {}

PartFile::~PartFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::expected<PartFile, int> PartFile::create_once(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno);
  return PartFile(path, fd);
}

std::expected<void, int> PartFile::write(std::span<const std::uint8_t> bytes) {
  if (int err = write_all(fd_, bytes)) return std::unexpected(err);
  return {};
}

std::expected<void, int> PartFile::finish() {
  int err = ::fdatasync(fd_) != 0 ? errno : 0;
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err) return std::unexpected(err);
  return {};
}

std::expected<fs::path, std::string> PartFile::claim(const fs::path& folder, std::string_view name) {
  auto claimed = claim_name(path_, folder, name);
  ::unlink(path_.c_str());  // after a rename the name is already gone
  path_.clear();
  return claimed;
}

std::expected<fs::path, std::string> save_bytes_to_downloads(std::span<const std::uint8_t> bytes,
                                                             const fs::path& folder, std::string_view name) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected("Не удалось открыть «Загрузки»: " + ec.message());

  // The name carries the process and the instant; a clash within one process (two threads
  // reading the same clock value) takes a fresh reading.
  auto part = PartFile::create(folder, [] {
    return ".arkvel-" + std::to_string(::getpid()) + "-" + std::to_string(wall_nanos()) + std::string(kPartSuffix);
  });
  if (!part) return std::unexpected("Не удалось записать файл: " + os_error(part.error()));
  auto written = part->write(bytes);
  if (written) written = part->finish();
  if (!written) return std::unexpected("Не удалось записать файл: " + os_error(written.error()));
  return part->claim(folder, name);
}

asio::awaitable<std::expected<fs::path, std::string>> save_to_downloads(api::Response& response,
                                                                        platform::runtime::Runtime& runtime,
                                                                        fs::path folder, std::string saved_name) {
  // Every file operation runs on the blocking pool: a slow or hung file system holds one of
  // its threads, never the run time's task threads.
  auto open_job = [&folder, &saved_name]() -> std::expected<PartFile, std::string> {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected("Не удалось открыть «Загрузки»: " + ec.message());
    auto made = PartFile::create(folder, [&saved_name] { return download_part_name(saved_name); });
    if (!made) return std::unexpected("Не удалось создать файл в «Загрузках»: " + os_error(made.error()));
    return std::move(*made);
  };
  auto opened = co_await runtime.blocking(std::move(open_job));
  if (!opened) co_return std::unexpected("Не удалось создать файл в «Загрузках»: " + opened.error());
  if (!*opened) co_return std::unexpected(std::move(opened->error()));
  PartFile part = std::move(**opened);

  for (;;) {
    auto chunk = co_await response.next_chunk();
    if (!chunk) co_return std::unexpected(api::human_network_error(chunk.error().kind));
    if (!*chunk) break;
    std::string bytes = std::move(**chunk);
    auto job = [&part, &bytes] {
      return part.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    };
    auto written = co_await runtime.blocking(std::move(job));
    if (!written) co_return std::unexpected("Не удалось записать файл: " + written.error());
    if (!*written) co_return std::unexpected("Не удалось записать файл: " + os_error(written->error()));
  }
  auto job = [&part] { return part.finish(); };
  auto finished = co_await runtime.blocking(std::move(job));
  if (!finished) co_return std::unexpected("Не удалось записать файл: " + finished.error());
  if (!*finished) co_return std::unexpected("Не удалось записать файл: " + os_error(finished->error()));
  auto claim_job = [&part, &folder, &saved_name] { return part.claim(folder, saved_name); };
  auto claimed = co_await runtime.blocking(std::move(claim_job));
  if (!claimed) co_return std::unexpected("Не удалось сохранить файл: " + claimed.error());
  co_return std::move(*claimed);
}

bool is_export_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

bool is_export_file_name(std::string_view name) {
  return name == "profiles.xlsx" || name == "contacts.csv" || name == "profiles.jsonl" || name == "places.xlsx";
}

std::string download_status_message(int status) {
  switch (status) {
    case 401:
      return "Сервер не принял ключ доступа";
    case 403:
      return "Нет прав на эту выгрузку";
    case 404:
      return "Файл выгрузки не найден на сервере";
    case 409:
      return "Выгрузка ещё не готова";
    default:
      return "Сервер не отдал файл (код " + std::to_string(status) + ")";
  }
}

std::string download_part_name(std::string_view saved_name) {
  std::string tail = "." + std::to_string(::getpid()) + "." + std::to_string(wall_nanos()) + std::string(kPartSuffix);
  return "." + fit_name(saved_name, kNameMax - 1 - tail.size()) + tail;
}

std::string local_export_name(std::string_view file_name, std::optional<std::string_view> title) {
  auto dot = file_name.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : file_name.substr(dot + 1);

  // Direction controls go; other controls and path separators become blanks; runs of white
  // space become one blank.
  std::u32string cleaned;
  bool pending_space = false;
  for (char32_t c : platform::text::to_utf32_lossy(title.value_or(std::string_view()))) {
    if (is_bidi_control(c)) continue;
    if (is_control(c) || c == U'/' || c == U':' || c == U'\\' || is_white_space(c)) {
      pending_space = true;
      continue;
    }
    if (pending_space && !cleaned.empty()) cleaned.push_back(U' ');
    pending_space = false;
    cleaned.push_back(c);
  }
  // Never hidden: dots and blanks go from the front until none is left there.
  std::size_t start = 0;
  while (start < cleaned.size() && (cleaned[start] == U'.' || is_white_space(cleaned[start]))) ++start;
  cleaned.erase(0, start);
  trim(cleaned);
  if (cleaned.size() > kTitleChars) cleaned.resize(kTitleChars);
  trim(cleaned);

  if (cleaned.empty() || ext.empty()) return std::string(file_name);
  return fit_final_name(platform::text::to_utf8(cleaned) + "." + std::string(ext));
}

std::expected<std::string, std::string> check_local_export(std::string_view file_name, std::uint64_t size,
                                                           std::span<const std::uint8_t> head) {
  auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::unexpected("У файла нет расширения");
  std::string ext = platform::text::ascii_lower(file_name.substr(dot + 1));
  if (ext != "xlsx") return std::unexpected("Такой файл приложение не сохраняет");
  if (size == 0) return std::unexpected("Файл пустой");
  if (size > kMaxLocalExport) return std::unexpected("Файл слишком большой");
  static constexpr std::uint8_t zip[] = {0x50, 0x4B, 0x03, 0x04};
  if (size < 4 || head.size() < 4 || !std::equal(std::begin(zip), std::end(zip), head.begin()))
    return std::unexpected("Это не книга Excel");
  return local_export_name("export." + ext, file_name.substr(0, dot));
}

std::expected<LocalExportArgs, ArgsError> read_local_export_args(std::string_view json_text) {
  {
    LocalExportReader reader;
    if (FastLocalExportScan(json_text, reader).run()) return std::move(reader).finish();
  }
  LocalExportReader reader;
  nlohmann::json::sax_parse(json_text, &reader);
  return std::move(reader).finish();
}

// ---- reveal ---------------------------------------------------------------------------------

std::expected<fs::path, std::string> check_reveal_path(std::string_view path, const fs::path& folder) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return std::unexpected("Файл не найден");
  std::error_code ec;
  fs::path file = fs::canonical(fs::path(path), ec);
  if (ec) return std::unexpected("Файл не найден");
  fs::path dir = fs::canonical(folder, ec);
  if (ec) return std::unexpected("Не найдена папка «Загрузки»");

  static constexpr std::string_view outside = "Показать можно только файл из «Загрузок»";
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected(std::string(outside));
  auto [d, f] = std::mismatch(dir.begin(), dir.end(), file.begin(), file.end());
  // Every component of the folder matches and the file has more of its own.
  if (d != dir.end() || f == file.end()) return std::unexpected(std::string(outside));
  return file;
}

std::string path_text(const fs::path& path) { return platform::text::utf8_lossy(path.native()); }

}  // namespace arkvel_lib::files
