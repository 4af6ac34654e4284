/*
 * Turns a URL string, with an optional base, into a Url record, and turns records back into text
 * and origins; it also encodes form data. parse cleans the input with prepare and hands it to a
 * Parser, whose run method is a state machine that moves an index over the bytes and fills the
 * record as it goes. Host text goes through parse_host, while other text is percent-encoded as it
 * is added, so href only joins the stored parts. A path that is not opaque is kept as one string
 * with a '/' before each segment.
 */
#include "platform/url/url.h"

#include <cstddef>

#include "platform/url/encode.h"

namespace platform::url {

namespace {

using detail::append_encoded;

// Lies outside the values 0 to 255 that a byte can take, so a NUL in the input is not mistaken for
// the end.
constexpr int kEof = -1;

// A state that meets a byte meant for another one switches state and steps the index back, so that
// the new state sees the same byte.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
// Changes ASCII letters only and does not depend on the locale.
constexpr char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The path state does not decode its buffer, so an escaped dot has to be recognised here, in
// either letter case.
bool single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// Accepts '|' as well as ':'; the path state rewrites it to ':' when it stores the segment.
bool windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

// The letter must be a whole segment: "C:/x" and "C|" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Is the first segment of a serialised path a normalised drive letter ("/C:")?
bool first_segment_is_drive(std::string_view path) {
  return path.size() >= 3 && path[0] == '/' && is_alpha(static_cast<unsigned char>(path[1])) && path[2] == ':' &&
         (path.size() == 3 || path[3] == '/');
}

// Removes the last segment with its slash: "/a/b" becomes "/a", and "/a" becomes empty. A file
// path of just "/C:" is left alone, so ".." cannot climb above the drive. An empty path stays
// empty.
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 3 && first_segment_is_drive(url.path)) return;
  const auto slash = url.path.rfind('/');
  if (slash != std::string::npos) url.path.resize(slash);
}

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Trims C0 controls and spaces at both ends, removes tabs and line breaks, and
// repairs invalid UTF-8; copies only when it has to.
std::string_view prepare(std::string_view in, std::string& storage) {
  while (!in.empty() && is_c0_or_space(in.front())) in.remove_prefix(1);
  while (!in.empty() && is_c0_or_space(in.back())) in.remove_suffix(1);
  bool strip = false;
  bool non_ascii = false;
  for (char c : in) {
    strip |= c == '\t' || c == '\n' || c == '\r';
    non_ascii |= static_cast<unsigned char>(c) >= 0x80;
  }
  // Decoding comes first, so that a removed tab never joins two broken sequences.
  if (non_ascii && !detail::is_valid_utf8(in)) {
    storage = detail::replace_invalid_utf8(in);
    in = storage;
  }
  if (strip) {
    // The input may already be a view into storage, so the result is built apart and moved in only
    // after the loop has finished reading.
    std::string stripped;
    stripped.reserve(in.size());
    for (char c : in)
      if (c != '\t' && c != '\n' && c != '\r') stripped.push_back(c);
    storage = std::move(stripped);
    in = storage;
  }
  return in;
}

// The end of the run of characters from `from` that `stop` does not end.
template <typename Stop>
std::size_t run_end(std::string_view s, std::size_t from, Stop stop) {
  while (from < s.size() && !stop(static_cast<unsigned char>(s[from]))) ++from;
  return from;
}

// Good for one run, which moves the record out. The input and the base are only referred to, so
// both must outlive the call to run.
class Parser {
public:
  Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

  std::optional<Url> run();

private:
  // Positions outside the input, including -1, read as kEof. The cast matters: where char is
  // signed, a byte 0xFF would otherwise become -1 and look like the end.
  int at(std::ptrdiff_t p) const {
    return p >= 0 && p < static_cast<std::ptrdiff_t>(in_.size()) ? static_cast<unsigned char>(in_[p]) : kEof;
  }
  // The text after p, without the byte at p. The bounds check is needed because substr throws when
  // p is already at the end.
  std::string_view remaining(std::ptrdiff_t p) const {
    const auto next = static_cast<std::size_t>(p + 1);
    return next <= in_.size() ? in_.substr(next) : std::string_view{};
  }
  bool special() const { return special_; }
  // Change the scheme only through here, since special_ has to stay in step with it.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special(url_.scheme);
  }
  // Needs a base. The relative states that call this are entered only after a check that there is
  // one.
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  std::string_view in_;
  const Url* base_;
  Url url_;
  bool special_ = false;
};

// Each pass handles the byte at p, and the loop then adds one. A state that takes a whole run
// therefore leaves p on the last byte of the run, and "--p" means that the next state reads the
// same byte again. The end of input is also passed to the states, as kEof, so that they can finish
// a pending buffer.
std::optional<Url> Parser::run() {
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  const auto n = static_cast<std::ptrdiff_t>(in_.size());

  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
      case State::SchemeStart:
        if (is_alpha(c)) {
          buffer.push_back(lower(c));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;

      case State::Scheme:
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(lower(c));
        } else if (c == ':') {
          set_scheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme == "file") {
            state = State::File;
          } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (special()) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining(p).starts_with('/')) {
            state = State::PathOrAuthority;
            ++p;
          } else {
            url_.opaque_path = true;
            state = State::OpaquePath;
          }
        } else {
          buffer.clear();
          state = State::NoScheme;
          // What looked like a scheme was not one, as in "foo/bar". The loop's increment turns -1
          // into 0, and the input is read again from its start as a relative reference.
          p = -1;
        }
        break;

      case State::NoScheme:
        // A relative reference needs a base, and an opaque base takes only a fragment: against
        // "mailto:a", "#x" works and "x" fails.
        if (base_ == nullptr || (base_->opaque_path && c != '#')) return std::nullopt;
        if (base_->opaque_path && c == '#') {
          set_scheme(base_->scheme);
          url_.path = base_->path;
          url_.opaque_path = true;
          url_.query = base_->query;
          // Makes the fragment present but empty, so that a lone '#' survives in href. The
          // fragment state also dereferences it, so the two steps belong together.
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (base_->scheme != "file") {
          state = State::Relative;
          --p;
        } else {
          state = State::File;
          --p;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining(p).starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::Relative:
        set_scheme(base_->scheme);
        if (c == '/' || (special() && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          // Starts from the base and drops what the reference replaces. '?' keeps the path, '#'
          // keeps path and query, and an empty reference keeps both; the base's fragment is not
          // copied.
          copy_authority_from_base();
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            // Only the last segment of the base gives way: "c" against "/a/b" leaves "/a", and the
            // path state adds "/c".
            shorten_path(url_);
            state = State::Path;
            --p;
          }
        }
        break;

      case State::RelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority_from_base();
          state = State::Path;
          --p;
        }
        break;

      case State::SpecialAuthoritySlashes:
        // Missing slashes are tolerated, so both branches go on to the same state; they differ
        // only in whether two slashes are skipped.
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining(p).starts_with('/')) {
          ++p;
        } else {
          --p;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --p;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // The earlier '@' turns out to belong to the credentials. In "a@b@h" the first '@'
          // stores "a", and at the second the buffer "b" becomes "%40b" before it is added.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            // Only the first ':' separates name and password. The flag outlives this loop, so text
            // before a later '@' still goes to the password.
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url_.password : url_.username, static_cast<unsigned char>(b),
                           detail::kUserinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          const auto end = run_end(in_, static_cast<std::size_t>(p), [this](int d) {
            return d == '@' || d == '/' || d == '?' || d == '#' || (special() && d == '\\');
          });
          buffer.append(in_, static_cast<std::size_t>(p), end - static_cast<std::size_t>(p));
          p = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      case State::Host:
        // Inside brackets a ':' is part of an IPv6 address and falls through to the last branch.
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, !special());
          if (!host) return std::nullopt;
          url_.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          --p;
          if (special() && buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, !special());
          if (!host) return std::nullopt;
          url_.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          // Starts one byte further on because the byte at p may itself be a stop, such as '['.
          // Starting at p would give an empty run and the loop would not advance.
          const auto end = run_end(in_, static_cast<std::size_t>(p) + 1, [this](int d) {
            return d == ':' || d == '/' || d == '?' || d == '#' || d == '[' || d == ']' || (special() && d == '\\');
          });
          buffer.append(in_, static_cast<std::size_t>(p), end - static_cast<std::size_t>(p));
          p = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      case State::Port:
        if (is_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          // A ':' without digits is accepted and leaves the port unset.
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              // Checking after each digit keeps the sum below 655360, so a long port cannot
              // overflow. Leading zeros do no harm: "00080" is 80.
              if (port > 65535) return std::nullopt;
            }
            const auto def = default_port(url_.scheme);
            if (def && *def == port) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        set_scheme("file");
        // A file URL has a host even when it is empty, which is what makes href write the "//".
        url_.host = Host{};
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(in_.substr(static_cast<std::size_t>(p)))) {
              shorten_path(url_);
            } else {
              url_.path.clear();
            }
            state = State::Path;
            --p;
          }
        } else {
          state = State::Path;
          --p;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(in_.substr(static_cast<std::size_t>(p))) &&
                first_segment_is_drive(base_->path)) {
              url_.path.append(base_->path, 0, 3);
            }
          }
          state = State::Path;
          --p;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (windows_drive_letter(buffer)) {
            state = State::Path;
          } else if (buffer.empty()) {
            url_.host = Host{};
            state = State::PathStart;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return std::nullopt;
            // For file URLs "localhost" means the same as no host, so both end up with one form.
            if (host->kind == HostKind::Domain && host->text == "localhost") host = Host{};
            url_.host = std::move(*host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special()) {
          state = State::Path;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          url_.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --p;
        }
        break;

      case State::Path: {
        const bool slash = c == '/' || (special() && c == '\\');
        if (c == kEof || slash || c == '?' || c == '#') {
          // Dot segments are resolved as soon as they end. When no slash follows, the result still
          // ends in one: with "/a/b" stored, a final ".." leaves "/a/". A "." followed by a slash
          // adds nothing.
          if (double_dot(buffer)) {
            shorten_path(url_);
            if (!slash) url_.path.push_back('/');
          } else if (single_dot(buffer) && !slash) {
            url_.path.push_back('/');
          } else if (!single_dot(buffer)) {
            if (url_.scheme == "file" && url_.path.empty() && windows_drive_letter(buffer)) buffer[1] = ':';
            url_.path.push_back('/');
            url_.path.append(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url_.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          const auto end = run_end(in_, static_cast<std::size_t>(p), [this](int d) {
            return d == '/' || d == '?' || d == '#' || (special() && d == '\\');
          });
          // Unlike in the authority and host states, this buffer holds encoded text, so its length
          // says nothing about the distance covered in the input.
          append_encoded(buffer, in_.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)),
                         detail::kPath);
          p = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;
      }

      case State::OpaquePath:
        if (c == '?') {
          url_.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          const auto end = run_end(in_, static_cast<std::size_t>(p), [](int d) { return d == '?' || d == '#'; });
          // Goes straight into the path without splitting, so slashes and dot segments stay as
          // written.
          append_encoded(url_.path, in_.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)),
                         detail::kC0Control);
          p = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      case State::Query:
        if (c == '#') {
          url_.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          const auto end = run_end(in_, static_cast<std::size_t>(p), [](int d) { return d == '#'; });
          // Each switch to this state creates the query first, so the dereference is valid. The
          // set of bytes to encode depends on whether the scheme is special.
          append_encoded(*url_.query, in_.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)),
                         special() ? detail::kSpecialQuery : detail::kQuery);
          p = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          // Nothing ends a fragment, not even another '#', so the rest of the input is taken at
          // once.
          append_encoded(*url_.fragment, in_.substr(static_cast<std::size_t>(p)), detail::kFragment);
          p = n - 1;
        }
        break;
    }
    // Leaves only after a state has seen kEof and has not stepped back. After "--p" at the end, p
    // is below n and the next state gets its turn with kEof too.
    if (p >= n) break;
  }
  return std::move(url_);
}

}  // namespace

// Expects a scheme in lower case, as set_scheme receives it from the parser. For these schemes the
// parser also reads a backslash as a slash.
bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// "file" is special but has no default port, so callers must handle the empty result.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> parse(std::string_view input, const Url* base) {
  std::string storage;
  // The result may be a view into storage, which therefore has to live until the run is over.
  const std::string_view prepared = prepare(input, storage);
  return Parser(prepared, base).run();
}

std::string href(const Url& url, bool exclude_fragment) {
  std::string out;
  out.reserve(url.scheme.size() + url.path.size() + 32 + (url.host ? url.host->text.size() : 0) +
              (url.query ? url.query->size() : 0) + (url.fragment ? url.fragment->size() : 0));
  out.append(url.scheme);
  out.push_back(':');
  if (url.host) {
    out.append("//");
    // Either part is enough for the '@': a password without a name is written as ":p@".
    if (!url.username.empty() || !url.password.empty()) {
      out.append(url.username);
      if (!url.password.empty()) {
        out.push_back(':');
        out.append(url.password);
      }
      out.push_back('@');
    }
    out.append(url.host->text);
    if (url.port) {
      out.push_back(':');
      out.append(std::to_string(*url.port));
    }
  } else if (!url.opaque_path && url.path.starts_with("//")) {
    // Keeps a path that begins with an empty segment from reading as an authority.
    out.append("/.");
  }
  out.append(url.path);
  // Tests presence, not length, so an empty query still writes its '?'.
  if (url.query) {
    out.push_back('?');
    out.append(*url.query);
  }
  if (!exclude_fragment && url.fragment) {
    out.push_back('#');
    out.append(*url.fragment);
  }
  return out;
}

Origin origin(const Url& url) {
  if (url.scheme == "blob") {
    if (const auto inner = parse(url.path); inner && (inner->scheme == "http" || inner->scheme == "https"))
      return origin(*inner);
    return Origin{};
  }
  if (url.host && (url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" || url.scheme == "wss" ||
                   url.scheme == "ftp")) {
    return Origin{false, url.scheme, *url.host, url.port};
  }
  return Origin{};
}

std::string serialize(const Origin& o) {
  if (o.opaque) return "null";
  std::string out = o.scheme + "://" + o.host.text;
  if (o.port) out += ":" + std::to_string(*o.port);
  return out;
}

// An opaque origin equals nothing, not even itself, so this is not an equivalence test.
bool same_origin(const Origin& a, const Origin& b) {
  return !a.opaque && !b.opaque && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

// Works byte by byte and keeps the order and any duplicates of the pairs. The pairs ("a b", "c")
// and ("d", "") give "a+b=c&d=": the '=' is written even for an empty value, and no pairs give an
// empty string.
std::string form_urlencode(std::span<const std::pair<std::string, std::string>> pairs) {
  std::string out;
  bool first = true;
  const auto encode = [&out](std::string_view text) {
    for (char c : text) {
      if (c == ' ') {
        out.push_back('+');
      } else {
        append_encoded(out, static_cast<unsigned char>(c), detail::kFormUrlencoded);
      }
    }
  };
  for (const auto& [name, value] : pairs) {
    if (!first) out.push_back('&');
    first = false;
    encode(name);
    out.push_back('=');
    encode(value);
  }
  return out;
}

}  // namespace platform::url
